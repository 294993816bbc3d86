// The whole-item collection: the layout of an item's folder, the folder written over real HTTP
// (real types, part files, failures), whole items collected from the fixtures served on
// 127.0.0.1, the browser fallback over a fake browser, and the batch's texts.

#include "fake_browser.h"
#include "item_files.h"
#include "item_address.h"
#include "batch_texts.h"
#include "item_collector.h"
#include "collect_now.h"
#include "item_folder.h"
#include "item_page_browser.h"
#include "item_batch.h"
#include "item_site.h"
#include "network.h"
#include "small_disk.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

// Checks how a shop item becomes a folder on disk, from the planned file names through the written
// files to the texts shown for a batch. Tests of the planner and of the texts work on plain
// values; the others fetch from a local site that init() makes anew for each test together with a
// network client, and cleanup() takes down again. Functions ending in _data supply the rows for
// the test of the same name, and the metatype declarations here let the item types stand in those
// rows. Browser tests put a fake page behind the reader and change it by timers or scrolls, so the
// event loop has to run while they wait.
Q_DECLARE_METATYPE(ItemListing)
Q_DECLARE_METATYPE(ItemSite::DescriptionFault)
Q_DECLARE_METATYPE(ItemPart)

namespace {


// Every folder under the folder, as sorted paths relative to it.
QStringList FoldersUnder(const QString& folder)
{
    // The folder itself is not in the result, so an empty list means that nothing was created
    // below it. Tests of failed items rely on this to show that not even an empty item folder was
    // left behind.
    QStringList folders;
    // Hidden has to be asked for, because the iterator otherwise passes over folders whose names
    // begin with a dot, and a working folder left behind under such a name would go unnoticed.
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator gives entries in whatever order the file system has them, so without sorting
    // the comparison with a fixed list would depend on the machine.
    folders.sort();
    return folders;
}

// Stands in for a look at the target folder: the planner asks this function whether a name is in
// use. TakenOf({}) answers no to every name, so the plan keeps the plain folder name.
NameTaken TakenOf(const QStringList& names)
{
    // The set is built into the closure by value, so the function stays valid after the caller's
    // list is gone. The comparison is exact, letter case included.
    return [set = QSet<QString>(names.begin(), names.end())](const QString& name) { return set.contains(name); };
}

// The plan's files as "part-folder/name <- address", relative to the target folder.
QStringList PlanRows(const ItemFolderPlan& plan, const QString& target)
{
    // The rows stay in the plan's order and are not sorted, because that order is part of what
    // planItemFolder checks.
    QStringList rows;
    for (const ItemFile& file : plan.files)
        rows.append(QDir(target).relativeFilePath(file.path) + QStringLiteral(" <- ") + file.address);
    return rows;
}

// Numbers start at 1: a prefix ending in "d" with a count of 120 gives d1.jpg to d120.jpg. The
// prefix must not contain %1 or %2 itself, since the second arg() would then fill in the wrong
// mark.
QStringList Pictures(const QString& prefix, int count)
{
    QStringList pictures;
    for (int i = 1; i <= count; ++i)
        pictures.append(QStringLiteral("%1%2.jpg").arg(prefix).arg(i));
    return pictures;
}

// The failure expected for a page that was read but showed no main picture. The wording is the
// same whether or not a browser had a try at the page, so both cases compare with this one text.
const QString kReason = QStringLiteral("页面中没有找到主图（可能需要登录或验证）");

} // namespace

// Qt Test finds the tests by their being private slots and runs them in the order declared here. A
// data function is matched to its test by name alone, so renaming one without the other leaves the
// test without its rows.
class TestItemCollection final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void planItemFolder_data();
    void planItemFolder();
    void manyPicturesTakeMoreDigits();
    void writesByRealTypeWithoutHalfFiles();
    void emptyPartsLeaveNoFolder();
    void collectItem_data();
    void collectItem();
    void failingPicturesAreReported();
    void fullDiskNamesFileAndError();
    void repeatedPictures_data();
    void repeatedPictures();
    void picturesOfTheSameBytesSavedOnce();
    void videoHeaderAndLimitTexts_data();
    void videoHeaderAndLimitTexts();
    void videoThatIsNoMp4OrTooLarge_data();
    void videoThatIsNoMp4OrTooLarge();
    void collectingAgainTakesANewFolder();
    void batchRunsItemsAtOnceAndEndsThemInOrder();
    void batchTellsEachItemWhenWhole();
    void batchPassesLinksAndLetsStoredPicturesGo();
    void fallbackReadsTheRenderedPage();
    void fallbackThatFindsNothingFails();
    void untrustedPageNamesItsCertificate();
    void failedDescriptionNamesWhy_data();
    void failedDescriptionNamesWhy();
    void pageBrowserReadsThePaneShowingTheItem();
    void pageBrowserOpensOtherItemsInItsOwnPage();
    void pageBrowserGivesUpAfterItsWait();
    void pageBrowserStopsOnCancel();
    void pageBrowserScrollsUntilTheDescriptionStops();
    void pageBrowserReadsOnlyChangesAndAtMostItsLimit();
    void batchAddresses_data();
    void batchAddresses();
    void completedItemAddress_data();
    void completedItemAddress();
    void batchStartText_data();
    void batchStartText();
    void batchTexts();

private:
    // Made once and kept for the whole run, while the two members below are replaced for each
    // test. Being declared first, it is destroyed last, after the network that was given its path.
    std::unique_ptr<QTemporaryDir> cache_;
    std::unique_ptr<ItemSite> site_;
    std::unique_ptr<Network> network_;
};

void TestItemCollection::initTestCase()
{
    // One folder serves as the store of each test's Network in turn. A test that has to look at
    // the store's contents makes a folder of its own, as batchPassesLinksAndLetsStoredPicturesGo
    // does.
    cache_ = std::make_unique<QTemporaryDir>();
}

void TestItemCollection::init()
{
    // A new site starts with an empty request log and without the faults, switches and hooks that
    // an earlier test set. Tests that go through site.requests() depend on seeing their own
    // requests alone.
    site_ = std::make_unique<ItemSite>();
    // Body limits and a cancelled state belong to this object, so replacing it keeps
    // videoThatIsNoMp4OrTooLarge and the other tests that lower limits from affecting what
    // follows.
    network_ = std::make_unique<Network>(cache_->path());
    // A stalled transfer ends after five seconds instead of holding up the run. The value must
    // stay above the 3000 ms for which batchTellsEachItemWhenWhole delays a picture that it
    // expects to be saved.
    network_->setTransferTimeoutMs(5000);
}

void TestItemCollection::cleanup()
{
    // The network's idle connections close before the server stops, which would wait for them.
    network_.reset();
    site_.reset();
}

// The number after the title comes from the page's id parameter: id=42 gives 连衣裙_42, while a page
// without one leaves the title alone, as 碗 and 杯 show. The taken column lists names already in the
// target folder.
void TestItemCollection::planItemFolder_data()
{
    QTest::addColumn<ItemListing>("listing");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("rows");

    ItemListing full;
    full.title = QStringLiteral("连衣裙");
    full.mainPictures = QStringList{QStringLiteral("https://a/m1.jpg"), QStringLiteral("https://a/m2.jpg")};
    // The slash in this name would open a further folder if it were used as it is, so the expected
    // file name has an underscore in its place: 黑色_加绒.
    full.colours = {{QStringLiteral("黑色/加绒"), QStringLiteral("https://a/c1.jpg")},
                    {QStringLiteral("白色"), QStringLiteral("https://a/c2.jpg")}};
    full.descriptionPictures = QStringList{QStringLiteral("https://a/d1.jpg")};
    // The query belongs to the address to fetch and must not reach the file name. A video is
    // planned with its ending, 01.mp4, whereas pictures are planned without one because their type
    // is known only once their bytes have come.
    full.videoAddress = QStringLiteral("https://v/x.mp4?a=1");
    QTest::newRow("every part in its folder, in page order, colours by name")
        << full << QStringLiteral("https://item.taobao.com/item.htm?id=42") << QStringList{}
        << QStringList{QStringLiteral("连衣裙_42/主图/01 <- https://a/m1.jpg"),
                       QStringLiteral("连衣裙_42/主图/02 <- https://a/m2.jpg"),
                       QStringLiteral("连衣裙_42/颜色图/黑色_加绒 <- https://a/c1.jpg"),
                       QStringLiteral("连衣裙_42/颜色图/白色 <- https://a/c2.jpg"),
                       QStringLiteral("连衣裙_42/详情图/01 <- https://a/d1.jpg"),
                       QStringLiteral("连衣裙_42/视频/01.mp4 <- https://v/x.mp4?a=1")};

    ItemListing mainOnly;
    // Blanks at both ends and the closing dot are taken off before the name is looked up: the
    // title becomes 碗, which is taken, so the folder is 碗 (2). A lookup with the raw title would
    // miss the clash.
    mainOnly.title = QStringLiteral("  碗.  ");
    mainOnly.mainPictures = QStringList{QStringLiteral("https://a/m1.jpg")};
    QTest::newRow("a taken folder name gets (2); a part without files has no file")
        << mainOnly << QStringLiteral("https://shop.example/bowl") << QStringList{QStringLiteral("碗")}
        << QStringList{QStringLiteral("碗 (2)/主图/01 <- https://a/m1.jpg")};

    ItemListing repeated = mainOnly;
    repeated.title = QStringLiteral("杯");
    // Names that differ in case alone would be one file on some file systems, so they count as
    // equal while each keeps its own spelling. The third entry finds both Red and red (2) in use
    // and becomes Red (3). The last two have no usable name and take their place in the whole
    // list, hence 颜色04 and 颜色05.
    repeated.colours = {{QStringLiteral("Red"), QStringLiteral("https://a/1.jpg")},
                        {QStringLiteral("red"), QStringLiteral("https://a/2.jpg")},
                        {QStringLiteral("Red"), QStringLiteral("https://a/3.jpg")},
                        {QString(), QStringLiteral("https://a/4.jpg")},
                        {QStringLiteral("..."), QStringLiteral("https://a/5.jpg")}};
    QTest::newRow("repeated colour names, letter case aside, and colours without a name")
        << repeated << QStringLiteral("https://shop.example/cup") << QStringList{}
        << QStringList{QStringLiteral("杯/主图/01 <- https://a/m1.jpg"),
                       QStringLiteral("杯/颜色图/Red <- https://a/1.jpg"),
                       QStringLiteral("杯/颜色图/red (2) <- https://a/2.jpg"),
                       QStringLiteral("杯/颜色图/Red (3) <- https://a/3.jpg"),
                       QStringLiteral("杯/颜色图/颜色04 <- https://a/4.jpg"),
                       QStringLiteral("杯/颜色图/颜色05 <- https://a/5.jpg")};

    ItemListing untitled = mainOnly;
    // Each forbidden character becomes one underscore and runs are not merged: the quote and the
    // angle bracket after d give d__e. The id is treated in the same way, 9/9 to 9_9, or its slash
    // would split the folder name.
    untitled.title = QStringLiteral("a:b*c?\"d\"<e>|f\\g/h");
    QTest::newRow("a title made safe, the id made safe")
        << untitled << QStringLiteral("https://item.taobao.com/item.htm?id=9/9") << QStringList{}
        << QStringList{QStringLiteral("a_b_c__d__e__f_g_h_9_9/主图/01 <- https://a/m1.jpg")};
}

