#include "item_folder.h"

#include "download.h"
#include "failure_reasons.h"
#include "wait.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// The number of a file among count files: 01, 02… and as many digits as the count needs.
QString Numbered(int index, int count)
{
    const int width = std::max(2, int(QString::number(count).size()));
    return QStringLiteral("%1").arg(index + 1, width, 10, QLatin1Char('0'));
}

// The file names given out in one folder, letter case aside (as Windows and macOS compare them).
class NamesInFolder final {
public:
    bool taken(const QString& name) const { return names_.contains(name.toCaseFolded()); }
    void take(const QString& name) { names_.insert(name.toCaseFolded()); }

private:
    QSet<QString> names_;
};

// Why a file that failed is not there: "下载失败（403）", or "无法写入 /path/01.jpg：No space left on device".
QString FailedWhy(const SavedPicture& saved)
{
    if (!saved.result.ok())
        return QStringLiteral("下载失败（%1）").arg(FailureReason(saved.result));
    return UnwrittenText(saved.unwritten);
}

QString PartLabel(ItemPart part)
{
    return ItemPartFolder(part);
}

} // namespace

QString ItemPartFolder(ItemPart part)
{
    switch (part) {
    case ItemPart::Main: return QStringLiteral("主图");
    case ItemPart::Colour: return QStringLiteral("颜色图");
    case ItemPart::Description: return QStringLiteral("详情图");
    case ItemPart::Video: return QStringLiteral("视频");
    }
    return {};
}

bool NameStands(const QString& folder, const QString& name)
{
    const QFileInfo info(QDir(folder).filePath(name));
    return info.exists() || info.isSymLink();
}

ItemFolderPlan PlanItemFolder(const QString& targetFolder, const ItemListing& listing, const QString& pageAddress,
                              const NameTaken& taken)
{
    ItemFolderPlan plan;
    const QString name = ItemFolderName(listing.title, pageAddress, taken);
    if (name.isEmpty())
        return plan;
    plan.folder = QDir(targetFolder).filePath(name);
    const QDir folder(plan.folder);

    const auto numbered = [&](ItemPart part, const QStringList& addresses) {
        const QDir partFolder(folder.filePath(ItemPartFolder(part)));
        for (int i = 0; i < addresses.size(); ++i)
            plan.files.append({part, addresses[i], partFolder.filePath(Numbered(i, int(addresses.size())))});
    };
    numbered(ItemPart::Main, listing.mainPictures);

    const QDir colourFolder(folder.filePath(ItemPartFolder(ItemPart::Colour)));
    NamesInFolder colourNames;
    const NameTaken colourTaken = [&colourNames](const QString& file) { return colourNames.taken(file); };
    for (int i = 0; i < listing.colours.size(); ++i) {
        const ItemColour& colour = listing.colours[i];
        // The extension follows from the picture's type: names are made unique without one.
        const QString fallback = QStringLiteral("颜色") + Numbered(i, int(listing.colours.size()));
        const QString file = ColourFileName(colour.name, QString(), colourTaken, fallback);
        if (file.isEmpty())
            continue;
        colourNames.take(file);
        plan.files.append({ItemPart::Colour, colour.picture, colourFolder.filePath(file)});
    }

    numbered(ItemPart::Description, listing.descriptionPictures);
    if (!listing.videoAddress.isEmpty()) {
        const QDir videoFolder(folder.filePath(ItemPartFolder(ItemPart::Video)));
        plan.files.append({ItemPart::Video, listing.videoAddress, videoFolder.filePath(QStringLiteral("01.mp4"))});
    }
    return plan;
}

ItemFolderWriting::ItemFolderWriting(const ItemFolderPlan& plan) : plan_(plan)
{
    QSet<QString> folders;
    for (const ItemFile& file : plan_.files) {
        ++CountOf(written_.counts, file.part).listed;
        const QString folder = QFileInfo(file.path).path();
        if (!folders.contains(folder)) {
            folders.insert(folder);
            folders_.append(folder);
        }
        if (file.part == ItemPart::Video) {
            videos_.append({file.address, file.path});
        } else {
            pictures_.append({file.address, file.path});
            pictureParts_.append(file.part);
        }
    }
}

void ItemFolderWriting::fail(ItemPart part, const QString& address, const QString& why)
{
    written_.failures.append(QStringLiteral("%1 %2：%3").arg(PartLabel(part), address, why));
}

bool ItemFolderWriting::makeFolders()
{
    for (const QString& folder : std::as_const(folders_)) {
        if (!QDir().mkpath(folder)) {
            for (const ItemFile& file : plan_.files)
                fail(file.part, file.address, QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
            pictures_.clear();
            videos_.clear();
            foldersFailed_ = true;
            return false;
        }
    }
    return true;
}

void ItemFolderWriting::picturesSaved(const QList<SavedPicture>& saved)
{
    for (int i = 0; i < saved.size(); ++i) {
        const ItemPart part = pictureParts_[i];
        switch (saved[i].status) {
        case SaveStatus::Saved:
            ++CountOf(written_.counts, part).saved;
            ++written_.types[QFileInfo(saved[i].path).suffix().toLower()];
            break;
        case SaveStatus::NotPicture:
            fail(part, pictures_[i].address, QStringLiteral("不是图片"));
            break;
        case SaveStatus::Failed:
            fail(part, pictures_[i].address, FailedWhy(saved[i]));
            break;
        }
    }
}

void ItemFolderWriting::videosSaved(const QList<SavedPicture>& saved)
{
    for (int i = 0; i < saved.size(); ++i) {
        if (saved[i].status == SaveStatus::Saved)
            ++CountOf(written_.counts, ItemPart::Video).saved;
        else
            fail(ItemPart::Video, videos_[i].address, FailedWhy(saved[i]));
    }
}

WrittenItem ItemFolderWriting::finish()
{
    // A part whose every download failed leaves no empty folder behind, nor does an item.
    if (!plan_.files.isEmpty() && !foldersFailed_) {
        for (const QString& folder : std::as_const(folders_))
            QDir().rmdir(folder);
        QDir().rmdir(plan_.folder);
    }
    return written_;
}

WrittenItem WriteItemFolder(Network& network, const ItemFolderPlan& plan, const QString& referer,
                            const std::function<void(int done, int total)>& progress)
{
    ItemFolderWriting writing(plan);
    if (plan.files.isEmpty() || !writing.makeFolders())
        return writing.finish();

    const int total = writing.total();
    const auto pictureProgress = [&](int done, int) {
        if (progress)
            progress(done, total);
    };
    writing.picturesSaved(SavePictures(network, writing.pictures(), referer, pictureProgress));
    if (!writing.videos().isEmpty()) {
        const int picturesDone = int(writing.pictures().size());
        const auto videoProgress = [&](int done, int) {
            if (progress)
                progress(picturesDone + done, total);
        };
        // The videos' results with their reasons, as the stream gives them.
        QEventLoop loop;
        bool ended = false;
        const auto videos = SaveStream::Files(network, writing.videos(), referer, videoProgress,
                                              [&](const QList<SavedPicture>& saved) {
                                                  writing.videosSaved(saved);
                                                  ended = true;
                                                  loop.quit();
                                              });
        if (!ended)
            loop.exec(WaitFlags());
    }
    return writing.finish();
}
