/*
 * Turns an item's listing into a folder of named files and keeps the books while they are
 * transferred. PlanItemFolder fixes the place of each file; ItemFolderWriting splits that plan
 * into transfers still to make and files already present, then takes the results back. Results are
 * matched by position alone, so they have to come in the order of pictures() and videos(). The
 * steps share one record of counts, failures and file names, which picturesSaved() corrects once
 * it knows which pictures repeat.
 */
#include "item_folder.h"

#include "download.h"
#include "failure_reasons.h"
#include "item_manifest.h"
#include "network.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// The number of a file among count files: 01, 02… and as many digits as the count needs.
QString Numbered(int index, int count)
{
    // The width follows from the count, so names sort in page order: index 2 of 12 files gives
    // "03", and of 120 files "003".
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
    // The transfer's own failure comes first; the reason for an unwritten file is given only when
    // the transfer itself went well.
    if (!saved.result.ok())
        return QStringLiteral("下载失败（%1）").arg(FailureReason(saved.result));
    return UnwrittenText(saved.unwritten);
}

QString PartLabel(ItemPart part)
{
    return ItemPartFolder(part);
}

// Gives the saved file at path the number's name, its extension kept, and tells where it stands.
// The numbers of a part's files only ever move down, in order, so the name is free.
QString Renumber(const QString& path, const QString& number)
{
    const QFileInfo file(path);
    const QString renamed = file.dir().filePath(number + QLatin1Char('.') + file.suffix());
    // A rename that fails does not fail the picture: the old path is returned, and the caller
    // records whichever path it gets.
    if (renamed != path && QFile::rename(path, renamed))
        return renamed;
    return path;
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
    // exists() follows a link and is false for one whose target is gone, hence the second test.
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
        // The fallback counts places in the listing, not nameless colours: when only the third
        // colour lacks a name, it becomes "颜色03".
        const QString file = ColourFileName(colour.name, QString(), colourTaken, fallback);
        if (file.isEmpty())
            continue;
        // Recorded before the next colour is named, or two colours of one name would be given the
        // same path.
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

// Sorts the plan's files into records and transfers. files_ gets an entry for every file, so an
// index into the plan's files fits it too. pictureFiles_ and pictureParts_ run side by side with
// one entry for each picture, present or not, while pictures_ holds only those to fetch: of five
// pictures with one present, pictureFiles_ has five entries and pictures_ four.
ItemFolderWriting::ItemFolderWriting(const ItemFolderPlan& plan, const QHash<int, PresentFile>& present)
    : plan_(plan), present_(present)
{
    const QDir item(plan_.folder);
    QSet<QString> folders;
    for (int i = 0; i < plan_.files.size(); ++i) {
        const ItemFile& file = plan_.files[i];
        ++CountOf(written_.counts, file.part).listed;
        // Until a file lands, its size stays -1 and its digest empty. A present file takes over
        // the name, size and digest it came with, as its name already has its extension.
        WrittenFile written{file.part, item.relativeFilePath(file.path), file.address, -1, {}, false};
        const auto there = present_.constFind(i);
        if (there != present_.cend()) {
            written.name = item.relativeFilePath(there->path);
            written.size = there->size;
            written.sha1 = there->sha1;
        }
        files_.append(written);
        const QString folder = QFileInfo(file.path).path();
        if (!folders.contains(folder)) {
            folders.insert(folder);
            folders_.append(folder);
        }
        if (file.part == ItemPart::Video) {
            videoFiles_.append(i);
            if (there == present_.cend())
                videos_.append({file.address, file.path});
        } else {
            pictureFiles_.append(i);
            pictureParts_.append(file.part);
            if (there == present_.cend())
                pictures_.append({file.address, file.path});
            else
                ++presentPictures_;
        }
    }
}

// Records where a file ended up. A present file still at its old path keeps the size and digest it
// came with; one just transferred or renumbered is read from the disk. If it cannot be read, the
// size goes back to -1, so it does not pass for a landed file.
void ItemFolderWriting::landed(int file, const QString& path)
{
    WrittenFile& written = files_[file];
    written.name = QDir(plan_.folder).relativeFilePath(path);
    if (const auto there = present_.constFind(file); there != present_.cend() && there->path == path) {
        written.size = there->size;
        written.sha1 = there->sha1;
        return;
    }
    written.size = QFileInfo(path).size();
    written.sha1 = DigestsOfFile(path).sha1;
    if (written.sha1.isEmpty())
        written.size = -1;
}

void ItemFolderWriting::fail(ItemPart part, const QString& address, const QString& why)
{
    written_.failures.append(QStringLiteral("%1 %2：%3").arg(PartLabel(part), address, why));
}

bool ItemFolderWriting::makeFolders()
{
    // One folder that cannot be made fails every file of the plan, those of other folders
    // included. The job lists are emptied so that pictures() and videos() offer nothing more, and
    // the flag keeps finish() from removing folders.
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

// Keeps one set of digests for each part, so the same bytes in two parts are no repeat. An empty
// digest is neither compared nor remembered; otherwise two failed pictures would pass for copies
// of each other. The first picture with the bytes stays: digests A, B, A within one part give
// false, false, true.
QList<bool> RepeatedPictures(const QList<ItemPart>& parts, const QList<QByteArray>& digests)
{
    QList<bool> repeated(parts.size(), false);
    std::array<QSet<QByteArray>, kItemPartCount> seen;
    for (qsizetype i = 0; i < parts.size() && i < digests.size(); ++i) {
        if (digests[i].isEmpty())
            continue;
        QSet<QByteArray>& inPart = seen[std::size_t(parts[i])];
        repeated[i] = inPart.contains(digests[i]);
        inPart.insert(digests[i]);
    }
    return repeated;
}

void ItemFolderWriting::picturesSaved(const QList<SavedPicture>& transferred)
{
    // Every picture of the plan in its order: the present ones as saved, with their bytes' digest.
    QList<SavedPicture> saved;
    qsizetype next = 0;
    for (const int file : std::as_const(pictureFiles_)) {
        if (const auto there = present_.constFind(file); there != present_.cend()) {
            // The SHA-256 is computed from the disk here, because a present file brings only its
            // SHA-1.
            saved.append({SaveStatus::Saved, there->path, {}, {}, DigestsOfFile(there->path).sha256});
        } else {
            // A list that is too short is filled up with default results, so saved stays as long
            // as pictureFiles_ and one index serves both.
            saved.append(next < transferred.size() ? transferred[next] : SavedPicture{});
            ++next;
        }
    }
    QList<QByteArray> digests;
    for (const SavedPicture& picture : saved)
        digests.append(picture.status == SaveStatus::Saved ? picture.digest : QByteArray());
    const QList<bool> repeated = RepeatedPictures(pictureParts_, digests);
    // A picture repeated in its part goes, and takes no number: those after it move up.
    std::array<int, kItemPartCount> numbers{};
    // A pass of its own, because the width of the numbers depends on how many pictures remain: 100
    // pictures with one repeat are numbered "01" to "99", not "001" to "099".
    for (qsizetype i = 0; i < repeated.size(); ++i) {
        if (repeated[i]) {
            QFile::remove(saved[i].path);
            --CountOf(written_.counts, pictureParts_[i]).listed;
            files_[pictureFiles_[i]].repeat = true;
        } else {
            ++numbers[std::size_t(pictureParts_[i])];
        }
    }
    std::array<int, kItemPartCount> taken{};
    for (int i = 0; i < saved.size(); ++i) {
        const ItemPart part = pictureParts_[i];
        if (repeated[i])
            continue;
        // A failed picture uses up its number as well, unlike a repeat: when the second of three
        // fails, the files are 01 and 03, and 02 stays free for it.
        const int number = taken[std::size_t(part)]++;
        const int file = pictureFiles_[i];
        const QString& address = plan_.files[file].address;
        const QString numbered = Numbered(number, numbers[std::size_t(part)]);
        switch (saved[i].status) {
        case SaveStatus::Saved:
            ++CountOf(written_.counts, part).saved;
            ++written_.types[QFileInfo(saved[i].path).suffix().toLower()];
            // A colour's picture keeps its path, since its name comes from the colour and not from
            // its place among the pictures that remain.
            landed(file, part != ItemPart::Colour ? Renumber(saved[i].path, numbered) : saved[i].path);
            break;
        case SaveStatus::NotPicture:
            fail(part, address, QStringLiteral("不是图片"));
            break;
        case SaveStatus::Failed:
            fail(part, address, FailedWhy(saved[i]));
            break;
        }
        // A picture not saved keeps the name its number gives it, for a later run to fill.
        if (saved[i].status != SaveStatus::Saved && part != ItemPart::Colour)
            files_[file].name = ItemPartFolder(part) + u'/' + numbered;
    }
}

// An MP4 box begins with a four-byte length followed by its four-letter type, so "ftyp" stands at
// offset 4. The size is tested first because sliced() must not reach past the end.
bool IsMp4Start(QByteArrayView bytes)
{
    return bytes.size() >= 8 && bytes.sliced(4, 4) == "ftyp";
}

// Tries the units from the largest down and takes the first that divides the limit without a
// remainder: 1610612736 bytes are no whole number of GB and give "1536 MB".
QString SizeLimitText(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    for (const auto& [unit, name] : {std::pair{kKiB * kKiB * kKiB, "GB"}, std::pair{kKiB * kKiB, "MB"}, std::pair{kKiB, "KB"}}) {
        if (bytes >= unit && bytes % unit == 0)
            return QStringLiteral("%1 %2").arg(bytes / unit).arg(QLatin1StringView(name));
    }
    return QStringLiteral("%1 字节").arg(bytes);
}

void ItemFolderWriting::videosSaved(const QList<SavedPicture>& transferred, qint64 videoLimit)
{
    qsizetype next = 0;
    // videos() left the present videos out, so they use up no result here; only the others advance
    // next.
    for (const int file : std::as_const(videoFiles_)) {
        if (present_.contains(file)) {
            ++CountOf(written_.counts, ItemPart::Video).saved;
            continue;
        }
        const SavedPicture saved = next < transferred.size() ? transferred[next] : SavedPicture{};
        ++next;
        const QString& address = plan_.files[file].address;
        if (saved.status != SaveStatus::Saved) {
            if (saved.result.kind == TransferResult::Kind::TooLarge)
                fail(ItemPart::Video, address, QStringLiteral("过大（超过 %1）").arg(SizeLimitText(videoLimit)));
            else
                fail(ItemPart::Video, address, FailedWhy(saved));
            continue;
        }
        // A login page or an error answered for the video is no video.
        QFile video(saved.path);
        const bool mp4 = video.open(QIODevice::ReadOnly) && IsMp4Start(video.read(12));
        // Closed before the file may be removed below, since Windows does not delete a file that
        // is still open.
        video.close();
        if (mp4) {
            ++CountOf(written_.counts, ItemPart::Video).saved;
            landed(file, saved.path);
        } else {
            QFile::remove(saved.path);
            fail(ItemPart::Video, address, QStringLiteral("不是 MP4 视频"));
        }
    }
}

WrittenItem ItemFolderWriting::finish()
{
    // A part whose every download failed leaves no empty folder behind, nor does an item.
    if (!plan_.files.isEmpty() && !foldersFailed_) {
        // rmdir() removes only an empty folder, so one that holds a saved file stays. The parts go
        // first: the item's folder can be empty only once they are gone.
        for (const QString& folder : std::as_const(folders_))
            QDir().rmdir(folder);
        QDir().rmdir(plan_.folder);
    }
    return written_;
}