void TestItemCollection::planItemFolder()
{
    QFETCH(ItemListing, listing);
    QFETCH(QString, page);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, rows);
    // The target is a bare path that the test does not create. What is already there is told to
    // the planner through the function from TakenOf, so the rows can describe clashes without
    // preparing a disk.
    const QString target = QStringLiteral("/target");
    const ItemFolderPlan plan = PlanItemFolder(target, listing, page, TakenOf(taken));
    QCOMPARE(PlanRows(plan, target), rows);
}

// The width of the numbers is chosen for each part by itself: 120 description pictures need three
// digits, while the single main picture beside them keeps the usual two. Equal width within a part
// keeps the files in page order when sorted by name.
void TestItemCollection::manyPicturesTakeMoreDigits()
{
    ItemListing listing;
    listing.title = QStringLiteral("长详情");
    listing.mainPictures = Pictures(QStringLiteral("https://a/m"), 1);
    listing.descriptionPictures = Pictures(QStringLiteral("https://a/d"), 120);
    const ItemFolderPlan plan = PlanItemFolder(QStringLiteral("/t"), listing, {}, TakenOf({}));
    // One main picture and 120 description pictures make 121 files, main first. Index 0 is
    // therefore the main picture, index 1 the first of the description and index 120 its last.
    QCOMPARE(plan.files.size(), 121);
    QCOMPARE(QFileInfo(plan.files[0].path).fileName(), QStringLiteral("01"));
    QCOMPARE(QFileInfo(plan.files[1].path).fileName(), QStringLiteral("001"));
    QCOMPARE(QFileInfo(plan.files[120].path).fileName(), QStringLiteral("120"));
}

void TestItemCollection::writesByRealTypeWithoutHalfFiles()
{
    ItemSite& site = *site_;
    // Pictures whose path contains this text break off before their end. The third main picture
    // below is one of them, and what had arrived of it must not remain as a file.
    site.cutPicturesWith("cut");
    QTemporaryDir target;
    ItemListing listing;
    listing.title = QStringLiteral("杯");
    // The addresses' endings say nothing of the pictures' types: the bytes do.
    listing.mainPictures = QStringList{site.url(QStringLiteral("/img.alicdn.com/a/one.png")),
                                       site.url(QStringLiteral("/img.alicdn.com/a/two.jpg")),
                                       site.url(QStringLiteral("/img.alicdn.com/a/cut.jpg"))};
    listing.colours = {{QStringLiteral("红"), site.url(QStringLiteral("/img.alicdn.com/a/red.png"))}};
    listing.videoAddress = site.url(QStringLiteral("/cloud.video.taobao.com/v.mp4"));
    const QString page = site.url(QStringLiteral("/item.taobao.com/item.htm?id=7"));
    const ItemFolderPlan plan = PlanItemFolder(target.path(), listing, page, TakenOf({}));
    int lastDone = 0;
    const WrittenItem written =
        WriteItemFolder(*network_, plan, page, [&](int done, int total) {
            // The total is three main pictures, one colour and the video. This check returns from
            // the callback alone when it fails; the test is still marked as failed, but the
            // writing goes on.
            QCOMPARE(total, 5);
            lastDone = done;
        });

    // The list is in sorted order, 主图, 视频, 颜色图, and not in the order of the plan. Number 03 is
    // missing because the broken picture was to have it, and the remaining files keep their own
    // numbers.
    QCOMPARE(FilesUnder(target.path()),
             (QStringList{QStringLiteral("杯_7/主图/01.png"), QStringLiteral("杯_7/主图/02.jpg"),
                          QStringLiteral("杯_7/视频/01.mp4"), QStringLiteral("杯_7/颜色图/红.png")}));
    // The broken picture counts as done too. Progress that counted successes alone would stop at 4
    // of 5.
    QCOMPARE(lastDone, 5);
    // The first number is how many the listing had, the second how many were saved.
    QCOMPARE(CountOf(written.counts, ItemPart::Main), (PartCount{3, 2}));
    QCOMPARE(CountOf(written.counts, ItemPart::Colour), (PartCount{1, 1}));
    QCOMPARE(CountOf(written.counts, ItemPart::Video), (PartCount{1, 1}));
    // Only pictures are counted by type: one jpg and two png make three, although four files were
    // saved with the video.
    QCOMPARE(written.types, (QMap<QString, int>{{QStringLiteral("jpg"), 1}, {QStringLiteral("png"), 2}}));
    QCOMPARE(written.failures.size(), 1);
    QVERIFY2(written.failures.front().contains(QStringLiteral("主图")) && written.failures.front().contains(u"cut.jpg"),
             qPrintable(written.failures.front()));
    // The listing was built by hand and the item page itself is not fetched here, so no request
    // has to be left out of this check, unlike in collectItem.
    for (const ItemSite::Request& request : site.requests())
        QCOMPARE(QString::fromStdString(request.referer), page);
}

void TestItemCollection::emptyPartsLeaveNoFolder()
{
    ItemSite& site = *site_;
    // Matches both addresses below, gone1 and gone2, so the first writing has nothing to save in
    // either part.
    site.failPicturesWith("gone");
    QTemporaryDir target;
    ItemListing listing;
    listing.title = QStringLiteral("壶");
    listing.mainPictures = QStringList{site.url(QStringLiteral("/img.alicdn.com/gone1.jpg"))};
    listing.colours = {{QStringLiteral("蓝"), site.url(QStringLiteral("/img.alicdn.com/gone2.jpg"))}};
    const ItemFolderPlan plan = PlanItemFolder(target.path(), listing, {}, TakenOf({}));
    const WrittenItem written = WriteItemFolder(*network_, plan, {});
    QCOMPARE(written.failures.size(), 2);
    // Neither the part folders nor the item's folder may exist after a writing that saved nothing.
    QCOMPARE(FoldersUnder(target.path()), QStringList{});

    // The colour still fails while the main picture now arrives. A part's folder appears with its
    // first saved file, so 主图 is there and 颜色图 is not.
    listing.mainPictures = QStringList{site.url(QStringLiteral("/img.alicdn.com/here.jpg"))};
    const WrittenItem second =
        WriteItemFolder(*network_, PlanItemFolder(target.path(), listing, {}, TakenOf({})), {});
    QCOMPARE(second.failures.size(), 1);
    QCOMPARE(FoldersUnder(target.path()), (QStringList{QStringLiteral("壶"), QStringLiteral("壶/主图")}));
}

