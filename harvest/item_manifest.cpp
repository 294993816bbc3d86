/*
 * Keeps a record of an item's files as JSON inside the item's folder, and tells from it what an
 * earlier run left there. ReadManifest refuses the whole manifest for one bad entry, so later
 * steps can join its file names to the folder without testing them again. FindExistingItems maps a
 * target's folders by item key; ItemStandsWhole then checks one against the disk, while
 * ResumeItemFolder fits a fresh plan to it. The present files it reports are indexes into the plan
 * it returns, not into the fresh one, so the two belong together.
 */
#include "item_manifest.h"

#include "item_links.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace {

constexpr qsizetype kMaxText = 8192;      // the longest address, title or name a manifest keeps
constexpr qsizetype kMaxFiles = 20000;    // the most files a manifest lists
constexpr double kMaxFileSize = 1e15;     // no file of an item is larger

// An unknown folder name also returns Main, so the result counts only when known was set to true.
ItemPart PartOfName(const QString& folder, bool* known)
{
    for (int part = 0; part < kItemPartCount; ++part) {
        if (ItemPartFolder(ItemPart(part)) == folder) {
            *known = true;
            return ItemPart(part);
        }
    }
    *known = false;
    return ItemPart::Main;
}

bool IsSha1Hex(const QByteArray& text)
{
    // Lower case only, as toHex() writes it: FileMatches compares the digits as text, where upper
    // case would never match.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{40}$"));
    return hex.match(QString::fromLatin1(text)).hasMatch();
}

// A missing or null value is an empty text and no error. One of another type, or longer than
// kMaxText, sets fits to false; it is never set back to true here, so a caller can read several
// fields and test it once.
QString Text(const QJsonObject& object, const char* key, bool* fits)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString() || value.toString().size() > kMaxText) {
        *fits = false;
        return {};
    }
    return value.toString();
}

// The file's path in the item's folder, its extension taken off when it has one of its own.
QString WithoutExtension(const QString& name)
{
    const QFileInfo info(name);
    if (info.suffix().isEmpty())
        return name;
    // The extra 1 is the dot: "主图/01.jpg" loses four characters and becomes "主图/01".
    return name.left(name.size() - info.suffix().size() - 1);
}

// Removes the part files that a transfer cut off left in the folder (".dudeda-<random>.part").
void RemoveLeftParts(const QString& folder)
{
    // These names begin with a dot, which makes them hidden on Unix; without QDir::Hidden they
    // would not be listed there.
    const QStringList parts = QDir(folder).entryList({QStringLiteral(".dudeda-*.part")}, QDir::Files | QDir::Hidden);
    for (const QString& part : parts)
        QFile::remove(QDir(folder).filePath(part));
}

// Whether every part's folder that stands in the item's folder is a folder of its own, no link to
// one elsewhere that files written "into the item" would land in.
bool PartFoldersInside(const QString& itemFolder)
{
    for (int part = 0; part < kItemPartCount; ++part) {
        const QFileInfo folder(QDir(itemFolder).filePath(ItemPartFolder(ItemPart(part))));
        // A part without a folder passes, since an item need not have every part. The link is
        // tested on its own because exists() and isDir() look at its target.
        if (folder.isSymLink() || (folder.exists() && !folder.isDir()))
            return false;
    }
    return true;
}

} // namespace

ItemIdentity IdentityOf(const QString& address)
{
    const QString canonical = CanonicalItemAddress(address);
    if (canonical.isEmpty())
        return {};
    const QUrl url(canonical);
    const QString host = url.host();
    // This host has the item's number in its path, the other two in the query's "id":
    // "/offer/123.html" gives "1688" and "123".
    if (host == u"detail.1688.com") {
        static const QRegularExpression offer(QStringLiteral("^/offer/(\\d+)\\.html$"));
        const QRegularExpressionMatch match = offer.match(url.path());
        return match.hasMatch() ? ItemIdentity{QStringLiteral("1688"), match.captured(1)} : ItemIdentity{};
    }
    const QString number = QUrlQuery(url).queryItemValue(QStringLiteral("id"));
    if (number.isEmpty())
        return {};
    if (host == u"item.taobao.com")
        return {QStringLiteral("taobao"), number};
    if (host == u"detail.tmall.com")
        return {QStringLiteral("tmall"), number};
    return {};
}

