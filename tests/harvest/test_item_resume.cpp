// The manifest of an item's folder (item.json) and the batch run again into a folder that holds its
// items: the manifest's text both ways and hostile manifests, whole items skipped without a
// request, missing and damaged files fetched again into the item's own folder, a cancelled item's
// manifest, and the addresses of a file.

#include "batch_texts.h"
#include "item_collector.h"
#include "collect_now.h"
#include "item_manifest.h"
#include "item_batch.h"
#include "item_site.h"
#include "network.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Drives the item collector against a local site and checks that what a batch writes to disk is
// enough for a later batch to carry on from it. The parsing tests feed bytes or strings straight
// to the readers, while the batch tests go through collect(), read the resulting folder and its
// manifest back, and often run the same addresses a second time. The site lives for one whole
// test, so its request log spans both batches and shows what the second one fetched. Each
// collect() call gets a new network and store, so whatever is reused must come from the target
// folder.
Q_DECLARE_METATYPE(ItemManifest)

namespace {

// Every file under the folder, hidden ones too, as sorted paths relative to it.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files must be listed because leftover transfer files begin with a dot, and the tests
    // expect them to be gone. Without that flag such a leftover would pass unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, so the list is sorted; callers compare it with other sorted
    // lists or with an earlier listing.
    files.sort();
    return files;
}

QByteArray ReadAll(const QString& path)
{
    // A file that can't be opened and an empty file both give empty bytes, so a caller that needs
    // the content has to check for that itself.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<ItemManifest> ManifestOf(const QString& itemFolder)
{
    return ReadManifest(ReadAll(QDir(itemFolder).filePath(kManifestFileName)));
}

// The paths of the pictures the site was asked for.
QStringList PictureRequests(ItemSite& site)
{
    // The local site serves pictures under paths that start with the picture host's name, so these
    // prefixes separate picture requests from page requests. The order of the site's log is kept,
    // which lets a caller cut off the requests of an earlier batch by count.
    QStringList pictures;
    for (const ItemSite::Request& request : site.requests()) {
        if (request.path.starts_with("/img.alicdn.com/") || request.path.starts_with("/gw.alicdn.com/")
            || request.path.starts_with("/cbu01.alicdn.com/"))
            pictures.append(QString::fromStdString(request.path));
    }
    return pictures;
}

// The folder name, title then number, that the collector picks for the site's taobao2019 item. It
// has to match exactly: the last test plants a folder under this name and expects the collector to
// move on to the same name with " (2)".
const QString kHoodie = QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101");

// Holds one file of each kind the format must tell apart: landed with size and digest, not yet
// landed (size -1, no digest), a repeat, and landed with zero bytes. The first file must stay a
// landed one of the main part, since WithFileField() and the last test alter it by index.
ItemManifest SampleManifest()
{
    ItemManifest manifest;
    manifest.address = QStringLiteral("https://item.taobao.com/item.htm?id=598765432101");
    manifest.marketplace = QStringLiteral("taobao");
    manifest.number = QStringLiteral("598765432101");
    manifest.title = QStringLiteral("卫衣 \"引号\" \\ 反斜杠");
    // A UTC time in whole seconds leaves no local offset or fraction that the text form could
    // lose, so the round trip can compare for equality.
    manifest.time = QDateTime(QDate(2026, 12, 18), QTime(3, 4, 5), QTimeZone::utc());
    manifest.state = kManifestIncomplete;
    manifest.files = {
        {ItemPart::Main, QStringLiteral("主图/01.jpg"), QStringLiteral("https://img.alicdn.com/a.jpg"), 1234,
         "0123456789abcdef0123456789abcdef01234567", false},
        {ItemPart::Main, QStringLiteral("主图/02"), QStringLiteral("https://img.alicdn.com/b.jpg"), -1, {}, false},
        {ItemPart::Main, QStringLiteral("主图/03"), QStringLiteral("https://img.alicdn.com/a2.jpg"), -1, {}, true},
        {ItemPart::Colour, QStringLiteral("颜色图/红色 (2).png"), QStringLiteral("https://img.alicdn.com/r.png"), 0,
         "da39a3ee5e6b4b0d3255bfef95601890afd80709", false},
        {ItemPart::Video, QStringLiteral("视频/01.mp4"), QStringLiteral("https://cloud.video.taobao.com/v.mp4"), -1, {}, false},
    };
    return manifest;
}

// The sample manifest's text with its first file's field set to the value.
QByteArray WithFileField(const char* field, const QJsonValue& value)
{
    // Starting from a manifest that reads back well means the one changed field is the sole reason
    // a row can be refused.
    QJsonObject object = QJsonDocument::fromJson(ManifestJson(SampleManifest())).object();
    QJsonArray files = object.value(QStringLiteral("files")).toArray();
    QJsonObject first = files[0].toObject();
    first.insert(QLatin1StringView(field), value);
    // The Qt JSON getters return copies, so the changed file has to go back into the array and the
    // array back into the object; otherwise the text would come out unchanged.
    files[0] = first;
    object.insert(QStringLiteral("files"), files);
    return QJsonDocument(object).toJson();
}

} // namespace