// Each row names a fixture, the title read from it and the complete set of files expected. The
// files may be listed in any order, because collectItem sorts them before comparing.
void TestItemCollection::collectItem_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("files");

    // The prefix is the folder name, title and item number joined by an underscore, with the slash
    // that separates it from the part.
    const QString hoodie = QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101/");
    QTest::newRow("Taobao 2019: strip, named colours, description by its address")
        << QStringLiteral("taobao2019") << QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套")
        << QStringList{hoodie + QStringLiteral("主图/01.jpg"), hoodie + QStringLiteral("主图/02.jpg"), hoodie + QStringLiteral("主图/03.jpg"), hoodie + QStringLiteral("主图/04.png"),
                       hoodie + QStringLiteral("详情图/01.jpg"), hoodie + QStringLiteral("详情图/02.jpg"), hoodie + QStringLiteral("详情图/03.png"),
                       hoodie + QStringLiteral("详情图/04.jpg"), hoodie + QStringLiteral("颜色图/杏色.jpg"), hoodie + QStringLiteral("颜色图/白色.jpg"),
                       hoodie + QStringLiteral("颜色图/黑色_加绒.jpg")};
    const QString chair = QStringLiteral("北欧简约实木餐椅家用靠背椅_570987654321/");
    QTest::newRow("Tmall 2018: a colour through its value id, the https description, the video")
        << QStringLiteral("tmall2018") << QStringLiteral("北欧简约实木餐椅家用靠背椅")
        << QStringList{chair + QStringLiteral("主图/01.jpg"), chair + QStringLiteral("主图/02.jpg"), chair + QStringLiteral("主图/03.jpg"),
                       chair + QStringLiteral("视频/01.mp4"), chair + QStringLiteral("详情图/01.jpg"), chair + QStringLiteral("详情图/02.jpg"),
                       chair + QStringLiteral("详情图/03.jpg"), chair + QStringLiteral("颜色图/原木色.jpg"), chair + QStringLiteral("颜色图/白色_原木腿.jpg"),
                       chair + QStringLiteral("颜色图/胡桃色.png"), chair + QStringLiteral("颜色图/黑色.jpg")};
    const QString bag = QStringLiteral("2020新款真皮小方包女斜挎包_620123456789/");
    QTest::newRow("Tmall 2020: everything from propertyPics and skuList")
        << QStringLiteral("tmall2020") << QStringLiteral("2020新款真皮小方包女斜挎包")
        << QStringList{bag + QStringLiteral("主图/01.jpg"), bag + QStringLiteral("主图/02.jpg"), bag + QStringLiteral("详情图/01.jpg"), bag + QStringLiteral("详情图/02.png"),
                       bag + QStringLiteral("颜色图/曜石黑.png"), bag + QStringLiteral("颜色图/象牙白.jpg")};
    const QString lamp = QStringLiteral("复古黄铜台灯卧室床头灯_571122334455/");
    QTest::newRow("Tmall 2018: the gallery's lib-video, its second encoding in #item-flash once")
        << QStringLiteral("galleryVideo") << QStringLiteral("复古黄铜台灯卧室床头灯")
        << QStringList{lamp + QStringLiteral("主图/01.jpg"), lamp + QStringLiteral("主图/02.jpg"), lamp + QStringLiteral("主图/03.jpg"),
                       lamp + QStringLiteral("视频/01.mp4"), lamp + QStringLiteral("详情图/01.jpg"), lamp + QStringLiteral("详情图/02.png"),
                       lamp + QStringLiteral("颜色图/黄铜色.jpg")};
    const QString kettle = QStringLiteral("304不锈钢电热水壶家用大容量自动断电烧水壶_712345678901/");
    // Two rows share this list on purpose: the offer as sent by its server and the offer as
    // rendered hold their data in different places, yet must end in the same folder.
    const QStringList kettleFiles{
        kettle + QStringLiteral("主图/01.jpg"), kettle + QStringLiteral("主图/02.jpg"), kettle + QStringLiteral("主图/03.png"),
        kettle + QStringLiteral("主图/04.jpg"), kettle + QStringLiteral("视频/01.mp4"), kettle + QStringLiteral("详情图/01.jpg"),
        kettle + QStringLiteral("详情图/02.png"), kettle + QStringLiteral("详情图/03.jpg"),
        kettle + QStringLiteral("颜色图/亮黑.jpg"), kettle + QStringLiteral("颜色图/薄荷绿_限定.jpg"),
        kettle + QStringLiteral("颜色图/象牙白.png")};
    QTest::newRow("1688 offer as its server sends it: window.context data, the description in GBK")
        << QStringLiteral("offer") << QStringLiteral("304不锈钢电热水壶家用大容量自动断电烧水壶") << kettleFiles;
    QTest::newRow("1688 offer as rendered: the same folder, the description in UTF-8")
        << QStringLiteral("offerRendered") << QStringLiteral("304不锈钢电热水壶家用大容量自动断电烧水壶") << kettleFiles;
    const QString dress = QStringLiteral("2024新款法式碎花连衣裙女夏_765432109876/");
    QTest::newRow("today's shell: the packed data, no browser needed")
        << QStringLiteral("shell") << QStringLiteral("2024新款法式碎花连衣裙女夏")
        << QStringList{dress + QStringLiteral("主图/01.jpg"), dress + QStringLiteral("主图/02.jpg"), dress + QStringLiteral("主图/03.png"), dress + QStringLiteral("主图/04.jpg"),
                       dress + QStringLiteral("视频/01.mp4"), dress + QStringLiteral("详情图/01.jpg"), dress + QStringLiteral("详情图/02.png"),
                       dress + QStringLiteral("颜色图/白色_米色.png"), dress + QStringLiteral("颜色图/蓝色碎花.jpg"), dress + QStringLiteral("颜色图/黄色碎花.jpg")};
}

void TestItemCollection::collectItem()
{
    QFETCH(QString, which);
    QFETCH(QString, title);
    QFETCH(QStringList, files);
    files.sort();
    ItemSite& site = *site_;
    // Both switches follow the row's name, so "offer" gets the server's form and "offerRendered"
    // the rendered form with its UTF-8 description. The address is the same in both cases; what
    // the site answers is different.
    site.serveOfferRendered(which == u"offerRendered");
    site.serveOfferDescriptionUtf8(which == u"offerRendered");
    // Both offer rows match the prefix test and share one address. A name not listed here falls
    // through to the shell fixture, so a new row needs a branch of its own.
    const QString address = which == u"taobao2019" ? site.taobao2019()
        : which == u"tmall2018"                    ? site.tmall2018()
        : which == u"tmall2020"                    ? site.tmall2020()
        : which == u"galleryVideo"                 ? site.galleryVideo()
        : which.startsWith(u"offer")               ? site.offer1688()
                                                   : site.shell();
    QTemporaryDir target;
    // Counts the calls for a rendered page. The fallback gives back an empty page, so a collector
    // that needed it would raise the count and come back without its pictures.
    int rendered = 0;
    ItemCollectorServices services{network_.get(), RenderAtOnce([&rendered](const QString&) {
                                       ++rendered;
                                       return QString();
                                   })};
    // Keeps a copy of the item as it was when its listing was known, before its files were
    // finished. Its listed counts are compared with the final ones further down.
    CollectedItem listed;
    const CollectedItem item =
        CollectItem(services, address, target.path(), {[&listed](const CollectedItem& i) { listed = i; }, {}});

    QVERIFY2(item.complete(), qPrintable(item.failure + item.problems.join(u'\n')));
    QCOMPARE(item.title, title);
    QCOMPARE(rendered, 0);
    QVERIFY(!item.rendered);
    QCOMPARE(FilesUnder(target.path()), files);
    // The files are sorted and lie in one item folder, so the text before the first slash of any
    // of them is that folder's name.
    QCOMPARE(item.folder, target.filePath(files.front().section(u'/', 0, 0)));
    int saved = 0;
    for (int part = 0; part < kItemPartCount; ++part) {
        // Saved must equal listed part by part, and the sum must equal the number of files
        // expected. For the first row that is 4 main, 4 description and 3 colour pictures, 11 in
        // all.
        QCOMPARE(item.counts[std::size_t(part)].saved, item.counts[std::size_t(part)].listed);
        QCOMPARE(listed.counts[std::size_t(part)].listed, item.counts[std::size_t(part)].listed);
        saved += item.counts[std::size_t(part)].saved;
    }
    QCOMPARE(saved, files.size());
    // The description and every file go with the item page as Referer.
    for (const ItemSite::Request& request : site.requests()) {
        // The request for the item page is left out, since there is no earlier page for it to
        // name. Its path is known by one of these two pieces, one for each form of item address.
        if (request.path.find("/item.htm") == std::string::npos && request.path.find("/offer/") == std::string::npos)
            QCOMPARE(QString::fromStdString(request.referer), address);
    }
    // The video is the MP4 answer itself: its first box is "ftyp".
    for (const QString& file : std::as_const(files)) {
        if (file.endsWith(u".mp4")) {
            QFile video(target.filePath(file));
            QVERIFY(video.open(QIODevice::ReadOnly));
            // A box begins with four bytes of length followed by four of type, so the type is what
            // remains of the first eight bytes after the first four are dropped.
            QCOMPARE(video.read(8).mid(4), QByteArray("ftyp"));
        }
    }
}

void TestItemCollection::repeatedPictures_data()
{
    // The three lists run side by side: entry i holds the part of picture i, the digest of its
    // bytes and whether it is expected to be dropped. They must be equally long.
    QTest::addColumn<QList<ItemPart>>("parts");
    QTest::addColumn<QList<QByteArray>>("digests");
    QTest::addColumn<QList<bool>>("repeated");

    using P = ItemPart;
    QTest::newRow("the second of equal bytes in a part")
        << QList<P>{P::Main, P::Main, P::Main} << QList<QByteArray>{"a", "b", "a"} << QList<bool>{false, false, true};
    QTest::newRow("equal bytes in two parts stay in both")
        << QList<P>{P::Main, P::Colour, P::Description} << QList<QByteArray>{"a", "a", "a"}
        << QList<bool>{false, false, false};
    // An empty digest marks a picture that was not saved. The first two entries are equal as
    // strings, but treating them as repeats would hide a failed download.
    QTest::newRow("pictures not saved repeat nothing")
        << QList<P>{P::Main, P::Main, P::Main} << QList<QByteArray>{"", "", "a"} << QList<bool>{false, false, false};
    // Each picture is compared with those before it in its part and not just with its neighbour:
    // the last x follows a y and is still a repeat.
    QTest::newRow("every repeat after the first")
        << QList<P>{P::Description, P::Description, P::Description, P::Description}
        << QList<QByteArray>{"x", "x", "y", "x"} << QList<bool>{false, true, false, true};
}

