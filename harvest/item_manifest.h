#pragma once

#include "item_folder.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The manifest of an item's folder, item.json: what the item is, and every file it lists with where
// it comes from and, once it landed, its size and SHA-1. Written when the folder is made and again
// as the files land, so that a batch run again knows what the folder holds whole already.
inline const QString kManifestFileName = QStringLiteral("item.json");

// The largest manifest that ReadManifest takes.
inline constexpr qsizetype kMaxManifestBytes = 4 * 1024 * 1024;

// Where an item stands, as its manifest tells it.
inline const QString kManifestUnderWay = QStringLiteral("进行中");
inline const QString kManifestComplete = QStringLiteral("完成");
inline const QString kManifestIncomplete = QStringLiteral("未完成");
inline const QString kManifestCancelled = QStringLiteral("已取消");

// One file of an item as its manifest lists it.
struct ManifestFile {
    ItemPart part = ItemPart::Main;
    // Its path inside the item's folder, "/" between the part's folder and the file. A picture not
    // landed yet has no extension (its real type gives it one).
    QString name;
    QString source;       // the address it comes from
    qint64 size = -1;     // bytes, once it landed; -1 before
    QByteArray sha1;      // hex digits, once it landed; empty before
    bool repeat = false;  // an earlier picture of its part holds its bytes: no file of its own

    bool landed() const { return size >= 0 && !sha1.isEmpty(); }
    friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

struct ItemManifest {
    QString address;
    QString marketplace;  // taobao, tmall or 1688, when the address names an item of one
    QString number;       // the item's number there
    QString title;
    QDateTime time;       // when it was written, in UTC
    QString state;        // kManifestUnderWay, kManifestComplete, kManifestIncomplete or kManifestCancelled
    QList<ManifestFile> files;
    friend bool operator==(const ItemManifest&, const ItemManifest&) = default;
};

// The marketplace and item number of an address that names an item (CanonicalItemAddress); both
// empty for any other address.
struct ItemIdentity {
    QString marketplace;
    QString number;
};
ItemIdentity IdentityOf(const QString& address);

// What tells one item from another: "taobao:598765432101" for an address that names an item of
// a marketplace, else the address itself, blanks trimmed.
QString ItemKey(const QString& address);
QString ItemKey(const ItemManifest& manifest);

// Whether a manifest's file name is one the program gives a file of the part: its part's folder,
// "/", and a file name with no "..", no separator, no control character, no drive and no leading dot.
bool IsItemFileName(ItemPart part, const QString& name);

// The manifest's text: JSON, indented.
QByteArray ManifestJson(const ItemManifest& manifest);

// The manifest that the text holds; nothing for a text that is no manifest of ours, too large, or
// one whose files a name or a field does not fit (IsItemFileName, a size, 40 hex digits of SHA-1).
std::optional<ItemManifest> ReadManifest(const QByteArray& bytes);

// Writes the manifest into the item's folder in one step; false when it could not be written.
bool WriteManifest(const QString& itemFolder, const ItemManifest& manifest);

// The SHA-1 (hex) and the SHA-256 (raw, as the picture store's digests) of a file's bytes; both
// empty when it cannot be read.
struct FileDigests {
    QByteArray sha1;
    QByteArray sha256;
};
FileDigests DigestsOfFile(const QString& path);

// Whether the file stands, a file, with the size and SHA-1 (hex) given.
bool FileMatches(const QString& path, qint64 size, const QByteArray& sha1);

// An item that a folder of the target folder holds, by its manifest.
struct ExistingItem {
    QString folder;
    ItemManifest manifest;
};

// The items of the target folder's sub-folders, each by its ItemKey, read from their manifests
// once; where two folders hold the same item, the one whose manifest says complete, else the first
// by name. A folder that is a link, or whose part folders are links, holds no item of ours.
QHash<QString, ExistingItem> FindExistingItems(const QString& targetFolder);

// Whether the manifest says the item is complete and every file it lists stands whole in the folder.
bool ItemStandsWhole(const ExistingItem& item);

// The counts of the parts as the manifest tells them, and the landed pictures by their extension.
PartCounts ManifestCounts(const ItemManifest& manifest);
QMap<QString, int> ManifestTypes(const ItemManifest& manifest);

// A plan made again for an item whose folder holds part of it: the files go into that folder, under
// the names its manifest gave them; files whose bytes stand whole there (size and SHA-1) are present
// and need no transfer, a file found damaged goes, and a picture that the manifest says repeats an
// earlier one is left out. Files the manifest does not know keep the fresh plan's names. Part files
// a cut-off transfer left in the part's folders go.
struct ResumedPlan {
    ItemFolderPlan plan;
    QHash<int, PresentFile> present;  // by index in plan.files
};
ResumedPlan ResumeItemFolder(const ItemFolderPlan& fresh, const ExistingItem& existing);