class TestItemResume final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and again for every data row,
    // so no request log or stored file carries over from one row to the next.
    void init();
    void cleanup();
    void manifestRoundTrip();
    void hostileManifest_data();
    void hostileManifest();
    void itemKey_data();
    void itemKey();
    void addressLines_data();
    void addressLines();
    void resumePlan_data();
    void resumePlan();
    void manifestListsEveryFile();
    void wholeItemsSkippedWithoutARequest();
    void missingAndDamagedFilesFetchedIntoTheSameFolder();
    void cancelledItemSaysSoAndResumes();
    void hostileManifestNeverNamesAFileOutside();

private:
    // Resuming is the default here, so a test that wants new folders beside the old ones has to
    // pass ExistingItems::Ignore.
    QList<CollectedItem> collect(const QStringList& addresses, const QString& folder,
                                 ExistingItems existing = ExistingItems::Resume);

    std::unique_ptr<QTemporaryDir> store_;
    QStringList storeLeft_;  // what the store of collect()'s last batch held at its end
    std::unique_ptr<ItemSite> site_;
    // Used directly by the cancellation test alone, which needs a network it can reach while the
    // batch runs; the other batches use the one inside collect(). Declared after the store and the
    // site so that it is destroyed before them.
    std::unique_ptr<Network> network_;
};

void TestItemResume::init()
{
    // The store's folder has to exist before the network is given its path.
    store_ = std::make_unique<QTemporaryDir>();
    site_ = std::make_unique<ItemSite>();
    network_ = std::make_unique<Network>(store_->path());
    network_->setTransferTimeoutMs(5000);
}

void TestItemResume::cleanup()
{
    // Taken down in the reverse order of use: the network goes first, while its store folder and
    // the site it talks to still exist.
    network_.reset();
    site_.reset();
    store_.reset();
}