void TestItemCollection::repeatedPictures()
{
    QFETCH(QList<ItemPart>, parts);
    QFETCH(QList<QByteArray>, digests);
    QFETCH(QList<bool>, repeated);
    QCOMPARE(RepeatedPictures(parts, digests), repeated);
}

// A rendered page shows its first main picture large from another shard (gw.alicdn.com/…/i4/
// beside the strip's img.alicdn.com/…/i1/, the same file): 主图 had six files for five pictures.
// The description repeats a picture the same way; a main picture that is a colour's too stays in
// both. The page's <meta name="referrer" content="origin"> holds for every request of the item.
void TestItemCollection::picturesOfTheSameBytesSavedOnce()
{
    ItemSite& site = *site_;
    QTemporaryDir target;
    // The empty second member gives the collector no way to render a page, so the markup sent by
    // the server has to be enough.
    const CollectedItem item = CollectItem({network_.get(), {}}, site.shards(), target.path());
    QVERIFY2(item.complete(), qPrintable(item.failure + item.problems.join(u'\n')));
    const QString cabinet = QStringLiteral("实木收纳边柜客厅靠墙储物柜_771234567890/");
    QStringList files{cabinet + QStringLiteral("主图/01.jpg"), cabinet + QStringLiteral("主图/02.jpg"),
                      cabinet + QStringLiteral("主图/03.png"), cabinet + QStringLiteral("主图/04.jpg"),
                      cabinet + QStringLiteral("主图/05.jpg"), cabinet + QStringLiteral("详情图/01.jpg"),
                      cabinet + QStringLiteral("详情图/02.jpg"), cabinet + QStringLiteral("颜色图/原木色.jpg"),
                      cabinet + QStringLiteral("颜色图/奶白色.jpg")};
    files.sort();
    QCOMPARE(FilesUnder(target.path()), files);
    // The repeated picture is gone from the listed count as well as from the saved one. Were it
    // still listed, five files of six would make the item look incomplete.
    QCOMPARE(CountOf(item.counts, ItemPart::Main), (PartCount{5, 5}));
    QCOMPARE(CountOf(item.counts, ItemPart::Colour), (PartCount{2, 2}));
    QCOMPARE(CountOf(item.counts, ItemPart::Description), (PartCount{2, 2}));
    // The numbers follow the page's order: each file holds its own picture.
    const auto bytes = [&](const QString& file) {
        // A file that cannot be opened gives empty bytes, on which the endsWith checks below fail,
        // so a missing file cannot pass for the right picture.
        QFile f(target.filePath(cabinet + file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The fixture's pictures end with their own file name, which tells them apart by content.
    // After the repeat is dropped the numbers must close up without shifting a picture to
    // another's place.
    QVERIFY(bytes(QStringLiteral("主图/01.jpg")).endsWith("O1CN01cabA_!!2208888777.jpg"));
    QVERIFY(bytes(QStringLiteral("主图/02.jpg")).endsWith("O1CN01cabB_!!2208888777.jpg"));
    QVERIFY(bytes(QStringLiteral("主图/05.jpg")).endsWith("O1CN01cabE_!!2208888777.jpg"));
    QVERIFY(bytes(QStringLiteral("详情图/02.jpg")).endsWith("O1CN01cabDesc2_!!2208888777.jpg"));
    QCOMPARE(bytes(QStringLiteral("颜色图/原木色.jpg")), bytes(QStringLiteral("主图/02.jpg")));
    // An origin is scheme, host and port with a single slash as path, so the item's own path and
    // number must be absent from the Referer of the pictures and the description.
    const QString origin = site.url(QStringLiteral("/"));
    for (const ItemSite::Request& request : site.requests()) {
        if (request.path.find("/item.htm") == std::string::npos)
            QCOMPARE(QString::fromStdString(request.referer), origin);
    }
}

void TestItemCollection::videoHeaderAndLimitTexts_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("mp4");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("text");

    // The length is given because the text begins with zero bytes, at which a plain C string would
    // end. The literal is split after \x20 because the f that follows is itself a hexadecimal
    // digit and would be taken into the escape.
    QTest::newRow("an MP4's file type box; a limit in whole gigabytes")
        << QByteArray("\0\0\0\x20" "ftypisom", 12) << true << (qint64(1) << 30) << QStringLiteral("1 GB");
    QTest::newRow("a login page; whole megabytes")
        << QByteArray("<html><head>") << false << (qint64(64) << 20) << QStringLiteral("64 MB");
    // Seven bytes, one fewer than the eight that a length and a type take up. The check must
    // answer no without reading past the end.
    QTest::newRow("too short to hold a box; kilobytes")
        << QByteArray("\0\0\0\x08" "ftp") << false << (qint64(512) << 10) << QStringLiteral("512 KB");
    // 1000 is not a whole number of kilobytes, so the limit is told in bytes. The rows above
    // divide evenly and take the largest unit that fits.
    QTest::newRow("an empty answer; bytes") << QByteArray() << false << qint64(1000) << QStringLiteral("1000 字节");
}

void TestItemCollection::videoHeaderAndLimitTexts()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, mp4);
    QFETCH(qint64, limit);
    QFETCH(QString, text);
    // Two unrelated functions share each row to save a second table; the start of the file and the
    // limit beside it have nothing to do with each other.
    QCOMPARE(IsMp4Start(start), mp4);
    QCOMPARE(SizeLimitText(limit), text);
}

void TestItemCollection::videoThatIsNoMp4OrTooLarge_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("videoLimit");  // 0: the default
    QTest::addColumn<QString>("why");        // empty: saved

    QTest::newRow("a video larger than the picture limit is saved")
        << "/cloud.video.taobao.com/v.mp4" << qint64(0) << QString();
    QTest::newRow("a video past its own limit names the limit")
        << "/cloud.video.taobao.com/v.mp4" << qint64(1000) << QStringLiteral("过大（超过 1000 字节）");
    QTest::newRow("a login page answered for the video is no video")
        << "/cloud.video.taobao.com/login.mp4" << qint64(0) << QStringLiteral("不是 MP4 视频");
}

void TestItemCollection::videoThatIsNoMp4OrTooLarge()
{
    QFETCH(QString, path);
    QFETCH(qint64, videoLimit);
    QFETCH(QString, why);
    ItemSite& site = *site_;
    QTemporaryDir target;
    // The fixture video is 4 KB: pictures may have less here, the video keeps its own limit.
    network_->setBodyLimit(BodyKind::Picture, 1024);
    // A limit of 0 in the row leaves the network's default for videos in place. The first row then
    // passes only if the video is not measured by the picture limit set above, which it exceeds.
    if (videoLimit > 0)
        network_->setBodyLimit(BodyKind::Video, videoLimit);
    ItemListing listing;
    listing.title = QStringLiteral("灯");
    listing.videoAddress = site.url(path);
    const WrittenItem written = WriteItemFolder(*network_, PlanItemFolder(target.path(), listing, {}, TakenOf({})), {});
    if (why.isEmpty()) {
        QCOMPARE(written.failures, QStringList());
        QCOMPARE(FilesUnder(target.path()), QStringList{QStringLiteral("灯/视频/01.mp4")});
    } else {
        // The message has the part, the address and the reason. Giving both values to one arg()
        // call fills the marks in a single pass, so a percent sign in the address is not taken for
        // a mark.
        QCOMPARE(written.failures, QStringList{QStringLiteral("视频 %1：%2").arg(listing.videoAddress, why)});
        QCOMPARE(FilesUnder(target.path()), QStringList());
        // A refused video still counts as listed, which is what makes the item incomplete and not
        // an item without a video.
        QCOMPARE(CountOf(written.counts, ItemPart::Video), (PartCount{1, 0}));
    }
}

void TestItemCollection::failingPicturesAreReported()
{
    ItemSite& site = *site_;
    // One of these matches a colour picture and the other a description picture, so two different
    // parts each lose one file.
    site.failPicturesWith("O1CN01hoodWht");
    site.failPicturesWith("O1CN01hoodD2");
    QTemporaryDir target;
    const CollectedItem item = CollectItem({network_.get(), {}}, site.taobao2019(), target.path());
    // A failure is kept for an item that could not be collected as a whole. Single files that did
    // not arrive go into problems, and complete() has to take both into account.
    QVERIFY(item.failure.isEmpty());
    QVERIFY(!item.complete());
    QCOMPARE(item.problems.size(), 2);
    QCOMPARE(CountOf(item.counts, ItemPart::Colour), (PartCount{3, 2}));
    QCOMPARE(CountOf(item.counts, ItemPart::Description), (PartCount{4, 3}));
    // The state has room for one problem and names the first, here the colour. The line writes
    // saved before listed, 2/3, the reverse of the order in PartCount.
    QVERIFY(CollectedItemState(item).startsWith(QStringLiteral("失败: 颜色图 ")));
    QVERIFY(CollectedItemLine(item).contains(QStringLiteral("颜色图 2/3")));
}