// Gives a key such as "taobao:123", the same for every address with that identity. An address
// without one is its own key, so two spellings of it count as different items.
QString ItemKey(const QString& address)
{
    const ItemIdentity identity = IdentityOf(address);
    if (!identity.number.isEmpty())
        return identity.marketplace + u':' + identity.number;
    return address.trimmed();
}

// Has to build the key in the same form as the overload for addresses, or an item collected
// earlier would not be found by its address.
QString ItemKey(const ItemManifest& manifest)
{
    if (!manifest.marketplace.isEmpty() && !manifest.number.isEmpty())
        return manifest.marketplace + u':' + manifest.number;
    return manifest.address.trimmed();
}

// A manifest's names are joined to the item's folder, and the file found there may be removed, so
// a name must stay directly inside its part's folder. Refusing separators and a leading dot keeps
// out "..", and a colon has a meaning of its own in Windows paths. Control and invisible format
// characters are refused too. "主图/01.jpg" passes; "主图/../x" does not.
bool IsItemFileName(ItemPart part, const QString& name)
{
    const QString folder = ItemPartFolder(part) + u'/';
    if (!name.startsWith(folder))
        return false;
    const QString file = name.mid(folder.size());
    if (file.isEmpty() || file.size() > 255 || file.startsWith(u'.') || file.trimmed() != file)
        return false;
    for (const QChar c : file) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

QByteArray ManifestJson(const ItemManifest& manifest)
{
    QJsonArray files;
    for (const ManifestFile& file : manifest.files) {
        QJsonObject entry{{QStringLiteral("part"), ItemPartFolder(file.part)},
                          {QStringLiteral("name"), file.name},
                          {QStringLiteral("source"), file.source}};
        if (file.repeat)
            entry.insert(QStringLiteral("repeat"), true);
        // Size and digest are written together or not at all, which is what ReadManifest expects.
        if (file.landed()) {
            // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53, and
            // that is more than kMaxFileSize.
            entry.insert(QStringLiteral("size"), double(file.size));
            entry.insert(QStringLiteral("sha1"), QString::fromLatin1(file.sha1));
        }
        files.append(entry);
    }
    QJsonObject object{{QStringLiteral("address"), manifest.address},
                       {QStringLiteral("title"), manifest.title},
                       {QStringLiteral("time"), manifest.time.toUTC().toString(Qt::ISODate)},
                       {QStringLiteral("state"), manifest.state},
                       {QStringLiteral("files"), files}};
    if (!manifest.number.isEmpty()) {
        object.insert(QStringLiteral("marketplace"), manifest.marketplace);
        object.insert(QStringLiteral("number"), manifest.number);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<ItemManifest> ReadManifest(const QByteArray& bytes)
{
    if (bytes.size() > kMaxManifestBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    bool fits = true;
    ItemManifest manifest;
    manifest.address = Text(object, "address", &fits);
    manifest.marketplace = Text(object, "marketplace", &fits);
    manifest.number = Text(object, "number", &fits);
    manifest.title = Text(object, "title", &fits);
    manifest.time = QDateTime::fromString(Text(object, "time", &fits), Qt::ISODate);
    manifest.state = Text(object, "state", &fits);
    const QJsonValue files = object.value(QStringLiteral("files"));
    // fits carries the verdict of every Text call above. The address may not be empty, because
    // ItemKey falls back on it when the marketplace or number is absent.
    if (!fits || manifest.address.isEmpty() || !files.isArray() || files.toArray().size() > kMaxFiles)
        return std::nullopt;
    for (const QJsonValue& value : files.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject entry = value.toObject();
        ManifestFile file;
        bool known = false;
        file.part = PartOfName(Text(entry, "part", &fits), &known);
        file.name = Text(entry, "name", &fits);
        file.source = Text(entry, "source", &fits);
        file.repeat = entry.value(QStringLiteral("repeat")).toBool(false);
        if (!fits || !known || !IsItemFileName(file.part, file.name))
            return std::nullopt;
        const QJsonValue size = entry.value(QStringLiteral("size"));
        const QJsonValue sha1 = entry.value(QStringLiteral("sha1"));
        // As soon as one of the two is there, both have to be valid; an entry with neither is a
        // file that never landed and keeps its default size.
        if (!size.isUndefined() || !sha1.isUndefined()) {
            const double bytesOf = size.toDouble(-1);
            file.sha1 = sha1.toString().toLatin1();
            // The range is tested before the conversion to qint64, which is undefined for a double
            // that does not fit. Comparing the converted value refuses fractions such as 12.5, and
            // a size that is no number has become -1.
            if (!size.isDouble() || bytesOf < 0 || bytesOf > kMaxFileSize || bytesOf != double(qint64(bytesOf))
                || !IsSha1Hex(file.sha1))
                return std::nullopt;
            file.size = qint64(bytesOf);
        }
        manifest.files.append(file);
    }
    return manifest;
}

bool WriteManifest(const QString& itemFolder, const ItemManifest& manifest)
{
    // QSaveFile writes to a temporary file and replaces the real one only on commit(), so a run
    // cut off midway leaves the earlier manifest whole.
    QSaveFile file(QDir(itemFolder).filePath(kManifestFileName));
    return file.open(QIODevice::WriteOnly) && file.write(ManifestJson(manifest)) >= 0 && file.commit();
}

// Computes both digests in one reading, in blocks of 64 KiB so that a large video is not held in
// memory. A file that cannot be opened or read gives empty digests, not those of the bytes read so
// far. The SHA-1 comes as hex digits, the SHA-256 as raw bytes.
FileDigests DigestsOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 16);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return {};
        sha1.addData(block);
        sha256.addData(block);
    }
    return {sha1.result().toHex(), sha256.result()};
}

bool FileMatches(const QString& path, qint64 size, const QByteArray& sha1)
{
    // The size is compared first, as that needs no reading. A link is refused even when its target
    // would match.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() != size)
        return false;
    // The SHA-1 alone: a resumed batch reads every file it keeps.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash digest(QCryptographicHash::Sha1);
    // addData() is false when the file could not be read to its end, so a partial digest is not
    // compared.
    return digest.addData(&file) && digest.result().toHex() == sha1;
}

QHash<QString, ExistingItem> FindExistingItems(const QString& targetFolder)
{
    QHash<QString, ExistingItem> items;
    const QDir target(targetFolder);
    for (const QString& name : target.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        const QString folder = target.filePath(name);
        QFile file(QDir(folder).filePath(kManifestFileName));
        const QFileInfo info(file.fileName());
        if (!info.isFile() || info.isSymLink() || info.size() > kMaxManifestBytes || !file.open(QIODevice::ReadOnly))
            continue;
        // Reads one byte more than allowed, so a file that grew after the size test above is still
        // refused by ReadManifest.
        std::optional<ItemManifest> manifest = ReadManifest(file.read(kMaxManifestBytes + 1));
        if (!manifest || !PartFoldersInside(folder))
            continue;
        const QString key = ItemKey(*manifest);
        const auto known = items.constFind(key);
        // Of several folders with one key, the first by name stays unless it is incomplete and a
        // later one is complete: with A partial, B and C complete, B is kept.
        if (known != items.cend() && (known->manifest.state == kManifestComplete || manifest->state != kManifestComplete))
            continue;
        items.insert(key, {folder, std::move(*manifest)});
    }
    return items;
}

// The state alone is not enough, since files may have been changed or deleted after the manifest
// was written, so each is read and compared. Repeats are passed over because their files were
// removed on purpose.
bool ItemStandsWhole(const ExistingItem& item)
{
    if (item.manifest.state != kManifestComplete)
        return false;
    const QDir folder(item.folder);
    for (const ManifestFile& file : item.manifest.files) {
        if (file.repeat)
            continue;
        if (!file.landed() || !FileMatches(folder.filePath(file.name), file.size, file.sha1))
            return false;
    }
    return true;
}

PartCounts ManifestCounts(const ItemManifest& manifest)
{
    PartCounts counts;
    for (const ManifestFile& file : manifest.files) {
        // Repeats count as neither listed nor saved, the same as in ItemFolderWriting, so an item
        // skipped as present shows the same counts as when it was written.
        if (file.repeat)
            continue;
        ++CountOf(counts, file.part).listed;
        if (file.landed())
            ++CountOf(counts, file.part).saved;
    }
    return counts;
}

QMap<QString, int> ManifestTypes(const ItemManifest& manifest)
{
    QMap<QString, int> types;
    for (const ManifestFile& file : manifest.files) {
        if (!file.repeat && file.landed() && file.part != ItemPart::Video)
            ++types[QFileInfo(file.name).suffix().toLower()];
    }
    return types;
}

// Moves a fresh plan into the folder of an earlier run and finds the files that need no transfer.
// Entries are matched by part and source address, not by name, since a number may have moved when
// repeats were dropped or the page changed.
ResumedPlan ResumeItemFolder(const ItemFolderPlan& fresh, const ExistingItem& existing)
{
    ResumedPlan resumed;
    resumed.plan.folder = existing.folder;
    const QDir freshFolder(fresh.folder);
    const QDir folder(existing.folder);
    // Each entry answers for one file only: an address listed twice in a part takes the first
    // matching entry, then the second.
    QList<bool> used(existing.manifest.files.size(), false);
    for (const ItemFile& file : fresh.files) {
        ItemFile placed = file;
        // The place for a file the manifest does not know: "new/主图/01" becomes "old/主图/01" in the
        // existing folder.
        placed.path = folder.filePath(freshFolder.relativeFilePath(file.path));
        qsizetype known = -1;
        for (qsizetype i = 0; i < existing.manifest.files.size(); ++i) {
            const ManifestFile& entry = existing.manifest.files[i];
            if (!used[i] && entry.part == file.part && entry.source == file.address) {
                known = i;
                used[i] = true;
                break;
            }
        }
        if (known >= 0) {
            const ManifestFile& entry = existing.manifest.files[known];
            // Its bytes were found in an earlier picture of the part, so it is left out of the
            // plan and not fetched again.
            if (entry.repeat)
                continue;
            const QString path = folder.filePath(entry.name);
            // A planned picture has no extension, as its type supplies one, so a landed name loses
            // its own. A name that never landed has none yet, and cutting it at a dot would
            // shorten a colour's name; a video's path is whole already.
            placed.path = entry.landed() && file.part != ItemPart::Video ? WithoutExtension(path) : path;
            if (entry.landed()) {
                // The list's size before the append below is the index this file is about to get.
                // Skipped repeats make it differ from the index in fresh. A file that no longer
                // matches is removed and stays out of present, so it is transferred again.
                if (FileMatches(path, entry.size, entry.sha1))
                    resumed.present.insert(int(resumed.plan.files.size()), {path, entry.size, entry.sha1});
                else if (QFileInfo(path).isFile())
                    QFile::remove(path);
            }
        }
        resumed.plan.files.append(placed);
    }
    for (int part = 0; part < kItemPartCount; ++part)
        RemoveLeftParts(folder.filePath(ItemPartFolder(ItemPart(part))));
    return resumed;
}