// A batch as a new run makes it: a network of its own, whose store holds nothing yet.
QList<CollectedItem> TestItemResume::collect(const QStringList& addresses, const QString& folder, ExistingItems existing)
{
    // The store is declared outside the inner block and the network inside it, so the network is
    // gone before its folder is deleted. The items are declared outside too, because they outlive
    // the network.
    QTemporaryDir store;
    QList<CollectedItem> items;
    {
        Network network(store.path());
        network.setTransferTimeoutMs(5000);
        items = CollectItems({&network, {}}, addresses, folder, {}, {}, existing);
        // The run's store keeps no item's pictures once the item ended, an item resumed too.
        storeLeft_ = QDir(store.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    return items;
}

void TestItemResume::manifestRoundTrip()
{
    const ItemManifest manifest = SampleManifest();
    const std::optional<ItemManifest> read = ReadManifest(ManifestJson(manifest));
    QVERIFY(read);
    QCOMPARE(*read, manifest);
    // The state is written as the Chinese word itself, not as a number or escaped text. Files
    // already on disk carry this form, so a change to the wording or the layout shows up here.
    QVERIFY(ManifestJson(manifest).contains("\"state\": \"未完成\""));
    // An address of no marketplace has no marketplace or number fields, and still reads back.
    ItemManifest plain = manifest;
    // The path and id look like an item page, but the host is a local address, so no marketplace
    // applies.
    plain.address = QStringLiteral("http://127.0.0.1:8080/item.htm?id=1");
    plain.marketplace.clear();
    plain.number.clear();
    QVERIFY(!ManifestJson(plain).contains("marketplace"));
    // Comparing optionals makes a refused read fail as well, since an empty optional differs from
    // one that holds a manifest.
    QCOMPARE(ReadManifest(ManifestJson(plain)), std::optional<ItemManifest>(plain));
}

void TestItemResume::hostileManifest_data()
{
    // The first rows break the document as a whole; the rows built by WithFileField() break one
    // field of one file. That file belongs to the main part, so a valid name is 主图/ followed by a
    // single plain file name.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("{\"address\": ");
    QTest::newRow("an array, not an object") << QByteArray("[1, 2]");
    QTest::newRow("no address") << QByteArray("{\"files\": []}");
    QTest::newRow("no files") << QByteArray("{\"address\": \"https://a/\"}");
    QTest::newRow("files not a list") << QByteArray("{\"address\": \"https://a/\", \"files\": {}}");
    QTest::newRow("a file not an object") << QByteArray("{\"address\": \"https://a/\", \"files\": [\"主图/01.jpg\"]}");
    QTest::newRow("a title that is no text") << QByteArray("{\"address\": \"https://a/\", \"title\": 5, \"files\": []}");
    // The title alone is as long as the limit, so the text around it pushes the total over. It is
    // otherwise well formed with an address and a file list, which leaves size as the only ground
    // for refusal.
    QTest::newRow("larger than its limit")
        << QByteArray("{\"address\": \"https://a/\", \"files\": [], \"title\": \"" + QByteArray(kMaxManifestBytes, 'x') + "\"}");
    QTest::newRow("up out of the item's folder") << WithFileField("name", QStringLiteral("主图/../../../.bashrc"));
    // This name has the right folder and a single separator, so checking the prefix and the depth
    // would not be enough: it resolves to the item's folder itself.
    QTest::newRow("two dots as the file") << WithFileField("name", QStringLiteral("主图/.."));
    QTest::newRow("an absolute path") << WithFileField("name", QStringLiteral("/etc/passwd"));
    QTest::newRow("a drive") << WithFileField("name", QStringLiteral("C:/Windows/win.ini"));
    QTest::newRow("a drive inside the part") << WithFileField("name", QStringLiteral("主图/C:x.jpg"));
    QTest::newRow("a backslash") << WithFileField("name", QStringLiteral("主图/..\\..\\x.jpg"));
    QTest::newRow("deeper than the part's folder") << WithFileField("name", QStringLiteral("主图/a/b.jpg"));
    // The name would be fine for a video, but the file's part still says main picture. Part and
    // folder have to agree.
    QTest::newRow("another part's folder") << WithFileField("name", QStringLiteral("视频/01.jpg"));
    QTest::newRow("the item's folder itself") << WithFileField("name", QStringLiteral("item.json"));
    QTest::newRow("a hidden file") << WithFileField("name", QStringLiteral("主图/.dudeda-x.part"));
    QTest::newRow("a control character") << WithFileField("name", QStringLiteral("主图/a\nb.jpg"));
    // After U+202E text is shown right to left, so this name would appear as "aexe.jpg" although
    // it ends in .exe.
    QTest::newRow("a direction override") << WithFileField("name", QStringLiteral("主图/a\u202Egpj.exe"));
    QTest::newRow("no name") << WithFileField("name", QString());
    QTest::newRow("an unknown part") << WithFileField("part", QStringLiteral("../主图"));
    // The value is 40 characters long, the length of a SHA-1 in hex (6 for "../../" and 34
    // digits), so a length check alone would let it through.
    QTest::newRow("a SHA-1 that is no hex") << WithFileField("sha1", QStringLiteral("../../0123456789abcdef0123456789abcdef01"));
    QTest::newRow("a negative size") << WithFileField("size", -5);
    QTest::newRow("a size that is no number") << WithFileField("size", QStringLiteral("12"));
    // JSON has one number type, so a fraction parses without trouble and has to be refused when
    // the size is read.
    QTest::newRow("a size with a fraction") << WithFileField("size", 12.5);
}

void TestItemResume::hostileManifest()
{
    QFETCH(QByteArray, bytes);
    // One bad entry refuses the whole manifest; the reader does not drop that file and keep the
    // rest.
    QCOMPARE(ReadManifest(bytes), std::nullopt);
}

void TestItemResume::itemKey_data()
{
    // Two addresses with equal keys are the same item to a batch. The key is marketplace:number
    // when both are known, whatever the other parameters or their order, and otherwise the trimmed
    // address.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    QTest::newRow("taobao, tracking parameters aside") << "https://item.taobao.com/item.htm?spm=a1&id=598765432101&ali_trackid=x"
                                                       << "taobao:598765432101";
    QTest::newRow("taobao without a scheme") << "item.taobao.com/item.htm?id=5" << "taobao:5";
    QTest::newRow("tmall.hk is tmall") << "https://detail.tmall.hk/item.htm?id=7&skuId=1" << "tmall:7";
    QTest::newRow("1688 offer") << "https://detail.1688.com/offer/712345678901.html?sk=x" << "1688:712345678901";
    // The marketplace's name stands in the path here, not in the host, so it must not count. The
    // blanks around the address are dropped.
    QTest::newRow("no marketplace: the address") << "  http://127.0.0.1:8080/item.taobao.com/item.htm?id=5 "
                                                 << "http://127.0.0.1:8080/item.taobao.com/item.htm?id=5";
    QTest::newRow("an item page without a number: the address") << "https://item.taobao.com/item.htm"
                                                                << "https://item.taobao.com/item.htm";
}

void TestItemResume::itemKey()
{
    QFETCH(QString, address);
    QTEST(ItemKey(address), "key");
}

void TestItemResume::addressLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QList<int>>("badLines");
    // A comment may be indented, and a line of nothing but blanks counts as blank, so neither is
    // reported as a bad line.
    QTest::newRow("one a line, blanks and comments passed over")
        << QByteArray("# 秋冬\nhttps://a.example/1\n\n   \n  # indented comment\nhttp://b.example/2\n")
        << QStringList{QStringLiteral("https://a.example/1"), QStringLiteral("http://b.example/2")} << QList<int>{};
    QTest::newRow("a byte-order mark and CR LF")
        << QByteArray("\xEF\xBB\xBFhttps://a.example/1\r\nitem.taobao.com/item.htm?id=5\r\n")
        << QStringList{QStringLiteral("https://a.example/1"), QStringLiteral("https://item.taobao.com/item.htm?id=5")}
        << QList<int>{};
    QTest::newRow("repeats stay for the batch to drop")
        << QByteArray("https://item.taobao.com/item.htm?id=5\nhttps://item.taobao.com/item.htm?id=5&spm=1")
        << QStringList{QStringLiteral("https://item.taobao.com/item.htm?id=5"),
                       QStringLiteral("https://item.taobao.com/item.htm?id=5&spm=1")}
        << QList<int>{};
    QTest::newRow("lines that are no address, by number")
        << QByteArray("https://a.example/1\nftp://x/y\n\n宝贝\njavascript:alert(1)")
        << QStringList{QStringLiteral("https://a.example/1")} << QList<int>{2, 4, 5};
    QTest::newRow("nothing") << QByteArray() << QStringList{} << QList<int>{};
}

void TestItemResume::addressLines()
{
    QFETCH(QByteArray, bytes);
    const AddressLines read = ReadAddressLines(bytes);
    QTEST(read.addresses, "addresses");
    QTEST(read.badLines, "badLines");
}

// Rows of the resume table: "part file|source" of the fresh plan ("主图/01|a"), "name|source|bytes"
// of the manifest (bytes empty: not landed; "repeat": a repeat) with the bytes written there when
// they are not "damaged:…" (then other bytes are), and what the plan becomes.
void TestItemResume::resumePlan_data()
{
    QTest::addColumn<QStringList>("fresh");
    QTest::addColumn<QStringList>("manifest");
    QTest::addColumn<QStringList>("planned");   // the plan's files, relative to the item's folder
    QTest::addColumn<QList<int>>("present");    // the indices of the plan's present files
    QTest::addColumn<QStringList>("left");      // the files the folder holds afterwards

    // Planned names of pictures have no suffix, so the file on disk is 主图/01.jpg while the plan
    // says 主图/01. Index 0 is marked present and stays on disk; index 1 remains to be fetched.
    QTest::newRow("a whole file is present under its name, a missing one planned again")
        << QStringList{QStringLiteral("主图/01|a"), QStringLiteral("主图/02|b")}
        << QStringList{QStringLiteral("主图/01.jpg|a|AAA"), QStringLiteral("主图/02|b|")}
        << QStringList{QStringLiteral("主图/01"), QStringLiteral("主图/02")} << QList<int>{0}
        << QStringList{QStringLiteral("主图/01.jpg")};
    // The fresh plan numbers the sources a, a2 and c as 01, 02 and 03. The manifest knows a2 as a
    // repeat and has c as 02.png, so a2 drops out and c is planned as 02. The present indices 0
    // and 1 refer to this shortened plan, not to the fresh one.
    QTest::newRow("a repeat is left out, the numbers after it kept as the manifest gave them")
        << QStringList{QStringLiteral("主图/01|a"), QStringLiteral("主图/02|a2"), QStringLiteral("主图/03|c")}
        << QStringList{QStringLiteral("主图/01.jpg|a|AAA"), QStringLiteral("主图/02|a2|repeat"), QStringLiteral("主图/02.png|c|CCC")}
        << QStringList{QStringLiteral("主图/01"), QStringLiteral("主图/02")} << QList<int>{0, 1}
        << QStringList{QStringLiteral("主图/01.jpg"), QStringLiteral("主图/02.png")};
    // The expected folder is empty because the damaged file is removed already while planning,
    // before any transfer starts.
    QTest::newRow("a damaged file goes and is planned again under its name")
        << QStringList{QStringLiteral("详情图/01|d")} << QStringList{QStringLiteral("详情图/01.jpg|d|damaged:DDD")}
        << QStringList{QStringLiteral("详情图/01")} << QList<int>{} << QStringList{};
    QTest::newRow("a file the manifest does not know keeps the fresh plan's name")
        << QStringList{QStringLiteral("颜色图/红色|r"), QStringLiteral("颜色图/蓝色|new")}
        << QStringList{QStringLiteral("颜色图/红色.jpg|r|RRR")}
        << QStringList{QStringLiteral("颜色图/红色"), QStringLiteral("颜色图/蓝色")} << QList<int>{0}
        << QStringList{QStringLiteral("颜色图/红色.jpg")};
    QTest::newRow("the video keeps its whole name")
        << QStringList{QStringLiteral("视频/01.mp4|v")} << QStringList{QStringLiteral("视频/01.mp4|v|VVV")}
        << QStringList{QStringLiteral("视频/01.mp4")} << QList<int>{0} << QStringList{QStringLiteral("视频/01.mp4")};
    // Files are matched by part and source together. By source alone, the colour picture would be
    // taken for the main picture that is already there.
    QTest::newRow("the same source in another part is another file")
        << QStringList{QStringLiteral("主图/01|a"), QStringLiteral("颜色图/红色|a")}
        << QStringList{QStringLiteral("主图/01.jpg|a|AAA")}
        << QStringList{QStringLiteral("主图/01"), QStringLiteral("颜色图/红色")} << QList<int>{0}
        << QStringList{QStringLiteral("主图/01.jpg")};
}

void TestItemResume::resumePlan()
{
    QFETCH(QStringList, fresh);
    QFETCH(QStringList, manifest);
    QTemporaryDir item;
    // Derives the part from the folder at the start of the name. The slash is part of the
    // comparison, so a folder whose name merely begins like another's does not match.
    const auto partOf = [](const QString& name) {
        for (int part = 0; part < kItemPartCount; ++part) {
            if (name.startsWith(ItemPartFolder(ItemPart(part)) + u'/'))
                return ItemPart(part);
        }
        return ItemPart::Main;
    };
    // The fresh plan points at a folder other than the existing one, so the check on
    // resumed.plan.folder shows that the plan was moved there.
    ItemFolderPlan plan{QStringLiteral("/elsewhere/item"), {}};
    for (const QString& row : fresh) {
        const QStringList cells = row.split(u'|');
        plan.files.append({partOf(cells[0]), cells[1], plan.folder + u'/' + cells[0]});
    }
    ExistingItem existing{item.path(), {}};
    existing.manifest.address = QStringLiteral("https://a/");
    for (const QString& row : manifest) {
        const QStringList cells = row.split(u'|');
        // Starts as not landed, with size -1 and no digest. Rows with bytes get both filled in
        // below; a repeat keeps these values and has nothing written for it.
        ManifestFile file{partOf(cells[0]), cells[0], cells[1], -1, {}, cells[2] == u"repeat"};
        if (!cells[2].isEmpty() && !file.repeat) {
            const QByteArray bytes = cells[2].toUtf8();
            QVERIFY(QDir(item.path()).mkpath(QFileInfo(cells[0]).path()));
            QFile written(QDir(item.path()).filePath(cells[0]));
            QVERIFY(written.open(QIODevice::WriteOnly) && written.write(bytes) == bytes.size());
            // Closing flushes the buffered bytes, so that ResumeItemFolder() finds the full
            // content when it checks size and digest.
            written.close();
            // A damaged file: the manifest holds the digest of other bytes of the same size.
            const QByteArray recorded = cells[2].startsWith(u"damaged:") ? QByteArray(bytes.size(), 'x') : bytes;
            // For "damaged:DDD" the disk holds those 11 bytes while the manifest records 11 times
            // 'x'. The sizes agree, so only the digest can give the damage away.
            file.size = recorded.size();
            file.sha1 = QCryptographicHash::hash(recorded, QCryptographicHash::Sha1).toHex();
        }
        existing.manifest.files.append(file);
    }
    // A part file that a cut-off transfer left.
    QVERIFY(QDir(item.path()).mkpath(QStringLiteral("主图")));
    // No row lists this file in its "left" column, so every row also checks that resuming clears
    // it away.
    QFile part(QDir(item.path()).filePath(QStringLiteral("主图/.dudeda-left.part")));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.close();

    const ResumedPlan resumed = ResumeItemFolder(plan, existing);
    QCOMPARE(resumed.plan.folder, item.path());
    QStringList planned;
    for (const ItemFile& file : resumed.plan.files)
        planned.append(QDir(item.path()).relativeFilePath(file.path));
    QTEST(planned, "planned");
    // The keys are sorted so that the comparison does not depend on the order in which the
    // container returns them.
    QList<int> present = resumed.present.keys();
    std::sort(present.begin(), present.end());
    QTEST(present, "present");
    QTEST(FilesUnder(item.path()), "left");
}

// The manifest lists every file as it landed: part, name, source, size and SHA-1 of the bytes there.
void TestItemResume::manifestListsEveryFile()
{
    QTemporaryDir target;
    const QList<CollectedItem> items = collect({site_->taobao2019()}, target.path());
    QCOMPARE(items.size(), 1);
    QVERIFY2(items[0].complete(), qPrintable(CollectedItemLine(items[0])));
    const std::optional<ItemManifest> manifest = ManifestOf(items[0].folder);
    QVERIFY(manifest);
    QCOMPARE(manifest->address, site_->taobao2019());
    QCOMPARE(manifest->title, items[0].title);
    QCOMPARE(manifest->state, kManifestComplete);
    QVERIFY(manifest->time.isValid());
    QStringList named;
    for (const ManifestFile& file : manifest->files) {
        QVERIFY2(file.landed(), qPrintable(file.name));
        QVERIFY(file.source.startsWith(QStringLiteral("http://127.0.0.1:")));
        // Checks the recorded size and digest against the bytes on disk, the same facts that a
        // later batch relies on to decide whether a file may stay.
        QVERIFY(FileMatches(QDir(items[0].folder).filePath(file.name), file.size, file.sha1));
        named.append(file.name);
    }
    // The manifest does not list itself, so its name is added before comparing. Equality then
    // works both ways: no listed file is missing, and no file lies in the folder unlisted.
    named.append(kManifestFileName);
    named.sort();
    QCOMPARE(FilesUnder(items[0].folder), named);
    // Counts and types worked out from the manifest must equal those of the live batch, because a
    // skipped item has no page to take them from.
    QCOMPARE(ManifestCounts(*manifest), items[0].counts);
    QCOMPARE(ManifestTypes(*manifest), items[0].types);
    // The item of a marketplace's address is known by its marketplace and number.
    QCOMPARE(IdentityOf(QStringLiteral("https://item.taobao.com/item.htm?id=598765432101")).marketplace,
             QStringLiteral("taobao"));
}

// Before, a batch run again made " (2)" folders and fetched every item anew.
void TestItemResume::wholeItemsSkippedWithoutARequest()
{
    QTemporaryDir target;
    const QStringList addresses{site_->taobao2019(), site_->tmall2018()};
    const QList<CollectedItem> first = collect(addresses, target.path());
    QCOMPARE(first.size(), 2);
    const QStringList files = FilesUnder(target.path());
    // Counts pages and pictures alike, so equality after the second batch means that the site was
    // not contacted at all.
    const qsizetype asked = site_->requests().size();

    const QList<CollectedItem> again = collect(addresses, target.path());
    QCOMPARE(qsizetype(site_->requests().size()), asked);  // no page, no picture
    QCOMPARE(again.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(again[i].present);
        QVERIFY(again[i].complete());
        QCOMPARE(CollectedItemState(again[i]), QStringLiteral("已有，跳过"));
        QCOMPARE(again[i].folder, first[i].folder);
        QCOMPARE(again[i].title, first[i].title);
        QCOMPARE(again[i].counts, first[i].counts);
        QCOMPARE(again[i].types, first[i].types);
    }
    QCOMPARE(FilesUnder(target.path()), files);
    // Skipped items are counted among the completed ones and then named in brackets: 2 completed,
    // of which 2 were already there.
    QCOMPARE(BatchSummary(again, 2), QStringLiteral("共 2 个宝贝，完成 2 个（其中已有，跳过 2 个），失败 0 个。"));
    QCOMPARE(CollectedItemLine(again[0]).section(u'\t', 0, 0), QStringLiteral("已有，跳过"));

    // 重新采集 ignores what the folder holds: fresh folders.
    const QList<CollectedItem> fresh = collect(addresses, target.path(), ExistingItems::Ignore);
    QCOMPARE(fresh.size(), 2);
    QVERIFY(!fresh[0].present);
    // The first folder still exists, so the new one takes the next free name beside it.
    QCOMPARE(fresh[0].folder, first[0].folder + QStringLiteral(" (2)"));
}

// A file deleted and one damaged (same size, other bytes, and a longer one): only those are fetched
// again, into the item's own folder, under their names; the item whose pictures repeat keeps its
// numbers.
void TestItemResume::missingAndDamagedFilesFetchedIntoTheSameFolder()
{
    QTemporaryDir target;
    const QList<CollectedItem> first = collect({site_->shards(), site_->taobao2019()}, target.path());
    QCOMPARE(first.size(), 2);
    QVERIFY(first[0].complete() && first[1].complete());
    const QStringList files = FilesUnder(target.path());
    const QDir cabinet(first[0].folder);
    const QDir hoodie(first[1].folder);
    // Kept so that the picture fetched again can be compared byte for byte with the first copy.
    const QByteArray fifth = ReadAll(cabinet.filePath(QStringLiteral("主图/05.jpg")));
    QVERIFY(!fifth.isEmpty());
    QVERIFY(QFile::remove(cabinet.filePath(QStringLiteral("主图/05.jpg"))));
    {
        QFile damaged(hoodie.filePath(QStringLiteral("详情图/01.jpg")));
        // ReadWrite leaves the existing content in place, where WriteOnly alone would truncate the
        // file. Overwriting the last two bytes keeps the size, so the digest has to reveal the
        // change. The block closes the file before the next batch reads it.
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(damaged.size() - 2) && damaged.write("zz") == 2);
    }
    {
        QFile longer(hoodie.filePath(QStringLiteral("主图/02.jpg")));
        QVERIFY(longer.open(QIODevice::Append) && longer.write("more") == 4);
    }
    // A part file that a transfer cut off left.
    {
        QFile part(hoodie.filePath(QStringLiteral("主图/.dudeda-cutoff.part")));
        QVERIFY(part.open(QIODevice::WriteOnly) && part.write("half") == 4);
    }
    const QStringList picturesBefore = PictureRequests(*site_);

    const QList<CollectedItem> again = collect({site_->shards(), site_->taobao2019()}, target.path());
    QCOMPARE(again.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(again[i].complete(), qPrintable(CollectedItemLine(again[i])));
        // Present means that the item was skipped whole. These two were repaired, so they count as
        // complete but not as present.
        QVERIFY(!again[i].present);
        QCOMPARE(again[i].folder, first[i].folder);
        QCOMPARE(again[i].counts, first[i].counts);
    }
    // The log holds the requests of both batches; dropping as many as were there before leaves
    // those of the second. The 3 expected are the deleted picture, the altered one and the
    // lengthened one.
    const QStringList fetched = PictureRequests(*site_).mid(picturesBefore.size());
    QCOMPARE(fetched.size(), 3);
    QCOMPARE(storeLeft_, QStringList());
    // An equal listing covers several things at once: the deleted picture is back, the leftover
    // part file is gone, no " (2)" folder appeared and no file changed its name.
    QCOMPARE(FilesUnder(target.path()), files);
    QCOMPARE(ReadAll(cabinet.filePath(QStringLiteral("主图/05.jpg"))), fifth);
    for (const QDir& folder : {cabinet, hoodie}) {
        const std::optional<ItemManifest> manifest = ManifestOf(folder.path());
        QVERIFY(manifest);
        QCOMPARE(manifest->state, kManifestComplete);
        // The state in the manifest is only a word, so the files themselves are checked against it
        // as well.
        QVERIFY(ItemStandsWhole({folder.path(), *manifest}));
    }
}