// On a disk that fills up, each file that could not be written is named with the system's words
// for why, beside its address.
void TestItemCollection::fullDiskNamesFileAndError()
{
    SmallDisk disk("16k");
    // Mounting needs rights that an ordinary run lacks. Skipping keeps such a run from failing
    // while its report still shows that this case was not checked.
    if (!disk.isMounted())
        QSKIP("no small file system can be mounted here (not root)");
    ItemSite& site = *site_;
    const CollectedItem item = CollectItem({network_.get(), {}}, site.taobao2019(), disk.path());
    QVERIFY(!item.complete());
    QVERIFY(!item.problems.isEmpty());
    const QString folder = disk.filePath(QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101"));
    for (const QString& problem : item.problems) {
        // The part and the address come before this phrase, so it has to be found at a place
        // greater than 0; at 0 the message would not say which picture was meant.
        const qsizetype at = problem.indexOf(QStringLiteral("：无法写入 "));
        QVERIFY2(at > 0, qPrintable(problem));
        // The phrase is six characters long, counting the colon in front and the blank behind, so
        // the text from there on begins with the path of the unwritten file.
        const QString unwritten = problem.sliced(at + 6);
        QVERIFY2(unwritten.startsWith(folder + u'/'), qPrintable(problem));
        // The message ends in the system's own text for a full disk, taken from the error number,
        // so the check holds in whatever language the system reports it.
        QVERIFY2(unwritten.endsWith(u'：' + qt_error_string(ENOSPC)), qPrintable(problem));
    }
}

// 重新采集: the item collected again on purpose goes into a folder of its own beside the first.
void TestItemCollection::collectingAgainTakesANewFolder()
{
    ItemSite& site = *site_;
    QTemporaryDir target;
    const CollectedItem first = CollectItem({network_.get(), {}}, site.tmall2020(), target.path());
    // The first collecting has left a complete folder for this item. Ignore asks for the item to
    // be collected regardless, so present must stay false and the new folder takes the next free
    // name, with (2).
    const QList<CollectedItem> again =
        CollectItems({network_.get(), {}}, {site.tmall2020()}, target.path(), {}, {}, ExistingItems::Ignore);
    QCOMPARE(again.size(), 1);
    const CollectedItem& second = again.front();
    QVERIFY(first.complete() && second.complete() && !second.present);
    QCOMPARE(QFileInfo(second.folder).fileName(), QStringLiteral("2020新款真皮小方包女斜挎包_620123456789 (2)"));
    QCOMPARE(FilesUnder(first.folder), FilesUnder(second.folder));
}

void TestItemCollection::batchRunsItemsAtOnceAndEndsThemInOrder()
{
    ItemSite& site = *site_;
    QTemporaryDir target;
    // A picture of the first item is held back until one of the third item is asked for: the
    // batch must not wait for one item's last picture before it begins the next items' pictures.
    // The first item's page comes after the fourth's, which is the same page.
    std::atomic<bool> laterPictureAsked = false;
    // The hook below runs on the server's threads while the test's own thread is busy in
    // CollectItems, so the values that they share are atomic.
    std::atomic<bool> heldUntilAsked = false;
    std::atomic<int> firstPages = 0;
    std::atomic<int> firstPictures = 0;
    // Requests for pictures are told apart by a piece of the file name: "hood" belongs to the
    // third address of the batch, "bag" to the first and also to the fourth, which is the same
    // page.
    site.onRequest = [&](const std::string& path, const std::string& id) {
        if (path.find("O1CN01hood") != std::string::npos)
            laterPictureAsked = true;
        // The counter moves only when the id matches, because && stops before it otherwise. The
        // first request for the page is therefore delayed and the second, for the fourth item,
        // overtakes it.
        if (id == "620123456789" && firstPages++ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (path.find("O1CN01bag") != std::string::npos && firstPictures++ == 0) {
            // The wait is bounded at 1000 rounds of 10 ms, about ten seconds. A batch that does
            // not move on to later items then fails the check of heldUntilAsked instead of
            // blocking the server for good.
            for (int wait = 0; !laterPictureAsked && wait < 1000; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            heldUntilAsked = bool(laterPictureAsked);
        }
    };
    // The rendered page comes a while later, as the browser fallback's does, while the other
    // items' transfers go on.
    const QString rendered = QString::fromUtf8(site.fixture(QStringLiteral("rendered_item.html")));
    const QString scripted = site.scripted();
    const RenderItemPage render = [&rendered, &scripted](const QString& address, QObject* context,
                                                         std::function<void(const QString&)> done) {
        // The markup is chosen now and moved into the timer's function by value, because the
        // address is a reference that may be gone 200 ms later. With the context as receiver,
        // nothing is called once that object has been destroyed.
        QTimer::singleShot(200, context, [done, markup = address == scripted ? rendered : QString()] { done(markup); });
    };
    const QStringList addresses{site.tmall2020(), site.scripted(), site.taobao2019(), site.tmall2020(), site.login()};
    QList<int> started, listed, finished;
    ItemBatchObserver observer;
    observer.started = [&started](int index) { started.append(index); };
    observer.listed = [&listed](int index, const CollectedItem&) { listed.append(index); };
    observer.finished = [&finished](int index, const CollectedItem&) { finished.append(index); };
    const QList<CollectedItem> items = CollectItems({network_.get(), render}, addresses, target.path(), observer);

    QVERIFY(heldUntilAsked);
    QCOMPARE(started, (QList<int>{0, 1, 2, 3, 4}));
    // The login page, index 4, yields no pictures and so has no listing to report. It is still
    // started and finished like the others.
    QCOMPARE(listed, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(finished, (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(items.size(), 5);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(items[i].address, addresses[i]);
        QVERIFY2(items[i].complete(), qPrintable(CollectedItemLine(items[i])));
    }
    // Only the second address gets markup from the render function. For the login page it gives an
    // empty text, so that item ends with the failure checked next.
    QVERIFY(items[1].rendered);
    QCOMPARE(items[4].failure, QStringLiteral("页面中没有找到主图（可能需要登录或验证）"));
    // The first item gets its folder's name first, though its page came last.
    QCOMPARE(QFileInfo(items[0].folder).fileName(), QStringLiteral("2020新款真皮小方包女斜挎包_620123456789"));
    QCOMPARE(QFileInfo(items[3].folder).fileName(), QStringLiteral("2020新款真皮小方包女斜挎包_620123456789 (2)"));
    QCOMPARE(FilesUnder(items[0].folder), FilesUnder(items[3].folder));

}

// Before, an item page that answered 404 went to the browser fallback, and a row waited for the
// rows before it to end before it told that its files were whole.
void TestItemCollection::batchTellsEachItemWhenWhole()
{
    ItemSite& site = *site_;
    TestServer gone;  // answers 404 to every path
    QTemporaryDir target;
    // The first picture of the first item is slow.
    std::atomic<int> bagPictures = 0;
    // The first bag picture is held for three seconds, long enough for both later items to end
    // first. Later requests for bag pictures are answered at once.
    site.onRequest = [&bagPictures](const std::string& path, const std::string&) {
        if (path.find("O1CN01bag") != std::string::npos && bagPictures++ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    };
    QStringList rendered;
    const RenderItemPage render = [&rendered](const QString& address, QObject* context,
                                              std::function<void(const QString&)> done) {
        // Records that a rendering was asked for at all. The list must stay empty: a 404 is an
        // answer that a browser could not improve on, and the other two pages are read from their
        // plain markup.
        rendered.append(address);
        QTimer::singleShot(0, context, [done] { done(QString()); });
    };
    const QStringList addresses{site.tmall2020(), gone.url(QStringLiteral("/item.htm?id=1")), site.taobao2019()};
    QList<int> whole, finished;
    ItemBatchObserver observer;
    observer.whole = [&whole](int index, const CollectedItem&) { whole.append(index); };
    observer.finished = [&finished](int index, const CollectedItem&) { finished.append(index); };
    const QList<CollectedItem> items = CollectItems({network_.get(), render}, addresses, target.path(), observer);
    // The hook refers to a counter on this function's stack, so it is taken off the site, which
    // lives until cleanup(), before that counter goes.
    site.onRequest = {};

    // whole is told as soon as an item's files are settled: the 404 first, then the third item,
    // and the delayed first one last. finished keeps to the order of the addresses, so 1 and 2
    // wait there for 0.
    QCOMPARE(whole, (QList<int>{1, 2, 0}));
    QCOMPARE(finished, (QList<int>{0, 1, 2}));
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[1].failure, QStringLiteral("页面未能打开（404）"));
    QCOMPARE(CollectedItemState(items[1]), QStringLiteral("失败: 页面未能打开（404）"));
    QVERIFY(rendered.isEmpty());
    QVERIFY2(items[0].complete() && items[2].complete(), qPrintable(CollectedItemLine(items[0]) + CollectedItemLine(items[2])));
}

// A symbolic link to nothing under an item's folder name failed the item ("无法创建文件夹"): the
// name counts as taken, and the link stays as it was. The batch kept every item's pictures in the
// run's store until the run ended; each item's go when it ends.
void TestItemCollection::batchPassesLinksAndLetsStoredPicturesGo()
{
    ItemSite& site = *site_;
    QTemporaryDir target;
    QTemporaryDir store;
    QVERIFY(target.isValid() && store.isValid());
    const QString bag = QStringLiteral("2020新款真皮小方包女斜挎包_620123456789");
    // The link points to a name that does not exist. A plain test for existence follows the link
    // and answers that nothing is there, so the name has to be recognised as taken by looking at
    // the link itself.
    QVERIFY(QFile::link(target.filePath(QStringLiteral("gone")), target.filePath(bag)));
    // A network with a store of its own, so the folder's contents at the end come from this batch
    // alone and not from the shared cache.
    Network network(store.path());
    const QList<CollectedItem> items = CollectItems({&network, {}}, {site.tmall2020(), site.taobao2019()}, target.path());

    QCOMPARE(items.size(), 2);
    for (const CollectedItem& item : items)
        QVERIFY2(item.complete(), qPrintable(CollectedItemLine(item)));
    QCOMPARE(QFileInfo(items[0].folder).fileName(), bag + QStringLiteral(" (2)"));
    QVERIFY(QFileInfo(target.filePath(bag)).isSymLink());
    QVERIFY(!FilesUnder(items[0].folder).isEmpty());
    // The network is still alive at this point, so an empty store shows that the pictures were
    // released when their items ended and not by the network's destruction. Hidden entries are
    // included in the look.
    QCOMPARE(QDir(store.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestItemCollection::fallbackReadsTheRenderedPage()
{
    ItemSite& site = *site_;
    QTemporaryDir target;
    QStringList asked;
    const QString rendered = QString::fromUtf8(site.fixture(QStringLiteral("rendered_item.html")));
    const CollectedItem item = CollectItem({network_.get(), RenderAtOnce([&](const QString& address) {
                                                asked.append(address);
                                                return rendered;
                                            })},
                                           site.scripted(), target.path());
    QVERIFY2(item.complete(), qPrintable(item.failure + item.problems.join(u'\n')));
    // One rendering for the one item, asked for by the same address that the plain request used.
    QCOMPARE(asked, QStringList{site.scripted()});
    QVERIFY(item.rendered);
    QCOMPARE(item.title, QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙"));
    const QString dress = QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙_765432109876/");
    // The description pictures are the page's own (with no fetch of the description), the
    // recommendations' pictures are not the item's.
    QStringList files{dress + QStringLiteral("主图/01.jpg"), dress + QStringLiteral("主图/02.jpg"), dress + QStringLiteral("主图/03.png"), dress + QStringLiteral("主图/04.jpg"),
                      dress + QStringLiteral("视频/01.mp4"), dress + QStringLiteral("详情图/01.jpg"), dress + QStringLiteral("详情图/02.jpg"),
                      dress + QStringLiteral("详情图/03.png"), dress + QStringLiteral("颜色图/白色_米色.png"), dress + QStringLiteral("颜色图/蓝色碎花.jpg"),
                      dress + QStringLiteral("颜色图/黄色碎花.jpg")};
    files.sort();
    QCOMPARE(FilesUnder(target.path()), files);
    for (const ItemSite::Request& request : site.requests())
        QVERIFY2(request.path.find("desc.alicdn.com") == std::string::npos, request.path.c_str());
}

void TestItemCollection::fallbackThatFindsNothingFails()
{
    ItemSite& site = *site_;
    QTemporaryDir target;
    const QString login = QString::fromUtf8(site.fixture(QStringLiteral("login.html")));
    const CollectedItem withBrowser =
        CollectItem({network_.get(), RenderAtOnce([&](const QString&) { return login; })}, site.login(), target.path());
    QCOMPARE(withBrowser.failure, kReason);
    // A rendering was tried, but it brought the login page once more. rendered is set only when
    // the item was actually read from the browser's page, so it stays false.
    QVERIFY(!withBrowser.rendered);
    const CollectedItem without = CollectItem({network_.get(), {}}, site.login(), target.path());
    QCOMPARE(without.failure, kReason);
    const CollectedItem refused =
        CollectItem({network_.get(), {}}, QStringLiteral("http://127.0.0.1:%1/x").arg(RefusingPort()), target.path());
    // No connection was made, so there is no status to put in brackets, as there is for a page
    // answered with 404.
    QCOMPARE(refused.failure, QStringLiteral("页面未能打开"));
    // The three failed attempts share one target folder, so a single look shows that none of them
    // left a folder behind.
    QCOMPARE(FoldersUnder(target.path()), QStringList{});
    QVERIFY(CollectedItemLine(withBrowser).startsWith(QStringLiteral("失败\t")));
}

// An item page whose server nobody vouches for fails for its certificate, not as a page that
// could not be opened for no reason given.
void TestItemCollection::untrustedPageNamesItsCertificate()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl is not installed");
    QTemporaryDir keys;
    QProcess make;
    // The script writes its keys into the temporary folder, and the server below loads the pair
    // named untrusted from there. The script's own folder comes from a macro that is joined to its
    // name as a string literal.
    make.start(QStringLiteral("sh"), {QStringLiteral(DUDEDA_TEST_SUPPORT_DIR "/make_test_ca.sh"), keys.path()});
    QVERIFY(make.waitForFinished(120000));
    QCOMPARE(make.exitCode(), 0);
    httplib::SSLServer server(keys.filePath(QStringLiteral("untrusted.pem")).toLocal8Bit().constData(),
                              keys.filePath(QStringLiteral("untrusted.key")).toLocal8Bit().constData());
    QVERIFY(server.is_valid());
    server.Get("/item.htm", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><title>x</title></html>", "text/html");
    });
    ServerThread running(server);
    QTemporaryDir target;
    const CollectedItem item = CollectItem(
        {network_.get(), {}}, QStringLiteral("https://127.0.0.1:%1/item.htm?id=1").arg(running.port()), target.path());
    network_.reset();  // its connections close, so the server can stop
    // The server was declared first and outlives its thread's stop here. cleanup() resets network_
    // once more afterwards, which does nothing on an empty pointer.
    running.stop();
    QCOMPARE(item.failure, QStringLiteral("证书无效"));
    QCOMPARE(FoldersUnder(target.path()), QStringList{});
}

void TestItemCollection::failedDescriptionNamesWhy_data()
{
    QTest::addColumn<ItemSite::DescriptionFault>("fault");
    QTest::addColumn<QString>("why");
    QTest::newRow("404") << ItemSite::DescriptionFault::NotFound << "404";
    QTest::newRow("too large") << ItemSite::DescriptionFault::TooLarge << "过大";
    QTest::newRow("a redirect to a file address") << ItemSite::DescriptionFault::RedirectToFile << "地址不允许";
}

// A description that could not be read says why, beside its address; the rest of the item is
// saved.
void TestItemCollection::failedDescriptionNamesWhy()
{
    QFETCH(ItemSite::DescriptionFault, fault);
    QFETCH(QString, why);
    ItemSite& site = *site_;
    site.breakDescriptions(fault);
    // Lowered so that an oversized description need not be very large. The limits must still let
    // the item page and its pictures through, because four main pictures are expected to be saved
    // below.
    network_->setBodyLimit(BodyKind::Picture, 100'000);
    network_->setBodyLimit(BodyKind::Page, 100'000);
    QTemporaryDir target;
    const CollectedItem item = CollectItem({network_.get(), {}}, site.taobao2019(), target.path());
    QVERIFY(item.failure.isEmpty());
    QCOMPARE(item.problems.size(), 1);
    const QString prefix = QStringLiteral("详情未能读取（%1）：").arg(why);
    QVERIFY2(item.problems.front().startsWith(prefix), qPrintable(item.problems.front()));
    // What follows the prefix must parse as an address whose path has the item's number, so the
    // message names this item's description. The check before it has already returned if the
    // prefix was missing, so the cut stays within the text.
    QVERIFY2(QUrl(item.problems.front().sliced(prefix.size())).path().contains(u"598765432101"),
             qPrintable(item.problems.front()));
    // A description that could not be read has no known pictures, so nothing is listed for it. The
    // item is incomplete through its problem and not through its counts.
    QCOMPARE(CountOf(item.counts, ItemPart::Description), (PartCount{0, 0}));
    QCOMPARE(CountOf(item.counts, ItemPart::Main).saved, 4);
}

void TestItemCollection::pageBrowserReadsThePaneShowingTheItem()
{
    QWidget holder;
    FakeBrowser pane(&holder);
    pane.document = FakeBrowser::Document{};
    // The pane has the item open with an extra parameter and a different order from the address
    // asked for below. The two must match as the same item, not as equal strings.
    pane.document->address = QStringLiteral("https://item.taobao.com/item.htm?spm=a1&id=765432109876");
    ItemSite& site = *site_;
    pane.document->markup = QString::fromUtf8(site.fixture(QStringLiteral("rendered_item.html")));
    int made = 0;
    // The factory gives no browser and counts its calls. With the item already on show there must
    // be neither a new page nor a navigation, so the user's pane stays where it is.
    ItemPageBrowser browser(&pane, [&made]() -> Browser* { ++made; return nullptr; }, *network_);
    const QString markup = RenderNow(browser, QStringLiteral("https://item.taobao.com/item.htm?id=765432109876"));
    QCOMPARE(markup, pane.document->markup);
    QCOMPARE(made, 0);
    QCOMPARE(pane.navigations, QStringList{});
}

void TestItemCollection::pageBrowserOpensOtherItemsInItsOwnPage()
{
    QWidget holder;
    FakeBrowser pane(&holder);
    FakeBrowser* page = nullptr;
    int made = 0;
    ItemSite& site = *site_;
    const QString rendered = QString::fromUtf8(site.fixture(QStringLiteral("rendered_item.html")));
    const QString address = QStringLiteral("https://item.taobao.com/item.htm?id=765432109876");
    ItemPageBrowser browser(&pane,
                            [&]() -> Browser* {
                                ++made;
                                page = new FakeBrowser(&holder);
                                // The page is the one before for a moment, then a shell, then the item.
                                page->document = FakeBrowser::Document{};
                                // A complete item, but another one: its number is 1. Taking the
                                // first page that has pictures would save the wrong item, so the
                                // address has to be checked before the markup counts.
                                page->document->address = QStringLiteral("https://item.taobao.com/item.htm?id=1");
                                page->document->markup = rendered;
                                // After 100 ms the address is right and the body empty, and after
                                // 300 ms the item is there. The reading has to wait through both
                                // stages; its limit of 5000 ms leaves ample room.
                                QTimer::singleShot(100, page, [page, address] {
                                    page->document->address = address;
                                    page->document->markup = QStringLiteral("<html><body></body></html>");
                                });
                                QTimer::singleShot(300, page, [page, rendered] { page->document->markup = rendered; });
                                return page;
                            },
                            *network_, {5000, 20});
    QCOMPARE(RenderNow(browser, address), rendered);
    QCOMPARE(page->navigations, QStringList{address});
    // The second reading uses the page made by the first, so the factory was called once, but it
    // navigates again and does not trust what the page still shows.
    QCOMPARE(RenderNow(browser, address), rendered);
    QCOMPARE(made, 1);
    QCOMPARE(page->navigations, (QStringList{address, address}));
    QCOMPARE(pane.navigations, QStringList{});
}

void TestItemCollection::pageBrowserGivesUpAfterItsWait()
{
    QWidget holder;
    FakeBrowser page(&holder);
    page.document = FakeBrowser::Document{};
    page.document->markup = QStringLiteral("<title>登录</title>");
    // There is no pane on show here, so the reader has to take its page from the factory. It gives
    // up after 200 ms, looking every 20 ms.
    ItemPageBrowser browser(nullptr, [&page]() -> Browser* { return &page; }, *network_, {200, 20});
    page.document->address = QStringLiteral("https://item.taobao.com/item.htm?id=5");
    // The page stayed at the right address without becoming an item. Its markup is handed back all
    // the same once the wait is over, which leaves it to the caller to say what is missing in it.
    QCOMPARE(RenderNow(browser, QStringLiteral("https://item.taobao.com/item.htm?id=5")), page.document->markup);
    // A page that went elsewhere (a login page) gives nothing.
    page.document->address = QStringLiteral("https://login.taobao.com/member/login.jhtml");
    QCOMPARE(RenderNow(browser, QStringLiteral("https://item.taobao.com/item.htm?id=5")), QString());
}

void TestItemCollection::pageBrowserStopsOnCancel()
{
    QWidget holder;
    FakeBrowser page(&holder);
    // The page is given no document at all, so nothing but the cancelling or the full wait of 60
    // seconds can end this reading.
    ItemPageBrowser browser(nullptr, [&page]() -> Browser* { return &page; }, *network_, {60'000, 50});
    QTimer::singleShot(200, network_.get(), [this] { network_->cancelTransfers(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(RenderNow(browser, QStringLiteral("https://item.taobao.com/item.htm?id=5")), QString());
    // Half of the wait: wide enough for a slow machine, yet too short for the reading to have
    // ended by running out of time.
    QVERIFY(clock.elapsed() < 30'000);
    network_->clearCancel();
}

// A page whose description fills as it is scrolled: the reading scrolls step by step to the
// page's end and takes the page once the description has stopped growing there.
void TestItemCollection::pageBrowserScrollsUntilTheDescriptionStops()
{
    QWidget holder;
    FakeBrowser page(&holder);
    ItemSite& site = *site_;
    const QString address = QStringLiteral("https://item.taobao.com/item.htm?id=765432109876");
    page.document = FakeBrowser::Document{};
    page.document->address = address;
    // The page reports its end after four scrolls, which is why four steps are expected at the
    // bottom of this test.
    page.document->scrollsToEnd = 4;
    // The description's container is empty until its place comes into view.
    const QString rendered = QString::fromUtf8(site.fixture(QStringLiteral("rendered_item.html")));
    const qsizetype container = rendered.indexOf(QStringLiteral("<div class=\"descV8-container\">"));
    const qsizetype containerEnd = rendered.indexOf(QStringLiteral("</div></div></div><div class=\"RecommendInfo--root"));
    QVERIFY(container > 0 && containerEnd > container);
    // The opening tag is put back by hand and the rest is taken from the closing tags on, so the
    // container is there but empty and the markup around it is unchanged.
    const QString empty = rendered.left(container) + QStringLiteral("<div class=\"descV8-container\">") + rendered.mid(containerEnd);
    page.document->markup = empty;
    page.onScroll = [&] {
        // The pictures appear halfway down, at the second of four scrolls. A reading that stopped
        // as soon as it saw some would record two steps and could miss what loads further on.
        if (page.scrolls.size() == 2)
            page.document->markup = rendered;
    };
    ItemPageBrowser browser(nullptr, [&page]() -> Browser* { return &page; }, *network_, {10'000, 20, 200, 500});
    const QString markup = RenderNow(browser, address);
    QCOMPARE(markup, rendered);
    QCOMPARE(ReadItemListing(markup, address).descriptionPictures.size(), 3);
    // Each step is the 500 given to the reader above. The count shows that it went on to the end
    // of the page and did not scroll again after that.
    QCOMPARE(page.scrolls, (QList<int>{500, 500, 500, 500}));
}

// A hostile page: the markup is taken again only when the document changed, and never more of it
// than a fetched page may hold.
void TestItemCollection::pageBrowserReadsOnlyChangesAndAtMostItsLimit()
{
    QWidget holder;
    FakeBrowser page(&holder);
    page.document = FakeBrowser::Document{};
    page.document->address = QStringLiteral("https://item.taobao.com/item.htm?id=5");
    // The title and 1000 extra characters take the markup past the limit. The cut has to fall at
    // the end, since the title at the front is still needed to tell what page it was.
    page.document->markup = QStringLiteral("<title>登录</title>") + QString(ItemPageBrowser::kMaxRenderedMarkup + 1000, u'x');
    ItemPageBrowser browser(nullptr, [&page]() -> Browser* { return &page; }, *network_, {400, 10});
    const QString markup = RenderNow(browser, page.document->address);
    QCOMPARE(markup.size(), ItemPageBrowser::kMaxRenderedMarkup);
    QVERIFY(markup.startsWith(QStringLiteral("<title>")));
    // The reader looks every 10 ms for 400 ms, so there are many looks at an unchanged document. A
    // single reading shows that the costly copy is not made at each of them.
    QCOMPARE(page.markupReads, 1);
    // A page that changes is read again: once before the change (unless a loaded machine reads it
    // first after it) and once after it, within a wait long enough for a loaded machine.
    page.markupReads = 0;
    ItemPageBrowser patient(nullptr, [&page]() -> Browser* { return &page; }, *network_, {3000, 10});
    QTimer::singleShot(150, &page, [&page] { page.document->markup = QStringLiteral("<title>验证</title>"); });
    QCOMPARE(RenderNow(patient, page.document->address), QStringLiteral("<title>验证</title>"));
    QVERIFY2(page.markupReads == 1 || page.markupReads == 2, qPrintable(QString::number(page.markupReads)));
}

// A repeat is judged by marketplace and item number: the two Tmall hosts with id=5 are one item,
// while Taobao with the same number is another. The first spelling met is kept as it was typed.
void TestItemCollection::batchAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("note");

    // The line break that ends the last line does not open a further blank line, so the note has
    // nothing to report as dropped. Both kinds of line ending are accepted.
    QTest::newRow("one a line, blanks trimmed")
        << QStringLiteral("  https://a.example/1 \r\nhttp://b.example/2\n")
        << QStringList{QStringLiteral("https://a.example/1"), QStringLiteral("http://b.example/2")}
        << QStringLiteral("2 个宝贝");
    // Eight lines: two kept, two blank, one repeat and three that are no web address. A line of
    // spaces counts as blank, and the scheme is recognised in capitals.
    QTest::newRow("blank lines, repeats and other lines dropped and counted")
        << QStringLiteral("https://a.example/1\n\n   \nhttps://a.example/1\nftp://x/y\nshop.example.com/item.htm\n"
                          "javascript:alert(1)\nHTTPS://C.example/3")
        << QStringList{QStringLiteral("https://a.example/1"), QStringLiteral("HTTPS://C.example/3")}
        << QStringLiteral("2 个宝贝（已去掉空行 2 行、重复 1 行、非网址 3 行）");
    QTest::newRow("nothing") << QString() << QStringList{} << QStringLiteral("0 个宝贝");
    // Before, an address pasted without its scheme was dropped as no web address.
    QTest::newRow("marketplace addresses without their scheme take https")
        << QStringLiteral("item.taobao.com/item.htm?id=1\n detail.1688.com/offer/2.html\nhttps://item.taobao.com/item.htm?id=1")
        << QStringList{QStringLiteral("https://item.taobao.com/item.htm?id=1"), QStringLiteral("https://detail.1688.com/offer/2.html")}
        << QStringLiteral("2 个宝贝（已去掉重复 1 行）");
    // Before, the same item under other tracking parameters or another host was collected twice.
    QTest::newRow("the same marketplace and item number is a repeat")
        << QStringLiteral("https://item.taobao.com/item.htm?id=5&spm=a\nhttps://item.taobao.com/item.htm?ali_trackid=x&id=5\n"
                          "https://detail.tmall.hk/item.htm?id=5\nhttps://detail.tmall.com/item.htm?id=5&skuId=9\n"
                          "https://detail.1688.com/offer/5.html")
        << QStringList{QStringLiteral("https://item.taobao.com/item.htm?id=5&spm=a"), QStringLiteral("https://detail.tmall.hk/item.htm?id=5"),
                       QStringLiteral("https://detail.1688.com/offer/5.html")}
        << QStringLiteral("3 个宝贝（已去掉重复 2 行）");
}

void TestItemCollection::completedItemAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("taobao without a scheme")
        << "item.taobao.com/item.htm?id=598765432101" << "https://item.taobao.com/item.htm?id=598765432101";
    QTest::newRow("tmall without a scheme") << "detail.tmall.com/item.htm?id=1&skuId=2"
                                            << "https://detail.tmall.com/item.htm?id=1&skuId=2";
    QTest::newRow("1688 offer without a scheme") << "detail.1688.com/offer/612345678901.html"
                                                 << "https://detail.1688.com/offer/612345678901.html";
    // The host is compared without regard to letter case but written back as typed; the blanks are
    // removed.
    QTest::newRow("host in capitals, blanks around") << "  Item.Taobao.COM/item.htm?id=1 "
                                                     << "https://Item.Taobao.COM/item.htm?id=1";
    QTest::newRow("a query right after the host") << "detail.tmall.com?id=1" << "https://detail.tmall.com?id=1";
    QTest::newRow("copied from markup, scheme-relative") << "//item.taobao.com/item.htm?id=1"
                                                         << "https://item.taobao.com/item.htm?id=1";
    QTest::newRow("with a scheme, as it is") << "http://item.taobao.com/item.htm?id=1" << "http://item.taobao.com/item.htm?id=1";
    // A bare host names no item. Completion needs a path or a query after it, and a fragment
    // alone, as in the next row, is not enough.
    QTest::newRow("a host alone stays") << "item.taobao.com" << "item.taobao.com";
    QTest::newRow("a fragment alone after the host stays") << "item.taobao.com#x" << "item.taobao.com#x";
    QTest::newRow("another shop's host stays") << "shop.example.com/item.htm?id=1" << "shop.example.com/item.htm?id=1";
    // The known host is only the beginning of this one. It must be matched as a whole, or the text
    // would be completed into an address of a different site.
    QTest::newRow("a look-alike host stays") << "item.taobao.com.evil.example/x" << "item.taobao.com.evil.example/x";
    QTest::newRow("a host with a port stays") << "item.taobao.com:8080/item.htm" << "item.taobao.com:8080/item.htm";
    // The text after the two slashes looks like a marketplace address, but a scheme stands before
    // it, so it is returned as it is and not turned into https.
    QTest::newRow("another scheme stays") << "javascript://item.taobao.com/%0aalert(1)" << "javascript://item.taobao.com/%0aalert(1)";
    QTest::newRow("empty") << "" << "";
}

void TestItemCollection::completedItemAddress()
{
    QFETCH(QString, text);
    // QTEST compares with the column of this name in the current row, so the expected value needs
    // no QFETCH.
    QTEST(CompletedItemAddress(text), "address");
}

void TestItemCollection::batchStartText_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("addressBox");
    QTest::addColumn<QString>("text");

    const QString item = QStringLiteral("https://item.taobao.com/item.htm?id=612345678901");
    QTest::newRow("nothing") << QString() << QString() << QString();
    // The box shows an address that is no item, so nothing is added to the draft.
    QTest::newRow("the draft as it was") << QStringLiteral("a\nb") << QStringLiteral("https://shop.example/") << QStringLiteral("a\nb");
    // The box's address is written in its shortest form: https put in front, the tracking
    // parameter dropped and the item number kept.
    QTest::newRow("the address box's item, canonical")
        << QString() << QStringLiteral("item.taobao.com/item.htm?spm=1&id=612345678901") << item;
    QTest::newRow("after the draft, on a line of its own")
        << QStringLiteral("https://detail.tmall.com/item.htm?id=1") << item
        << QStringLiteral("https://detail.tmall.com/item.htm?id=1\n") + item;
    // The draft already has this item under other parameters, so it comes back unchanged, down to
    // its closing line break.
    QTest::newRow("not twice") << QStringLiteral("https://item.taobao.com/item.htm?id=612345678901&spm=2\n") << item
                               << QStringLiteral("https://item.taobao.com/item.htm?id=612345678901&spm=2\n");
    // The blank draft is replaced and not added to, so the text does not begin with an empty line.
    QTest::newRow("a blank draft gives way") << QStringLiteral("  \n") << item << item;
}

void TestItemCollection::batchStartText()
{
    QFETCH(QString, draft);
    QFETCH(QString, addressBox);
    QTEST(BatchStartText(draft, addressBox), "text");
}

void TestItemCollection::batchAddresses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, addresses);
    QFETCH(QString, note);
    const BatchAddresses batch = ReadBatchAddresses(text);
    QCOMPARE(batch.addresses, addresses);
    QCOMPARE(BatchAddressNote(batch), note);
}

void TestItemCollection::batchTexts()
{
    CollectedItem done;
    done.title = QStringLiteral("杯");
    done.folder = QStringLiteral("/t/杯");
    // CountOf gives a reference into the counts, so it can be assigned to. Parts not set here stay
    // at zero and are still shown, as 颜色图 0 and 视频 0.
    CountOf(done.counts, ItemPart::Main) = {2, 2};
    CountOf(done.counts, ItemPart::Description) = {3, 3};
    done.types = {{QStringLiteral("jpg"), 4}, {QStringLiteral("png"), 1}};
    CollectedItem failed;
    failed.address = QStringLiteral("https://item.taobao.com/item.htm?id=1");
    failed.failure = kReason;
    CollectedItem partial = done;
    partial.problems = QStringList{QStringLiteral("详情图 https://a/1.jpg：下载失败"), QStringLiteral("x")};
    // One of three saved. Together with the two problems this makes an item that has a folder and
    // yet counts as failed in the summary and the exit status.
    CountOf(partial.counts, ItemPart::Description).saved = 1;
    CollectedItem cancelled;
    cancelled.cancelled = true;

    QCOMPARE(CollectedItemState(done), QStringLiteral("完成"));
    QCOMPARE(CollectedItemState(failed), QStringLiteral("失败: ") + kReason);
    // The first problem is written out and the others are only counted: two problems give 另有 1 处.
    QCOMPARE(CollectedItemState(partial), QStringLiteral("失败: 详情图 https://a/1.jpg：下载失败（另有 1 处）"));
    QCOMPARE(CollectedItemState(cancelled), QStringLiteral("已取消"));
    QCOMPARE(CollectedItemLine(done), QStringLiteral("完成\t杯  主图 2  颜色图 0  详情图 3  视频 0  (jpg 4, png 1)  → ")
                                          + QDir::toNativeSeparators(QStringLiteral("/t/杯")));
    // This item has no title, so its address stands in the title's place and appears again at the
    // end of the line, where a collected item has its folder.
    QCOMPARE(CollectedItemLine(failed), QStringLiteral("失败\thttps://item.taobao.com/item.htm?id=1  ") + kReason
                                            + QStringLiteral("  https://item.taobao.com/item.htm?id=1"));
    QVERIFY(CollectedItemLine(partial).contains(QStringLiteral("详情图 1/3")));
    // Further problems each go on a line of their own, indented by a tab, so the list can be read
    // below its item.
    QVERIFY(CollectedItemLine(partial).endsWith(QStringLiteral("\n\tx")));

    QCOMPARE(BatchSummary({done, failed, partial}, 3), QStringLiteral("共 3 个宝贝，完成 1 个，失败 2 个。"));
    // The total is the number asked for and not the number of results: of 4 items, 1 was completed
    // and none failed, so 3 count as cancelled, although only one of them has a result.
    QCOMPARE(BatchSummary({done, cancelled}, 4), QStringLiteral("共 4 个宝贝，完成 1 个，失败 0 个。已取消 3 个。"));
    QCOMPARE(BatchExitStatus({done, done}, 2), 0);
    QCOMPARE(BatchExitStatus({done, partial}, 2), 1);
    QCOMPARE(BatchExitStatus({done, failed}, 2), 1);
    // One result for two items asked for. The batch did not get through, so the status is 1 even
    // though the result it has is complete.
    QCOMPARE(BatchExitStatus({done}, 2), 1);
}

// The browser tests create widgets, which need the application object that this macro makes. The
// moc output is included below because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_MAIN(TestItemCollection)
#include "test_item_collection.moc"
