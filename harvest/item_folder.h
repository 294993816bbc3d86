#pragma once

#include "download.h"
#include "item_listing.h"
#include "safe_name.h"
#include "transfer_limits.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

// The parts of an item, each in a folder of its own inside the item's folder.
enum class ItemPart { Main, Colour, Description, Video };
inline constexpr int kItemPartCount = 4;

// The folder of a part: 主图, 颜色图, 详情图, 视频.
QString ItemPartFolder(ItemPart part);

// One file of an item: where it comes from and where it goes.
struct ItemFile {
    ItemPart part = ItemPart::Main;
    QString address;
    // A picture's path without its extension, which the picture's real type gives; the video's
    // whole path (".mp4").
    QString path;

    friend bool operator==(const ItemFile&, const ItemFile&) = default;
};

// The files of an item and the folder they go to.
struct ItemFolderPlan {
    QString folder;  // the item's folder; empty when the target folder has no free name for it
    QList<ItemFile> files;
};

// Whether anything stands under the name in the folder: a file, a folder, or a symbolic link,
// even one whose target is gone (its name cannot be made into a folder).
bool NameStands(const QString& folder, const QString& name);

// Lays out one item inside the target folder: the item's folder named by ItemFolderName (taken
// tells which names the target folder holds already), and in it 主图/01…, 颜色图/<colour name>
// (" (2)" for a repeated name, letter case aside, "颜色01"… for a colour without a name),
// 详情图/01… and 视频/01.mp4, numbered in the listing's order with at least two digits. The
// description pictures are the listing's. Only the listing's first video counts.
ItemFolderPlan PlanItemFolder(const QString& targetFolder, const ItemListing& listing, const QString& pageAddress,
                              const NameTaken& taken);

// Of pictures in page order, each of its part and with the digest of its saved bytes (empty for
// one not saved), those whose bytes an earlier picture of the same part holds already.
QList<bool> RepeatedPictures(const QList<ItemPart>& parts, const QList<QByteArray>& digests);

// Whether a file's first bytes are those of an MP4: its first box is the file type ("ftyp").
bool IsMp4Start(QByteArrayView bytes);

// A size limit in its largest whole unit: "1 GB", "64 MB", "512 KB", else "1000 字节".
QString SizeLimitText(qint64 bytes);

// How many files of a part were listed and how many were saved.
struct PartCount {
    int listed = 0;
    int saved = 0;
    friend bool operator==(const PartCount&, const PartCount&) = default;
};
using PartCounts = std::array<PartCount, kItemPartCount>;

inline PartCount& CountOf(PartCounts& counts, ItemPart part) { return counts[std::size_t(part)]; }
inline const PartCount& CountOf(const PartCounts& counts, ItemPart part) { return counts[std::size_t(part)]; }

// What writing an item's folder gave.
struct WrittenItem {
    PartCounts counts;
    QStringList failures;     // one line for each file not saved: its part, its address and why ("下载失败（403）")
    QMap<QString, int> types; // the saved pictures by their real type's extension ("jpg" → 12)
};

// A file of a plan that stands whole in the item's folder already, from an earlier run.
struct PresentFile {
    QString path;
    qint64 size = -1;
    QByteArray sha1;  // hex digits
};

// A file of the plan as the item's manifest lists it: its path relative to the item's folder ("/"
// between the part's folder and the file; a picture not landed has no extension yet), and once
// it landed, its size and SHA-1 (hex). A picture whose bytes an earlier one of its part holds is a
// repeat.
struct WrittenFile {
    ItemPart part = ItemPart::Main;
    QString name;
    QString source;
    qint64 size = -1;
    QByteArray sha1;
    bool repeat = false;
};

// The writing of an item's folder in steps, for a caller that runs the transfers itself:
// makeFolders(), then the pictures (SavePictures of pictures(), with the item page as Referer)
// given to picturesSaved(), then the videos (SaveStream::Files of videos()) to videosSaved(), and
// finish(). Files present (by their index in
// the plan's files) stand whole already: they are not transferred and count as saved.
class ItemFolderWriting final {
public:
    explicit ItemFolderWriting(const ItemFolderPlan& plan, const QHash<int, PresentFile>& present = {});

    // Makes the folder of every part with files; when one cannot be made, every file fails and
    // nothing is to be transferred.
    bool makeFolders();
    // The transfers to make: the files of the plan that are not present.
    const QList<SaveJob>& pictures() const { return pictures_; }
    const QList<DownloadJob>& videos() const { return videos_; }
    int total() const { return int(plan_.files.size()); }
    // How many pictures stand whole already.
    int presentPictures() const { return presentPictures_; }
    // Every file of the plan as it stands now, in the plan's order (see WrittenFile).
    const QList<WrittenFile>& files() const { return files_; }

    // Takes the results of pictures() (those of the present pictures join them in the plan's order).
    // A saved picture whose bytes an earlier picture of its part holds already goes again and
    // counts as neither listed nor saved; the numbered files after it move up one, so a part's
    // numbers stay contiguous in page order. A main picture that is a colour's too stays in both.
    void picturesSaved(const QList<SavedPicture>& saved);
    // A video that outgrew the limit fails as "过大（超过 1 GB）" (the limit's size); one whose bytes
    // are no MP4 (a login page, an error answered in its place) goes again and fails as such.
    void videosSaved(const QList<SavedPicture>& saved, qint64 videoLimit = kVideoBodyLimit);
    // Removes the folders that failed downloads left empty, the item's too; what was written.
    WrittenItem finish();

private:
    void fail(ItemPart part, const QString& address, const QString& why);
    void landed(int file, const QString& path);

    ItemFolderPlan plan_;
    WrittenItem written_;
    QList<WrittenFile> files_;
    QHash<int, PresentFile> present_;
    QList<int> pictureFiles_;  // of every picture of the plan, its index in the plan's files
    QList<int> videoFiles_;    // of every video, likewise
    QList<SaveJob> pictures_;
    QList<ItemPart> pictureParts_;  // of every picture of the plan, present or not
    QList<DownloadJob> videos_;
    int presentPictures_ = 0;
    QStringList folders_;
    bool foldersFailed_ = false;
};