// An item cancelled while its pictures transfer: its manifest says 已取消 and which files are
// missing; the batch run again completes it in its folder.
void TestItemResume::cancelledItemSaysSoAndResumes()
{
    QTemporaryDir target;
    // The site's handler and the timer below share these flags and may run on different threads,
    // hence the atomics.
    std::atomic<bool> asked = false;
    std::atomic<bool> released = false;
    site_->onRequest = [&](const std::string& path, const std::string&) {
        // The exchange runs only when the path matches, and it returns the earlier value, so the
        // first chair picture is held back and later ones pass at once.
        if (path.find("O1CN01chair") == std::string::npos || asked.exchange(true))
            return;
        // Holds the answer until the batch has ended, so the cancel is sure to meet an open
        // transfer. The wait is capped at 1000 times 10 ms, about 10 seconds, so a failing run
        // still ends.
        for (int wait = 0; !released && wait < 1000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    QTimer poll;
    // The handler merely sets a flag, and the cancel is issued from the test's own event loop.
    // This depends on CollectItems() processing events while it waits.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (asked)
            network_->cancelTransfers();
    });
    poll.start(20);
    const QList<CollectedItem> items = CollectItems({network_.get(), {}}, {site_->tmall2018()}, target.path());
    poll.stop();
    // Set before the first check, so the held request is let go even when a check below fails and
    // leaves the function early.
    released = true;
    QCOMPARE(items.size(), 1);
    QVERIFY(items[0].cancelled);
    QCOMPARE(CollectedItemState(items[0]), QStringLiteral("已取消"));
    // The folder is taken from what lies on disk: the first path segment of a file under the
    // target. The batch had a single item, so any file leads to the same folder.
    const QString folder = target.filePath(FilesUnder(target.path()).front().section(u'/', 0, 0));
    const std::optional<ItemManifest> manifest = ManifestOf(folder);
    QVERIFY(manifest);
    QCOMPARE(manifest->state, kManifestCancelled);
    QVERIFY(!ItemStandsWhole({folder, *manifest}));
    // Repeats are left out of the count: they have no file of their own and would make a finished
    // item look unfinished.
    const auto missing = std::count_if(manifest->files.cbegin(), manifest->files.cend(),
                                       [](const ManifestFile& file) { return !file.landed() && !file.repeat; });
    QVERIFY(missing > 0);

    site_->onRequest = {};
    network_->clearCancel();
    const QList<CollectedItem> again = collect({site_->tmall2018()}, target.path());
    QCOMPARE(again.size(), 1);
    QVERIFY2(again[0].complete(), qPrintable(CollectedItemLine(again[0])));
    QCOMPARE(again[0].folder, folder);
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QFileInfo(folder).fileName()});
    QCOMPARE(ManifestOf(folder)->state, kManifestComplete);
}

