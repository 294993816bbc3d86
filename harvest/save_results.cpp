/*
 * Turns plain values into a save's folder path, its file jobs and its messages, keeping no state
 * between calls. The path and the jobs are worked out before the transfer. Afterwards SaveMessage
 * sums up the problems, and SaveClosingMessage either passes that summary on to
 * FinishedSaveMessage or, for a cancelled save, drops it.
 */
#include "save_results.h"

#include "failure_reasons.h"

#include <QDir>

#include <algorithm>

QList<SaveJob> NumberedSaveJobs(const QStringList& addresses, const QString& saveFolder, SaveNaming naming)
{
    QList<SaveJob> jobs;
    jobs.reserve(addresses.size());
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        // The number is the row's, not the job's: when row 2 of 3 is left out, the files are
        // numbered 1 and 3.
        const QString basePath = saveFolder + u'/' + QString::number(i + 1);
        if (naming == SaveNaming::ByRealType)
            jobs.append({addresses[i], basePath});
        else if (const std::optional<QString> extension = PictureExtension(addresses[i]))
            jobs.append({addresses[i], basePath, *extension});
    }
    return jobs;
}

QString SaveMessage(const QList<SavedPicture>& saved, qsizetype skippedAddresses, int tooLargeWebps)
{
    const auto count = [&saved](SaveStatus status) {
        return std::count_if(saved.begin(), saved.end(), [status](const SavedPicture& p) { return p.status == status; });
    };
    QString message = QStringLiteral("图片下载完成！");
    QList<TransferResult> failures;
    for (const SavedPicture& picture : saved) {
        if (picture.status == SaveStatus::Failed)
            failures.append(picture.result);
    }
    if (!failures.isEmpty())
        message += QStringLiteral("\n有 %1 张图片未能保存%2。").arg(QString::number(failures.size()), FailureReasonsNote(failures));
    // The first file that could not be written, and why: a full disk, a folder without the right.
    const auto unwritten = std::find_if(saved.begin(), saved.end(), [](const SavedPicture& p) {
        return p.status == SaveStatus::Failed && p.unwritten.failed();
    });
    // A failed picture need not carry a write error, so failures can be counted above without this
    // line appearing.
    if (unwritten != saved.end())
        message += u'\n' + UnwrittenText(unwritten->unwritten) + u'。';
    if (skippedAddresses > 0)
        message += QStringLiteral("\n有 %1 张图片的地址中没有 jpg、gif 或 png，按规则未保存"
                                  "（开启「按实际格式保存全部图片」可全部保存）。").arg(skippedAddresses);
    if (const auto notPictures = count(SaveStatus::NotPicture))
        message += QStringLiteral("\n有 %1 个地址不是图片，已跳过。").arg(notPictures);
    if (tooLargeWebps > 0)
        message += QStringLiteral("\n有 %1 张 WebP 图片超过 1 亿像素，未转为 JPG，已按 WebP 保存。").arg(tooLargeWebps);
    return message;
}

std::optional<QString> PictureExtension(const QString& address)
{
    // The order of this list decides, not the place in the address: "a.png?from=jpg" gives ".jpg",
    // while "a.PNG" gives nothing.
    for (const char16_t* type : {u"jpg", u"gif", u"png"}) {
        const QString name = QString::fromUtf16(type);
        if (address.contains(name, Qt::CaseSensitive))
            return u'.' + name;
    }
    return std::nullopt;
}

QString SaveFolderPath(const QString& chosenFolder, const QDateTime& now)
{
    // 14:07:09 on 5 March 2024 gives "KmImg20240305140709". Two saves within one second get the
    // same path, so the caller has to make it unique.
    return chosenFolder + QStringLiteral("/KmImg") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString CancelledSaveMessage(int saved, int rows)
{
    return QStringLiteral("已取消：已保存 %1 张，%2 张未保存。").arg(saved).arg(rows - saved);
}

QString FinishedSaveMessage(const QString& saveMessage, int saved, int rows, const QString& folder)
{
    // The empty list is tested first, because it also has saved == 0 and would otherwise get the
    // message below.
    if (rows == 0)
        return saveMessage + QStringLiteral("\n列表中没有图片。");
    if (saved == 0)
        return saveMessage + QStringLiteral("\n没有保存任何图片。");
    return saveMessage + QStringLiteral("\n已保存 %1 张到 %2").arg(saved).arg(QDir::toNativeSeparators(folder));
}

QString SaveClosingMessage(const QList<SavedPicture>& saved, int listRows, const QString& summary,
                           const QString& folder, bool cancelled)
{
    const int written = int(std::count_if(saved.begin(), saved.end(),
                                          [](const SavedPicture& picture) { return picture.status == SaveStatus::Saved; }));
    // Counted against the results, not listRows: 8 results with 3 written tell 3 saved and 5 not,
    // even if the list had 10 rows.
    if (cancelled)
        return CancelledSaveMessage(written, int(saved.size()));
    return FinishedSaveMessage(summary, written, listRows, folder);
}
