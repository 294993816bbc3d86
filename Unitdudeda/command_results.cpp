/*
 * Turns harvest, save and item results into address lists, numbered save jobs and the closing
 * messages shown to the user. The functions hold no state between calls. Both messages that count
 * failures share one note for the too-large ones, which are a part of the failures, not an
 * addition to them.
 */
#include "command_results.h"

#include "original_address.h"

#include <algorithm>

// Gives one address per picture in the given order, duplicates included, so positions in both
// lists match.
QStringList HarvestAddresses(const QList<ImageElement>& pictures, bool originals)
{
    QStringList addresses;
    addresses.reserve(pictures.size());
    for (const ImageElement& picture : pictures) {
        const QString address = picture.name + picture.src;
        addresses.append(originals ? OriginalPictureAddress(address) : address);
    }
    return addresses;
}

namespace {

// "（其中 N 张过大）" when some of the failures were too large, else nothing.
QString TooLargeNote(qsizetype tooLarge)
{
    return tooLarge > 0 ? QStringLiteral("（其中 %1 张过大）").arg(tooLarge) : QString();
}

} // namespace

QString HarvestMessage(const QString& thresholdText, int count, int failedProbes, int tooLargeProbes)
{
    QString message = QStringLiteral("成功解析大于 ") + thresholdText + QStringLiteral(" KB, 的图片为 ")
        + QString::number(count) + QStringLiteral(" 张！");
    // Without failures the too-large count is ignored.
    if (failedProbes > 0)
        message += QStringLiteral("\n有 %1 张图片下载失败%2。").arg(QString::number(failedProbes), TooLargeNote(tooLargeProbes));
    return message;
}

// File names count from 1 and carry no extension: the second address in folder "D:/a" becomes
// "D:/a/2".
QList<SaveJob> NumberedSaveJobs(const QStringList& addresses, const QString& saveFolder)
{
    QList<SaveJob> jobs;
    jobs.reserve(addresses.size());
    for (qsizetype i = 0; i < addresses.size(); ++i)
        jobs.append({addresses[i], saveFolder + u'/' + QString::number(i + 1)});
    return jobs;
}

QString SaveMessage(const QList<SavedPicture>& saved)
{
    const auto count = [&saved](SaveStatus status) {
        return std::count_if(saved.begin(), saved.end(), [status](const SavedPicture& p) { return p.status == status; });
    };
    QString message = QStringLiteral("图片下载完成！");
    // Three failures, one of them too large, read as 3 with 1 in the note; zero adds no line.
    if (const auto failed = count(SaveStatus::Failed)) {
        const auto tooLarge = std::count_if(saved.begin(), saved.end(), [](const SavedPicture& p) {
            return p.status == SaveStatus::Failed && p.tooLarge;
        });
        message += QStringLiteral("\n有 %1 张图片未能保存%2。").arg(QString::number(failed), TooLargeNote(tooLarge));
    }
    if (const auto notPictures = count(SaveStatus::NotPicture))
        message += QStringLiteral("\n有 %1 个地址不是图片，已跳过。").arg(notPictures);
    return message;
}

QString ItemMessage(int found, bool pageFetched)
{
    // Any picture found means success, even when pageFetched is false; the flag only chooses
    // between the two failure texts.
    if (found > 0)
        return QStringLiteral("恭喜采集到宝贝的主图及颜色主图！");
    return pageFetched ? QStringLiteral("没有在宝贝页面中找到主图及颜色图。")
                       : QStringLiteral("未能获取宝贝页面，没有采集到主图及颜色图。");
}