// A manifest that a hostile hand wrote, naming a file outside its folder as landed, is no
// manifest: the item goes into a folder of its own and the file outside stays as it was.
void TestItemResume::hostileManifestNeverNamesAFileOutside()
{
    QTemporaryDir target;
    const QString outside = target.filePath(QStringLiteral("keep.txt"));
    {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
    }
    const QString planted = target.filePath(kHoodie);
    QVERIFY(QDir().mkpath(planted + QStringLiteral("/主图")));
    ItemManifest manifest = SampleManifest();
    // The planted manifest carries the address about to be collected, so it would be matched to
    // that item if it were accepted.
    manifest.address = site_->taobao2019();
    manifest.marketplace.clear();
    manifest.number.clear();
    // From the planted folder this path climbs out of 主图 and then out of the item, ending at
    // keep.txt in the target. The recorded size 1 does not fit its 4 bytes, so a resume that
    // believed the entry would treat the file as damaged and remove it.
    manifest.files[0].name = QStringLiteral("主图/../../keep.txt");
    manifest.files[0].size = 1;
    {
        QFile file(QDir(planted).filePath(kManifestFileName));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ManifestJson(manifest)) > 0);
    }
    QVERIFY(FindExistingItems(target.path()).isEmpty());
    const QList<CollectedItem> items = collect({site_->taobao2019()}, target.path());
    QCOMPARE(items.size(), 1);
    QVERIFY(items[0].complete());
    // The planted folder already holds the name the collector wants, so the item goes beside it.
    QCOMPARE(items[0].folder, planted + QStringLiteral(" (2)"));
    QCOMPARE(ReadAll(outside), QByteArray("mine"));

    // A well-formed manifest in a folder whose part folder is a link to elsewhere: the files would
    // land outside, so the folder holds no item of ours.
    QTemporaryDir elsewhere;
    const QString linked = target.filePath(QStringLiteral("linked"));
    QVERIFY(QDir().mkpath(linked));
    // The names in this manifest are well formed, which leaves the link as the reason to refuse
    // the folder: only a look at the disk, not at the text, can find it.
    QVERIFY(QFile::link(elsewhere.path(), linked + QStringLiteral("/详情图")));
    manifest.files = {{ItemPart::Description, QStringLiteral("详情图/01"), QStringLiteral("http://127.0.0.1/x.jpg"), -1, {}, false}};
    manifest.address = site_->tmall2018();
    QVERIFY(WriteManifest(linked, manifest));
    QVERIFY(FindExistingItems(target.path()).size() == 1);  // the item collected above only
    const QList<CollectedItem> chair = collect({site_->tmall2018()}, target.path());
    QCOMPARE(chair.size(), 1);
    QVERIFY(chair[0].folder != linked);
    // An empty folder at the far end shows that nothing was written through the link.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Supplies main() with an application object, which the timers and transfers need for their event
// loop. The generated moc code is included after it because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_MAIN(TestItemResume)
#include "test_item_resume.moc"
