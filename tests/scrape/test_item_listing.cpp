// Tests of the whole-item reader: an item page's title, main pictures, colours, description and
// video, from 2017–2020 pages, today's rendered pages and their script data; the description
// answers; the names of an item's folder and files.

#include "item_description.h"
#include "item_listing.h"
#include "item_pictures.h"
#include "item_title.h"
#include "marketplace.h"
#include "page_text.h"
#include "safe_name.h"

#include <QFile>
#include <QSet>
#include <QTest>

namespace {

// A file that cannot be opened and an empty file both give an empty array, so the tests check the
// result before decoding; otherwise a missing fixture would show up as a wrong title. The bytes
// are left undecoded because finding the page's encoding is part of what these tests run.
QByteArray FixtureBytes(const QString& name)
{
    // DUDEDA_ITEM_FIXTURES must be a macro that expands to a string literal: it is joined with "/"
    // by the compiler, inside QStringLiteral. The build has to define it, or this file does not
    // compile. The name is then added at run time.
    QFile file(QStringLiteral(DUDEDA_ITEM_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A colour as one row of a table: "name = picture".
QStringList ColourRows(const QList<ItemColour>& colours)
{
    QStringList rows;
    // Flattened rows let QCOMPARE work on plain string lists and name the first index that
    // differs. A colour without a name still gives a row, " = " followed by its address, and some
    // rows below expect exactly that.
    for (const ItemColour& colour : colours)
        rows.append(colour.name + QStringLiteral(" = ") + colour.picture);
    return rows;
}

// Single values are wrapped in a list so that one column type serves every field. This makes two
// kinds of nothing: a missing address, title or video is a list of one empty string,
// QStringList{QString()}, while missing pictures or colours are an empty list, QStringList(). A
// new row has to use the form that fits its field.
QStringList Field(const ItemListing& listing, const QString& field)
{
    if (field == u"title")
        return {listing.title};
    if (field == u"main")
        return listing.mainPictures;
    if (field == u"colours")
        return ColourRows(listing.colours);
    if (field == u"descAddress")
        return {listing.descriptionAddress};
    if (field == u"descPictures")
        return listing.descriptionPictures;
    if (field == u"video")
        return {listing.videoAddress};
    // A misspelt field name in a row aborts the whole test program instead of failing that row.
    // qFatal does not return, so no value is needed after it.
    qFatal("no such field");
}

// Turns a row's list of names into the predicate that the naming functions ask before they settle
// on a name. Matching is exact, case included, and an empty list means that nothing is taken.
NameTaken TakenOf(const QStringList& names)
{
    // The set is built once and moved into the lambda's own capture, so the predicate stays valid
    // after the list it came from is gone.
    return [set = QSet<QString>(names.begin(), names.end())](const QString& name) { return set.contains(name); };
}

} // namespace

// Qt Test runs the private slots in the order declared here and pairs a slot with the one of the
// same name ending in _data, which fills a table; the test then runs once per row. Slots without
// such a partner, like descriptionPicturesCapped and uniqueNameGivesUp, run once. There are no
// member fields and no setup slots, so no test depends on another having run.
class TestItemListing final : public QObject {
    Q_OBJECT

private slots:
    void itemPages_data();
    void itemPages();
    void agreesWithTheItemCommand_data();
    void agreesWithTheItemCommand();
    void listingShapes_data();
    void listingShapes();
    void pageTitles_data();
    void pageTitles();
    void classModulePrefix_data();
    void classModulePrefix();
    void descriptionAnswers_data();
    void descriptionAnswers();
    void descriptionPicturesCapped();
    void descriptionMarkup_data();
    void descriptionMarkup();
    void offerDetails_data();
    void offerDetails();
    void safeFileName_data();
    void safeFileName();
    void utf8Prefix_data();
    void utf8Prefix();
    void itemFolderName_data();
    void itemFolderName();
    void colourFileName_data();
    void colourFileName();
    void uniqueNameGivesUp();
};

// One row is one saved page with the whole listing expected from it. Values are streamed in the
// order of the columns, and Qt Test checks each value's type against its column when the row is
// built, so a new column needs a value at the same place in all rows. Plain string literals are
// accepted for QString columns.
void TestItemListing::itemPages_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("mainPictures");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QString>("descriptionAddress");
    QTest::addColumn<QStringList>("descriptionPictures");
    QTest::addColumn<QString>("video");

    // The first arg fills %1 and the second call fills the two markers left, so
    // hood.arg(1).arg("A1", "jpg") ends in /i1/105432109/O1CN01hoodA1_!!105432109.jpg. The
    // expected addresses are full-size ones, without any size suffix.
    const QString hood = QStringLiteral("https://img.alicdn.com/imgextra/i%1/105432109/O1CN01hood%2_!!105432109.%3");
    QTest::newRow("Taobao 2019 in GBK: lazy strip, named colours, descUrl expression")
        << "taobao_2019_item.gbk.html" << "https://item.taobao.com/item.htm?id=598765432101"
        << QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套")
        << QStringList{hood.arg(1).arg("A1", "jpg"), hood.arg(2).arg("B2", "jpg"), hood.arg(3).arg("C3", "jpg"),
                       hood.arg(4).arg("D4", "png")}
        << QStringList{QStringLiteral("黑色/加绒 = ") + hood.arg(1).arg("Blk", "jpg"),
                       QStringLiteral("白色 = ") + hood.arg(2).arg("Wht", "jpg"),
                       QStringLiteral("杏色 = ") + hood.arg(3).arg("Apr", "jpg")}
        << "https://desc.alicdn.com/i7/590/760/598765432101/"
           "TB1dEsc0aUCXXXXXXXXXXXXXXXX.desc%7Cvar%5Edesc%3Bsign%5E6f1b2c3d4e5f%3Blang%5Egbk%3Bt%5E1569999999"
        << QStringList() << QString();

    // Only two markers here, because the tail is not the same for all pictures: most end in the
    // seller's number, one ends in "_!!0-item_pic.jpg", so each row value brings its own tail and
    // extension.
    const QString chair = QStringLiteral("https://img.alicdn.com/imgextra/i%1/2201234567/O1CN01chair%2");
    // The description is expected as an address with no pictures beside it: the listing names
    // where the description is, and the pictures behind that address are read separately by
    // ReadDescriptionPictures.
    QTest::newRow("Tmall 2018 in GBK: a colour's picture through its value id, httpsDescUrl, .mp4 video")
        << "tmall_2018_item.gbk.html" << "https://detail.tmall.com/item.htm?id=570987654321"
        << QStringLiteral("北欧简约实木餐椅家用靠背椅")
        << QStringList{chair.arg(1).arg("A_!!2201234567.jpg"), chair.arg(2).arg("B_!!2201234567.jpg"),
                       chair.arg(3).arg("C_!!0-item_pic.jpg")}
        << QStringList{QStringLiteral("原木色 = ") + chair.arg(1).arg("Wood_!!2201234567.jpg"),
                       QStringLiteral("胡桃色 = ") + chair.arg(2).arg("Waln_!!2201234567.png"),
                       QStringLiteral("黑色 = ") + chair.arg(3).arg("Blk_!!2201234567.jpg"),
                       QStringLiteral("白色/原木腿 = ") + chair.arg(4).arg("Wht_!!2201234567.jpg")}
        << "https://desc.alicdn.com/i2/570/980/570987654321/"
           "TB1chairDesc.desc%7Cvar%5Edesc%3Bsign%5Eab12cd%3Blang%5Egbk%3Bt%5E1538000000"
        << QStringList() << "https://cloud.video.taobao.com/play/u/2201234567/p/1/e/6/t/1/210987654321.mp4";

    const QString bag = QStringLiteral("https://img.alicdn.com/imgextra/i%1/3012345678/O1CN01bag%2_!!3012345678.%3");
    // With the strip empty, both the main pictures and the colours must come from the script data.
    // The colours are expected in the order black, white, with names that the picture table itself
    // does not hold, hence the way through skuList.
    QTest::newRow("Tmall 2020 in GBK: empty strip, colours only in propertyPics, named through skuList")
        << "tmall_2020_item.gbk.html" << "https://detail.tmall.com/item.htm?id=620123456789"
        << QStringLiteral("2020新款真皮小方包女斜挎包")
        << QStringList{bag.arg(1).arg("Main1", "jpg"), bag.arg(2).arg("Main2", "jpg")}
        << QStringList{QStringLiteral("曜石黑 = ") + bag.arg(4).arg("Blk", "png"),
                       QStringLiteral("象牙白 = ") + bag.arg(1).arg("Wht", "jpg")}
        << "https://desc.alicdn.com/i6/620/120/620123456789/TB1bagDesc.desc%7Cvar%5Edesc%3Blang%5Egbk%3Bt%5E1590000000"
        << QStringList() << QString();

    // The scheme is a parameter because the same fixture is read twice below, once at an https
    // address and once at an http one, and the expected pictures differ in nothing but their
    // scheme.
    const auto dress = [](const QString& scheme) {
        return scheme + QStringLiteral("://img.alicdn.com/imgextra/i%1/2206512345678/O1CN01%2_!!2206512345678.%3");
    };
    // These two helpers hold the expected pictures and colours for the rendered page and for its
    // shell, so both readings are held to the same lists. They capture by reference, which is fine
    // because they are called only while this function runs.
    const auto dressMain = [&](const QString& scheme) {
        const QString d = dress(scheme);
        return QStringList{d.arg(1).arg("dressA", "jpg"), d.arg(2).arg("dressB", "jpg"), d.arg(3).arg("dressC", "png"),
                           d.arg(4).arg("dressD", "jpg")};
    };
    const auto dressColours = [&](const QString& scheme) {
        const QString d = dress(scheme);
        return QStringList{QStringLiteral("蓝色碎花 = ") + d.arg(3).arg("blue", "jpg"),
                           QStringLiteral("白色/米色 = ") + d.arg(4).arg("white", "png"),
                           QStringLiteral("黄色碎花 = ") + d.arg(2).arg("yellow", "jpg")};
    };
    // This text is joined to its scheme with + and must not go through arg: the percent escapes
    // %7C, %5E and %3B hold %7, %5 and %3, which arg would take for place markers and overwrite.
    const QString dressDescription = QStringLiteral(
        "://desc.alicdn.com/i4/760/430/765432109876/TB1dressDesc.desc%7Cvar%5Edesc%3Blang%5Egbk%3Bt%5E1717000000");
    const QString dressVideo = QStringLiteral("://cloud.video.taobao.com/play/u/2206512345678/p/2/e/6/t/1/445566778899.mp4");
    const QString dressTitle = QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙");

    QTest::newRow("today's page as rendered: hashed classes, size group, lazy description, recommendations")
        << "rendered_item.html" << "https://item.taobao.com/item.htm?id=765432109876" << dressTitle << dressMain("https")
        << dressColours("https") << "https" + dressDescription
        << QStringList{dress("https").arg(1).arg("desc1", "jpg"), dress("https").arg(2).arg("desc2", "jpg"),
                       dress("https").arg(3).arg("desc3", "png")}
        << "https" + dressVideo;
    // The host here is a local one and not a marketplace's, yet all fields are expected: what the
    // page holds is enough to read it. Only the scheme of the page's address passes into the
    // result.
    QTest::newRow("the rendered page served over http: protocol-relative addresses take http")
        << "rendered_item.html" << "http://127.0.0.1:8080/item.htm?id=765432109876" << dressTitle << dressMain("http")
        << dressColours("http") << "http" + dressDescription
        << QStringList{dress("http").arg(1).arg("desc1", "jpg"), dress("http").arg(2).arg("desc2", "jpg"),
                       dress("http").arg(3).arg("desc3", "png")}
        << "http" + dressVideo;
    // The shell carries another title than the rendered page, so its expected title is written out
    // here. It has no description markup yet, so the description's address is found but no
    // description pictures.
    QTest::newRow("its shell before the script ran: the packed data")
        << "shell_item.html" << "https://item.taobao.com/item.htm?id=765432109876"
        << QStringLiteral("2024新款法式碎花连衣裙女夏") << dressMain("https") << dressColours("https")
        << "https" + dressDescription << QStringList() << "https" + dressVideo;
    // Both markers are filled by one call, in one pass, so text put in for the name is not
    // searched again for markers. The extension is jpg unless given, as for kettle("C", "png").
    const auto kettle = [](const QString& name, const QString& extension = QStringLiteral("jpg")) {
        return QStringLiteral("https://cbu01.alicdn.com/img/ibank/O1CN01kettle%1_!!2212345678-0-cib.%2").arg(name, extension);
    };
    const QStringList kettleMain{kettle("A"), kettle("B"), kettle("C", "png"), kettle("D")};
    const QStringList kettleColours{QStringLiteral("亮黑 = ") + kettle("Blk"), QStringLiteral("象牙白 = ") + kettle("Wht", "png"),
                                    QStringLiteral("薄荷绿/限定 = ") + kettle("Mint")};
    const QString kettleDescription =
        QStringLiteral("https://itemcdn.tmall.com/1688offer/icoss0a1b2c3d4e5f60718293a4b5c6d7e8f9712345678901");
    const QString kettleVideo = QStringLiteral("https://cloud.video.taobao.com/play/u/2212345678/p/1/e/6/t/1/398765432101.mp4");
    const QString kettleTitle = QStringLiteral("304不锈钢电热水壶家用大容量自动断电烧水壶");
    // This row and the next share the same constants on purpose: the offer's data as sent and the
    // page as rendered must lead to one and the same listing, whichever of the two was saved.
    QTest::newRow("1688 offer as its server sends it: window.context data, the subject before the title")
        << "offer_1688_server.html" << "https://detail.1688.com/offer/712345678901.html" << kettleTitle << kettleMain
        << kettleColours << kettleDescription << QStringList() << kettleVideo;
    QTest::newRow("1688 offer as rendered: the same, gallery copies, sku backgrounds and shop tiles aside")
        << "offer_1688_rendered.html" << "https://detail.1688.com/offer/712345678901.html" << kettleTitle << kettleMain
        << kettleColours << kettleDescription << QStringList() << kettleVideo;

    // The title is not empty even though the page has no item, because this page title does not
    // end in a marketplace suffix and so is kept whole. Lack of an item therefore shows in the
    // empty picture lists, not in the title.
    QTest::newRow("a login page: no item")
        << "login.html" << "https://login.taobao.com/member/login.jhtml?redirectURL=x"
        << QStringLiteral("淘宝网 - 淘！我喜欢") << QStringList() << QStringList() << QString() << QStringList()
        << QString();
}

// Each fixture decoded as the program decodes pages (GBK by its declaration), then read.
void TestItemListing::itemPages()
{
    QFETCH(QString, fixture);
    QFETCH(QString, address);
    QFETCH(QString, title);
    QFETCH(QStringList, mainPictures);
    QFETCH(QStringList, colours);
    QFETCH(QString, descriptionAddress);
    QFETCH(QStringList, descriptionPictures);
    QFETCH(QString, video);

    const QByteArray bytes = FixtureBytes(fixture);
    QVERIFY(!bytes.isEmpty());
    // The empty second argument means that no content type came with the page, so the encoding has
    // to be found in the bytes themselves. The address goes to the reader for its scheme among
    // other things: it decides what "//host/path" becomes.
    const ItemListing listing = ReadItemListing(DecodePageText(bytes, QByteArray()), address);
    // QCOMPARE leaves the test at the first difference, so a failing row reports one field only;
    // the later fields may differ as well and show up once the earlier one agrees.
    QCOMPARE(listing.title, title);
    QCOMPARE(listing.mainPictures, mainPictures);
    QCOMPARE(ColourRows(listing.colours), colours);
    QCOMPARE(listing.descriptionAddress, descriptionAddress);
    QCOMPARE(listing.descriptionPictures, descriptionPictures);
    QCOMPARE(listing.videoAddress, video);
}

// No expected values here: each page is read by both readers and the item command's list is the
// expectation. The addresses are http because that command lists http addresses, so
// protocol-relative ones come out alike from both.
void TestItemListing::agreesWithTheItemCommand_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("address");

    QTest::newRow("Taobao 2017") << "taobao_2017_lazy_thumbs.html" << "http://item.taobao.com/item.htm?id=553271234567";
    QTest::newRow("Taobao 2019") << "taobao_2019_auction_images.html" << "http://item.taobao.com/item.htm?id=601234567890";
    QTest::newRow("Tmall 2018") << "tmall_2018_png_colours.html" << "http://detail.tmall.com/item.htm?id=570012345678";
    QTest::newRow("Tmall 2020") << "tmall_2020_property_pics.html" << "http://detail.tmall.com/item.htm?id=620123456789";
}

// On the item command's own pages, read at http addresses, the whole-item reader lists the
// pictures that the item command lists, in the same order.
void TestItemListing::agreesWithTheItemCommand()
{
    QFETCH(QString, fixture);
    QFETCH(QString, address);

    QFile file(QStringLiteral(DUDEDA_SCRAPE_FIXTURES "/") + fixture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // These fixtures are read as UTF-8 directly, without DecodePageText, and the same string is
    // given to both readers. A difference between the lists therefore comes from the reading and
    // not from the decoding.
    const QString page = QString::fromUtf8(file.readAll());
    // The first argument is left empty, so the marketplace has to be told from the address alone.
    // The result is a pointer that may be null, hence the check before it is dereferenced for
    // ReadItemPictures.
    const Marketplace* market = MarketplaceOfPage(QString(), address);
    QVERIFY(market);
    const ItemPictures rows = ReadItemPictures(page, *market);
    // Without this check the test could pass while showing nothing: two readers that both find no
    // pictures agree perfectly.
    QVERIFY(!rows.mainPictures.isEmpty() && !rows.colourPictures.isEmpty());

    // The item command lists every address as http; the whole-item reader keeps a written https.
    const auto asRow = [](QString address) { return address.replace(QStringLiteral("https://"), QStringLiteral("http://")); };
    const ItemListing listing = ReadItemListing(page, address);
    QStringList mainPictures;
    for (const QString& picture : listing.mainPictures)
        mainPictures.append(asRow(picture));
    // List equality covers count, order and repeats together, so a picture listed twice by one
    // reader and once by the other fails here, as does a changed order.
    QCOMPARE(mainPictures, rows.mainPictures);
    QStringList colourPictures;
    for (const ItemColour& colour : listing.colours) {
        // The comparison after the loop covers pictures only. For names it is just required that
        // each colour has one; the exact names are checked by the rows of itemPages and
        // listingShapes.
        QVERIFY(!colour.name.isEmpty());
        colourPictures.append(asRow(colour.picture));
    }
    QCOMPARE(colourPictures, rows.colourPictures);
}

// Each row holds a page made of one or two fragments, the address it is read at, the name of one
// field as Field() knows it, and that field's expected value. The other fields are not looked at,
// so a fragment may lack everything that does not bear on its rule.
void TestItemListing::listingShapes_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");

    const QString https = QStringLiteral("https://item.taobao.com/item.htm?id=1");
    const QString tmall = QStringLiteral("https://detail.tmall.com/item.htm?id=1");
    // Small letters are the addresses as a page writes them, without a scheme; the capitals below
    // are what an https page makes of them. The third is a .png, so rows using it show that the
    // original extension survives when a .jpg size suffix is cut off.
    const QString a = QStringLiteral("//img.alicdn.com/imgextra/i1/aaaaaaaa.jpg");
    const QString b = QStringLiteral("//img.alicdn.com/imgextra/i2/bbbbbbbb.jpg");
    const QString c = QStringLiteral("//img.alicdn.com/imgextra/i3/cccccccc.png");
    const QString A = "https:" + a;
    const QString B = "https:" + b;
    const QString C = "https:" + c;
    // Builds a thumbnail as today's pages write it, with a size suffix and a .webp ending after
    // the address. A row that expects A from thumb(a) thus also checks that
    // "_110x10000Q75.jpg_.webp" is cut back to the full-size address. Only the list item's hash
    // can be chosen; the inner picture keeps its own.
    const auto thumb = [](const QString& picture, const QString& hash = QStringLiteral("1nDkTZa")) {
        return "<li class=\"PicGallery--thumbnail--" + hash + "\"><img class=\"PicGallery--thumbnailPic--1spSzep\" src=\""
            + picture + "_110x10000Q75.jpg_.webp\"></li>";
    };
    const auto script = [](const QString& text) { return "<script>" + text + "</script>"; };

    // Title.
    QTest::newRow("title: the page title without its suffix")
        << QStringLiteral("<title>连衣裙-淘宝网</title>") << https << "title" << QStringList{QStringLiteral("连衣裙")};
    // The references are resolved before the suffix is taken off, and the non-breaking blank is
    // expected as a plain one, so the title can be used in a name without odd blanks.
    QTest::newRow("title: references in the page title")
        << QStringLiteral("<title>A&amp;B&nbsp;杯-tmall.com天猫</title>") << tmall << "title" << QStringList{"A&B 杯"};
    // The class attribute holds two names, and one of them matching is enough. Text is gathered
    // through the nested elements: the span gives "真&名", the line break and blank between them
    // shrink to one blank, and the b adds "2".
    QTest::newRow("title: the rendered title element first, whatever its hash")
        << QStringLiteral("<title>x-淘宝网</title><h1 class=\"x ItemHeader--mainTitle--9ZZ\"><span>真&amp;名</span>\n <b>2</b></h1>")
        << https << "title" << QStringList{QStringLiteral("真&名 2")};
    // Class names are compared by everything before the hash, and "ItemHeader--mainTitleWrap" is
    // not "ItemHeader--mainTitle". A plain starts-with test would take "y" as the title; instead
    // the page title gives "x".
    QTest::newRow("title: another header element is not the title")
        << QStringLiteral("<title>x-淘宝网</title><h1 class=\"ItemHeader--mainTitleWrap--1\">y</h1>") << https << "title"
        << QStringList{"x"};

    // Main pictures.
    QTest::newRow("main: the strip, data ignored")
        << "<ul id=J_UlThumb><img src=\"" + a + "\"></ul>" + script("g={item:{auctionImages:['" + b + "']}}") << https
        << "main" << QStringList{A};
    // The repeat is found after the size suffix is removed: "_60x60q90.jpg" is cut, the rest
    // equals the first address, and the first one keeps its place. Comparing the addresses as
    // written would list one picture twice.
    QTest::newRow("main: each once, renditions of one picture are one")
        << "<ul id=J_UlThumb><img src=\"" + a + "\"><img src=\"" + a + "_60x60q90.jpg\"><img src=\"" + b + "\"></ul>" << https
        << "main" << QStringList{A, B};
    // This row and the next hold the same strip and differ in the marketplace, told by title and
    // address. On Taobao the second picture is lost after the script element, on Tmall it is
    // listed.
    QTest::newRow("main: a Taobao strip ends at a <script>")
        << "<title>x-淘宝网</title><ul id=J_UlThumb><img src=\"" + a + "\"><script></script><img src=\"" + b + "\"></ul>"
        << https << "main" << QStringList{A};
    QTest::newRow("main: a Tmall strip runs over a <script>")
        << "<title>x-tmall.com天猫</title><ul id=J_UlThumb><img src=\"" + a + "\"><script></script><img src=\"" + b + "\"></ul>"
        << tmall << "main" << QStringList{A, B};
    // An unclosed strip has no known end, so its picture is not taken at all, and the data is used
    // as if there were no strip. The data stands before the strip in the page, which shows that
    // the choice goes by kind of source and not by position.
    QTest::newRow("main: a strip never closed gives way to the data")
        << script("g={item:{auctionImages:['" + b + "']}}") + "<ul id=J_UlThumb><img src=\"" + a + "\">" << https << "main"
        << QStringList{B};
    QTest::newRow("main: gallery thumbnails by prefix, any hash")
        << thumb(a) + thumb(b, "other") + thumb(c, "x--y") << https << "main" << QStringList{A, B, C};
    // The list's class differs from a thumbnail's by a single "s" before the hash. Were it taken
    // for a thumbnail, the background on it would become a main picture and stand first.
    QTest::newRow("main: the thumbnails' list is no thumbnail")
        << "<ul class=\"PicGallery--thumbnails--1cEhJzK\" style=\"background:url(" + c + ")\">" + thumb(a) + "</ul>" << https
        << "main" << QStringList{A};
    QTest::newRow("main: a thumbnail picture outside a thumbnail")
        << "<img class=\"PicGallery--thumbnailPic--q\" src=\"" + a + "_q50.jpg_.webp\">" << https << "main" << QStringList{A};
    QTest::newRow("main: one address per thumbnail")
        << "<li class=\"PicGallery--thumbnail--1\"><img src=\"" + a + "\"><img src=\"" + b + "\"></li>" << https << "main"
        << QStringList{A};
    // The large picture leads even though it is the second thumbnail: b is taken from it, then a
    // from the first thumbnail, and the second thumbnail's b is a repeat. The result is B, A
    // rather than the thumbnails' order.
    QTest::newRow("main: the gallery's main picture first")
        << "<div class=\"PicGallery--mainPic--34u4Jrw\"><img src=\"" + b + "_q50.jpg_.webp\"></div>" + thumb(a) + thumb(b)
        << https << "main" << QStringList{B, A};
    QTest::newRow("main: the main picture alone")
        << "<img class=\"PicGallery--mainPic--34u4Jrw\" src=\"" + a + "_q50.jpg_.webp\">" << https << "main" << QStringList{A};
    QTest::newRow("main: the main picture's wrapper is not the main picture")
        << "<div class=\"PicGallery--mainPicWrap--1\" style=\"background:url(" + c + ")\"><div class=\"PicGallery--mainPic--2\"><img src=\""
               + a + "\"></div></div>"
        << https << "main" << QStringList{A};
    // A lazy picture has a small placeholder in src until it is scrolled into view, and the real
    // address in another attribute. Reading src first would list the placeholder; the next row
    // checks the same for the older attribute, with src written first.
    QTest::newRow("main: data-src before a placeholder src")
        << "<img class=\"PicGallery--thumbnailPic--1\" data-src=\"" + a + "\" src=\"//g.alicdn.com/s.gif\">" << https << "main"
        << QStringList{A};
    QTest::newRow("main: data-ks-lazyload before a placeholder src")
        << "<img class=\"PicGallery--thumbnailPic--1\" src=\"//g.alicdn.com/s.gif\" data-ks-lazyload=\"" + a + "\">" << https
        << "main" << QStringList{A};
    // The second address holds a complete marketplace address after its scheme, so a test that
    // only looked for "//img.alicdn.com" somewhere inside would let it through. What counts is how
    // the address begins; the relative path in the last picture is refused too.
    QTest::newRow("main: no data:, javascript: or file: address")
        << "<img class=\"PicGallery--thumbnailPic--1\" src=\"data:image/png;base64,iVBOR\">"
           "<img class=\"PicGallery--thumbnailPic--1\" src=\"javascript:alert(1)//img.alicdn.com/x.jpg\">"
           "<img class=\"PicGallery--thumbnailPic--1\" src=\"file:///C:/Windows/x.jpg\">"
           "<img class=\"PicGallery--thumbnailPic--1\" src=\"imgextra/relative.jpg\">"
        << https << "main" << QStringList();
    QTest::newRow("main: a class that only ends like the gallery's is another")
        << "<img class=\"XPicGallery--thumbnailPic--1\" src=\"" + a + "\">" << https << "main" << QStringList();
    // The thumbnail left out is one level deeper than the recommendation element, so the whole
    // subtree is skipped, not just its direct children. The thumbnail after the closing tag is
    // read again, so the skipping has to end at the right tag.
    QTest::newRow("main: nothing from a recommendation module")
        << "<div class=\"RecommendInfo--root--1\"><div>" + thumb(b) + "</div></div>" + thumb(a) << https << "main"
        << QStringList{A};
    QTest::newRow("main: nothing from a shop module")
        << "<div class=\"ShopHeader--root--1\">" + thumb(b) + "</div>" << https << "main" << QStringList();
    // A script's text is searched for data but not for elements, so tags inside a string of the
    // script make no thumbnails.
    QTest::newRow("main: markup written by a script is not the page's")
        << script("document.write('" + thumb(a) + "')") << https << "main" << QStringList();
    QTest::newRow("main: the item's images in the data")
        << script("var d = {\"item\":{\"images\":[\"" + a + "\",\"" + b + "_q50.jpg_.webp\"]}};") << https << "main"
        << QStringList{A, B};
    // The name "images" alone is not enough; the object that holds it decides. Here it belongs to
    // the seller, and the list stays empty although the address itself is a good one.
    QTest::newRow("main: images of another object are not the item's")
        << script("var d = {\"seller\":{\"images\":[\"" + a + "\"]}};") << https << "main" << QStringList();
    QTest::newRow("main: headImageVO's images")
        << script("{\"componentsVO\":{\"headImageVO\":{\"images\":[\"" + c + "\"]}}}") << https << "main" << QStringList{C};
    // Two layers of escapes have to come off in order. Reading the script's string turns \" into a
    // quote and \\/ into \/; reading the JSON inside then turns \/ into a slash. So \\/\\/img
    // becomes \/\/img and then //img. One layer alone would leave a backslash in the address.
    QTest::newRow("main: packed data read by JSON.parse")
        << script(R"(x = JSON.parse('{\"item\":{\"images\":[\"\\/\\/img.alicdn.com\\/imgextra\\/i1\\/aaaaaaaa.jpg\"]}}');)")
        << https << "main" << QStringList{A};
    QTest::newRow("main: auctionImages")
        << script("g = {idata: {item: {auctionImages : ['" + a + "', '" + b + "']}}};") << https << "main"
        << QStringList{A, B};
    // One table serves two fields: the list under "default" gives main pictures, while the entries
    // under value ids such as ";1:1;" belong to the colours and must not appear here.
    QTest::newRow("main: propertyPics' default")
        << script("TShop.Setup({\"propertyPics\":{\";1:1;\":[\"" + a + "\"],\"default\":[\"" + b + "\"]}});") << tmall
        << "main" << QStringList{B};
    QTest::newRow("main: an http page gives protocol-relative addresses http")
        << thumb(a) << "http://127.0.0.1:8080/item.htm?id=1" << "main" << QStringList{"http:" + a};
    // A scheme written in the page wins over the page's own: the second picture stays https on an
    // http page. Its capitals are lowered on the way, as the expected value B begins with
    // "https:".
    QTest::newRow("main: written schemes stay")
        << thumb("http:" + a) + thumb("HTTPS:" + b) << "http://127.0.0.1/item.htm" << "main" << QStringList{"http:" + a, B};
    // For pictures everything from the question mark on is dropped, so the same picture with
    // different queries counts as one. Videos are treated otherwise; see the <source> row, where
    // the query stays.
    QTest::newRow("main: query and fragment left out")
        << thumb(a + "?x=1#y") << https << "main" << QStringList{A};
    QTest::newRow("main: an empty page") << QString() << https << "main" << QStringList();

    // Colours.
    QTest::newRow("colours: an option's title before its text")
        << QStringLiteral("<dl class=J_Prop_Color><li title=\"红色\"><a style=\"background:url(") + a
               + QStringLiteral("_30x30.jpg)\"><span>红</span></a></li></dl>")
        << https << "colours" << QStringList{QStringLiteral("红色 = ") + A};
    // Only the text of the option's label is the name. The note in the <i> beside it is in the
    // same list item and would give "红色已选中" if all of the item's text were taken.
    QTest::newRow("colours: an option's text without a title")
        << QStringLiteral("<dl class=J_Prop_Color><li><a style=\"background:url(") + a
               + QStringLiteral(")\"><span>红色</span></a><i>已选中</i></li></dl>")
        << https << "colours" << QStringList{QStringLiteral("红色 = ") + A};
    QTest::newRow("colours: an option without a picture is no colour")
        << QStringLiteral("<dl class=tm-img-prop><li title=\"红\"><a><span>红</span></a></li><li title=\"蓝\"><img src=\"") + b
               + "\"></li></dl>"
        << tmall << "colours" << QStringList{QStringLiteral("蓝 = ") + B};
    // The option has no picture of its own, only the value id 1627207:28341. The picture table
    // writes the same id with a semicolon on both sides, ";1627207:28341;", so the two have to be
    // matched without them.
    QTest::newRow("colours: a picture through the option's value id")
        << QStringLiteral("<dl class=tm-img-prop><li data-value=\"1627207:28341\" title=\"黑色\"><a><span>黑色</span></a></li></dl>")
               + script("TShop.Setup({\"propertyPics\":{\";1627207:28341;\":[\"" + b + "\"]}});")
        << tmall << "colours" << QStringList{QStringLiteral("黑色 = ") + B};
    QTest::newRow("colours: the block's own picture before propertyPics")
        << QStringLiteral("<dl class=tm-img-prop><li data-value=\"1:1\" title=\"黑\"><img src=\"") + a + "\"></li></dl>"
               + script("TShop.Setup({\"propertyPics\":{\";1:1;\":[\"" + b + "\"]}});")
        << tmall << "colours" << QStringList{QStringLiteral("黑 = ") + A};
    QTest::newRow("colours: propertyPics named through skuList")
        << script(QStringLiteral("x={\"propertyPics\":{\";1627207:1;\":[\"") + a
                  + QStringLiteral("\"]},\"skuList\":[{\"names\":\"红色 \",\"pvs\":\"1627207:1\"}]}"))
        << tmall << "colours" << QStringList{QStringLiteral("红色 = ") + A};
    // Names and value ids run in parallel: "红色 XL" splits at the blank and "1627207:1;20509:2" at
    // the semicolon, so the first name belongs to the first id. That id has a picture, hence "红色".
    // The list stands before the picture table here, so the order of the two in the script must
    // not matter.
    QTest::newRow("colours: skuList names of several properties")
        << script(QStringLiteral("x={\"skuList\":[{\"names\":\"红色 XL\",\"pvs\":\"1627207:1;20509:2\"}],\"propertyPics\":{\";1627207:1;\":[\"")
                  + a + "\"]}}")
        << tmall << "colours" << QStringList{QStringLiteral("红色 = ") + A};
    // A picture with no known name is kept as a colour with an empty name instead of being
    // dropped. When it is saved, ColourFileName puts its fallback in place of the name.
    QTest::newRow("colours: propertyPics without a name")
        << script("x={\"propertyPics\":{\";1:1;\":[\"" + a + "\"]}}") << tmall << "colours" << QStringList{" = " + A};
    QTest::newRow("colours: rendered option with its picture element, named by its text's title")
        << QStringLiteral("<div class=\"SkuContent--valueItem--1Z7bPZn\"><img class=\"SkuContent--valueItemImg--1Ebk33G\" src=\"") + a
               + QStringLiteral("_60x60q90.jpg\"><span class=\"SkuContent--valueItemText--3b\" title=\"蓝色\">蓝</span></div>")
        << https << "colours" << QStringList{QStringLiteral("蓝色 = ") + A};
    QTest::newRow("colours: rendered option with an img.skuIcon")
        << QStringLiteral("<div class=\"SkuContent--valueItem--x\"><img class=\"skuIcon\" data-src=\"") + b
               + QStringLiteral("\" src=\"//g.alicdn.com/s.gif\"><span>白色</span></div>")
        << https << "colours" << QStringList{QStringLiteral("白色 = ") + B};
    // The quotes inside url() are written as &quot;, so the attribute's references must be
    // resolved before the url is cut out. Then "_60x60q90.jpg" is removed and the .png address
    // remains. The name comes from the option's title, not from the shorter text.
    QTest::newRow("colours: rendered option with a background, its title first")
        << QStringLiteral("<div class=\"SkuContent--valueItem--x\" title=\"黄色\"><i style=\"background-image: url(&quot;") + c
               + QStringLiteral("_60x60q90.jpg&quot;)\"></i><span>黄</span></div>")
        << https << "colours" << QStringList{QStringLiteral("黄色 = ") + C};
    // Blanks are trimmed at the two ends only: " 红 色 " becomes "红 色" with its inner blank kept.
    QTest::newRow("colours: rendered option's own text")
        << QStringLiteral("<div class=\"SkuContent--valueItem--x\"><img class=\"SkuContent--valueItemImg--y\" src=\"") + a
               + QStringLiteral("\"> 红 色 </div>")
        << https << "colours" << QStringList{QStringLiteral("红 色 = ") + A};
    // Having an image inside is not enough to make an option a colour; the image needs one of the
    // picture classes. Without this rule a size option with a label image would be listed as the
    // colour "M".
    QTest::newRow("colours: a badge in an option is no colour picture")
        << "<div class=\"SkuContent--valueItem--x\"><span title=\"M\">M</span><img class=\"SkuContent--hotTag--2\" src=\"" + a
               + "\"></div>"
        << https << "colours" << QStringList();
    QTest::newRow("colours: the option's text and image classes are no options")
        << "<span class=\"SkuContent--valueItemText--3\" style=\"background:url(" + a + ")\">x</span>"
           "<img class=\"SkuContent--valueItemImg--3\" src=\"" + b + "\">"
        << https << "colours" << QStringList();
    // The class here is all lower case and has no double dashes, unlike RecommendInfo--root--1
    // above, and its subtree is left out all the same.
    QTest::newRow("colours: nothing from a recommendation module")
        << "<div class=\"recommend-list\"><div class=\"SkuContent--valueItem--x\"><img class=\"skuIcon\" src=\"" + a
               + "\">x</div></div>"
        << https << "colours" << QStringList();
    QTest::newRow("colours: skuBase values with an image")
        << script(QStringLiteral("{\"skuBase\":{\"props\":[{\"pid\":\"1627207\",\"name\":\"颜色\",\"values\":[{\"vid\":\"1\",\"name\":\"红\",\"image\":\"")
                  + a + QStringLiteral("\"},{\"vid\":\"2\",\"name\":\"S\"}]}]}}"))
        << https << "colours" << QStringList{QStringLiteral("红 = ") + A};
    // The second option's address carries a size suffix. Once that is cut, both name and picture
    // equal the first option's, and the repeat is dropped.
    QTest::newRow("colours: the same option twice is one colour")
        << QStringLiteral("<dl class=J_Prop_Color><li title=\"红\"><img src=\"") + a + QStringLiteral("\"></li><li title=\"红\"><img src=\"")
               + a + "_30x30.jpg\"></li></dl>"
        << https << "colours" << QStringList{QStringLiteral("红 = ") + A};

    // A 1688 offer's script data, assigned to window.context.
    const QString offerPage = QStringLiteral("https://detail.1688.com/offer/1.html");
    // The addresses stop before their extension so that rows can add the endings an offer page
    // uses: ".310x310.jpg", ".search.jpg", ".summ.jpg" or "_b.jpg". In all of these rows the
    // expected address is the bare one followed by ".jpg".
    const QString o1 = QStringLiteral("https://cbu01.alicdn.com/img/ibank/O1CN01one_!!22-0-cib");
    const QString o2 = QStringLiteral("https://cbu01.alicdn.com/img/ibank/O1CN01two_!!22-0-cib");
    const QString offerVideo = QStringLiteral("//cloud.video.taobao.com/play/u/22/p/1/e/6/t/1/%1.mp4");
    // Wraps data as an offer page does: window.context is assigned the result of a function called
    // on the spot, and the object is its second argument. A reader that took the first brace after
    // the equals sign would get the function's body instead of the data.
    const auto context = [&](const QString& data) {
        return script("window.context = (function (b, a) { return a; })(window.contextPath, {\"result\":{\"data\":" + data + "}});");
    };
    QTest::newRow("offer: offerImgList, full size")
        << context("{\"gallery\":{\"fields\":{\"offerImgList\":[\"" + o1 + ".jpg\",\"" + o2 + ".310x310.jpg\"]}}}")
        << offerPage << "main" << QStringList{o1 + ".jpg", o2 + ".jpg"};
    QTest::newRow("offer: mainImage when no offerImgList")
        << context("{\"gallery\":{\"fields\":{\"mainImage\":[\"" + o1 + ".search.jpg\"]}}}") << offerPage << "main"
        << QStringList{o1 + ".jpg"};
    // The field may hold one string instead of a list. It is treated as a list of one, with the
    // size ending cut in the same way.
    QTest::newRow("offer: a mainImage string")
        << context("{\"gallery\":{\"fields\":{\"mainImage\":\"" + o2 + ".summ.jpg\"}}}") << offerPage << "main"
        << QStringList{o2 + ".jpg"};
    QTest::newRow("offer: the context as a plain object, names unquoted")
        << script("window.context={result:{data:{gallery:{fields:{offerImgList:['" + o1 + "_b.jpg']}}}}};") << offerPage
        << "main" << QStringList{o1 + ".jpg"};
    // Two things are checked at once. The list stands in another variable, and
    // "window.contextPath" merely begins with "window.context", so its assignment must not be
    // taken for the offer's.
    QTest::newRow("offer: offerImgList outside window.context is no offer's")
        << script("var other = {\"offerImgList\":[\"" + o1 + ".jpg\"]}; window.contextPath = '/x';") << offerPage << "main"
        << QStringList();
    // The first character of "==" is also the sign of an assignment. Taking it for one would make
    // the object that follows into the offer's data.
    QTest::newRow("offer: a comparison with window.context assigns nothing")
        << script("if (window.context == null) x = {\"offerImgList\":[\"" + o1 + ".jpg\"]};") << offerPage << "main"
        << QStringList();
    // The doubled escapes are C++'s own: the page text holds \" around each name. Here one layer
    // of escapes comes off before the JSON can be read; the slashes are written plainly.
    QTest::newRow("offer: packed context data read by JSON.parse")
        << script("window.context = JSON.parse('{\\\"result\\\":{\\\"data\\\":{\\\"offerImgList\\\":[\\\"" + o1
                  + ".jpg\\\"]}}}');")
        << offerPage << "main" << QStringList{o1 + ".jpg"};
    // Of five pictures one remains. The cover has another class, "od-gallery-imgx" is a longer
    // name and not the gallery picture's, and the last one lies in a recommendation block. The two
    // left are sizes of one picture: ".310x310.jpg" and "_b.jpg" both reduce to the first address
    // with ".jpg".
    QTest::newRow("offer: the rendered gallery without data, the cover left out")
        << "<div class=\"od-gallery\"><div class=\"od-gallery-video-cover\" style=\"background:url(" + o2
               + ".jpg)\"></div><img class=\"od-gallery-img\" src=\"" + o1 + ".310x310.jpg\"><img class=\"od-gallery-img\" src=\""
               + o1 + "_b.jpg\"><img class=\"od-gallery-imgx\" src=\"" + o2 + ".jpg\"></div>"
               "<div class=\"shop-recommend\"><img class=\"od-gallery-img\" src=\"" + o2 + ".jpg\"></div>"
        << offerPage << "main" << QStringList{o1 + ".jpg"};
    QTest::newRow("offer: tiles as backgrounds are no pictures of the item")
        << "<a class=\"offer-card\"><div class=\"offer-card-img\" style=\"background-image:url(" + o2 + ".220x220.jpg)\"></div></a>"
               + context("{\"gallery\":{\"fields\":{\"offerImgList\":[\"" + o1 + ".jpg\"]}}}")
        << offerPage << "main" << QStringList{o1 + ".jpg"};
    QTest::newRow("offer: subject")
        << "<title>杯子 - 阿里巴巴</title>" + context("{\"gallery\":{\"fields\":{\"subject\":\" 真 名 \"}}}") << offerPage
        << "title" << QStringList{QStringLiteral("真 名")};
    QTest::newRow("offer: without a subject the title loses its suffix")
        << QStringLiteral("<title>杯子 - 阿里巴巴</title>") << offerPage << "title" << QStringList{QStringLiteral("杯子")};
    // A value needs a picture to be a colour, so "无图" is left out and the size property gives
    // nothing. The property's own name, "颜色", does not decide this; only the values' pictures do.
    QTest::newRow("offer: skuProps values with a picture, a prop without pictures gives none")
        << context(QStringLiteral("{\"skuModel\":{\"skuProps\":[{\"prop\":\"颜色\",\"value\":[{\"name\":\"亮黑\",\"imageUrl\":\"")
                   + o1 + QStringLiteral(".220x220.jpg\"},{\"name\":\"无图\"}]},{\"prop\":\"尺码\",\"value\":[{\"name\":\"L\"}]}],"
                                         "\"skuInfoMap\":{\"亮黑&gt;L\":{\"skuId\":1}}}}"))
        << offerPage << "colours" << QStringList{QStringLiteral("亮黑 = ") + o1 + ".jpg"};
    QTest::newRow("offer: a value's picture outside skuProps is no colour")
        << context(QStringLiteral("{\"other\":[{\"value\":[{\"name\":\"x\",\"imageUrl\":\"") + o1 + ".jpg\"}]}]}")
        << offerPage << "colours" << QStringList();
    QTest::newRow("offer: detailUrl")
        << context("{\"description\":{\"fields\":{\"detailUrl\":\"https:\\/\\/itemcdn.tmall.com\\/1688offer\\/icoss9\"}}}")
        << offerPage << "descAddress" << QStringList{"https://itemcdn.tmall.com/1688offer/icoss9"};
    // What was found is tested before it is accepted: an address with a script scheme is treated
    // as if there were none, and the field is one empty string.
    QTest::newRow("offer: a detailUrl that is no address")
        << context("{\"description\":{\"fields\":{\"detailUrl\":\"javascript:x\"}}}") << offerPage << "descAddress"
        << QStringList{QString()};
    // The gallery's video wins although another one is written earlier in the data, so the first
    // match in the text must not be taken straight away. The cover beside it is a picture and is
    // passed over even though it comes before the video's own address.
    QTest::newRow("offer: the gallery's video before another named one, never its cover")
        << context("{\"mainVideoUrl\":\"" + offerVideo.arg(11) + "\",\"gallery\":{\"fields\":{\"video\":{\"coverUrl\":\"" + o1
                   + ".jpg\",\"videoUrl\":\"" + offerVideo.arg(12) + "\"}}}}")
        << offerPage << "video" << QStringList{"https:" + offerVideo.arg(12)};
    QTest::newRow("offer: wirelessVideo's videoUrls")
        << context("{\"wirelessVideo\":{\"videoUrls\":{\"android\":\"" + offerVideo.arg(13) + "\"}}}") << offerPage << "video"
        << QStringList{"https:" + offerVideo.arg(13)};

    // Description.
    QTest::newRow("description: the https branch of a descUrl expression")
        << script("g = {descUrl: location.protocol==='http:' ? '//dscnew.taobao.com/i1/1/desc.htm?var=desc' : "
                  "'//desc.alicdn.com/i1/1/desc.htm?var=desc', other: '//x.alicdn.com/y'};")
        << https << "descAddress" << QStringList{"https://desc.alicdn.com/i1/1/desc.htm?var=desc"};
    // The https address is preferred although it is written second, and the two even name
    // different hosts, so the result shows which of them was used.
    QTest::newRow("description: httpsDescUrl before descUrl")
        << script("TShop.Setup({\"api\":{\"descUrl\":\"//dsc.taobaocdn.com/i1/d\",\"httpsDescUrl\":\"//desc.alicdn.com/i1/d\"}});")
        << tmall << "descAddress" << QStringList{"https://desc.alicdn.com/i1/d"};
    QTest::newRow("description: an http page's description on http")
        << script("x={\"descUrl\":\"\\/\\/desc.alicdn.com\\/i1\\/d?v=1\"}") << "http://127.0.0.1:8080/item.htm"
        << "descAddress" << QStringList{"http://desc.alicdn.com/i1/d?v=1"};
    QTest::newRow("description: no script address")
        << script("x={descUrl: 'javascript:void(0)'}") << https << "descAddress" << QStringList{QString()};
    // The third picture follows the closing tag and is not listed, so the description ends with
    // its own element. Inside it the lazy address goes before the placeholder, and the suffix
    // "_790x10000.jpg" is cut.
    QTest::newRow("description: inline in J_DivItemDesc, lazy pictures")
        << "<div id=\"J_DivItemDesc\"><p><img data-ks-lazyload=\"" + a + "\" src=\"//img.alicdn.com/spaceball.gif\"><img src=\"" + b
               + "_790x10000.jpg\"></p></div><img src=\"" + c + "\">"
        << https << "descPictures" << QStringList{A, B};
    // A description's picture may also be a background, as the last one here. The skipped
    // recommendation stands between the two that count, so reading has to go on after it.
    QTest::newRow("description: descV8-container, a recommendation inside left out")
        << "<div class=\"descV8-container\"><div class=\"descV8-singleImage\"><img data-src=\"" + a
               + "_q50.jpg_.webp\" src=\"//g.alicdn.com/s.gif\"></div><div class=\"RecommendInfo--inDesc--1\"><img src=\"" + b
               + "\"></div><div style=\"background:url(" + c + ")\"></div></div>"
        << https << "descPictures" << QStringList{A, C};
    QTest::newRow("description: #description")
        << "<div id=\"description\"><div class=\"content\"><img src=\"" + a + "\"></div></div>" << https << "descPictures"
        << QStringList{A};

    // Video.
    const QString mp4 = QStringLiteral("//cloud.video.taobao.com/play/u/1/p/1/e/6/t/1/%1.mp4");
    QTest::newRow("video: a <video> in the gallery")
        << "<div class=\"PicGallery--root--1\"><div><video src=\"" + mp4.arg(1) + "\"></video></div></div>" << https << "video"
        << QStringList{"https:" + mp4.arg(1)};
    // A video's query is kept, unlike a picture's: "?auth=k" is part of the expected address. The
    // .mp4 test therefore has to look at the path before the question mark and not at the end of
    // the text.
    QTest::newRow("video: a <video>'s <source> in the gallery")
        << "<div class=\"PicGallery--root--1\"><video><source src=\"" + mp4.arg(2) + "?auth=k\" type=\"video/mp4\"></video></div>"
        << https << "video" << QStringList{"https:" + mp4.arg(2) + "?auth=k"};
    QTest::newRow("video: a <video> outside the gallery is not the item's")
        << "<div class=\"PicGallery--root--1\"></div><video src=\"" + mp4.arg(3) + "\"></video>" << https << "video"
        << QStringList{QString()};
    // The 2017–2020 gallery: a lib-video player beside the strip, the same video in a second
    // encoding in #item-flash (a 2018 Tmall page; its video was missed).
    const QString encoded = QStringLiteral("//cloud.video.taobao.com/play/u/2201/p/%1/e/6/t/1/210987.mp4");
    // Both players show one video, so only one address is wanted, and the first in the page is
    // taken. The next row turns the two around and expects the other encoding, which shows that
    // neither container is preferred.
    QTest::newRow("video: a lib-video in the 2018 gallery, its second encoding in #item-flash: the first")
        << "<div class=\"tb-gallery\"><div class=\"tb-booth\"><video class=\"lib-video\" src=\"" + encoded.arg(1)
               + "\"></video></div><ul id=\"J_UlThumb\"><li><img src=\"" + a + "\"></li></ul></div>"
               + "<div id=\"item-flash\"><video><source src=\"" + encoded.arg(2) + "\"></video></div>"
        << https << "video" << QStringList{"https:" + encoded.arg(1)};
    QTest::newRow("video: the #item-flash encoding first is the one taken")
        << "<div id=\"item-flash\"><div><video src=\"" + encoded.arg(2) + "\"></video></div></div>"
               + "<div class=\"tm-gallery\"><video class=\"lib-video\" src=\"" + encoded.arg(1) + "\"></video></div>"
        << https << "video" << QStringList{"https:" + encoded.arg(2)};
    QTest::newRow("video: a <video>'s <source> in the 2017 gallery")
        << "<div class=\"tb-gallery\"><video><source src=\"" + mp4.arg(10) + "\" type=\"video/mp4\"></video></div>"
        << https << "video" << QStringList{"https:" + mp4.arg(10)};
    // The gallery holds an inner div that closes first, so its end can be found only by counting
    // nested tags. Counted rightly, the video after it lies outside and is not taken.
    QTest::newRow("video: a <video> after the 2018 gallery closed is not the item's")
        << "<div class=\"tb-gallery\"><div></div></div><div><video src=\"" + mp4.arg(11) + "\"></video></div>" << https
        << "video" << QStringList{QString()};
    // A player with an unusable address does not end the search: the .m3u8 is passed over and the
    // script data is still asked. The row with a blob: address checks the same for today's
    // gallery.
    QTest::newRow("video: a non-.mp4 player in #item-flash gives way to the data")
        << "<div id=\"item-flash\"><video src=\"//cloud.video.taobao.com/play/u/1/e/1/t/1/12.m3u8\"></video></div>"
               + script("{\"imgVedioUrl\":\"" + mp4.arg(12) + "\"}")
        << https << "video" << QStringList{"https:" + mp4.arg(12)};
    QTest::newRow("video: a blob: player gives way to the data")
        << "<div class=\"PicGallery--root--1\"><video src=\"blob:https://item.taobao.com/0a1b\"></video></div>"
               + script("{\"videos\":[{\"url\":\"" + mp4.arg(4) + "\"}]}")
        << https << "video" << QStringList{"https:" + mp4.arg(4)};
    // The entry in the list of videos wins over a field that merely has video in its name,
    // although that field stands first in the script.
    QTest::newRow("video: the listed video before a named one")
        << script("{\"mainVideoUrl\":\"" + mp4.arg(5) + "\",\"videos\":[{\"videoId\":\"6\",\"url\":\"" + mp4.arg(6) + "\"}]}")
        << https << "video" << QStringList{"https:" + mp4.arg(6)};
    QTest::newRow("video: videoDetail.url")
        << script("g = {videoDetail: {videoId: 7, url: '" + mp4.arg(7) + "'}};") << https << "video"
        << QStringList{"https:" + mp4.arg(7)};
    QTest::newRow("video: a name holding the misspelt vedio")
        << script("{\"imgVedioUrl\":\"" + mp4.arg(8) + "\"}") << https << "video" << QStringList{"https:" + mp4.arg(8)};
    QTest::newRow("video: only an .mp4 counts")
        << script("{\"imgVedioUrl\":\"//cloud.video.taobao.com/play/u/1/e/1/t/1/9.swf\",\"videos\":[{\"url\":\"//v/9.m3u8\"}]}")
        << https << "video" << QStringList{QString()};

    // Pages that would cost much more than their length if the reading went back over them.
    QTest::newRow("hostile: containers nested beyond what is followed")
        << script(QString(100000, u'{') + "\"item\":{\"images\":[\"" + a + "\"]}") << https << "main" << QStringList();
    // The quotes open and close on one line, 100000 of each kind, and must not swallow the data on
    // the next line. The picture after the line break is still expected, so the reader has to find
    // its footing again there.
    QTest::newRow("hostile: a long line of quotes that open no string, then data")
        << script(QString(100000, u'\'') + QString(100000, u'"') + "\n{\"item\":{\"images\":[\"" + a + "\"]}}") << https
        << "main" << QStringList{A};
    // The image lies inside all 20000 open options, yet one colour is expected, without a name.
    // Looking through the rest of the page once for each open option would take time that grows
    // with the square of their number.
    QTest::newRow("hostile: options that never close")
        << QString("<div class=\"SkuContent--valueItem--1\"><span>").repeated(20000) + "<img class=\"skuIcon\" src=\"" + a + "\">"
        << https << "colours" << QStringList{" = " + A};
    // Each closing bracket of the other kind used to look through every open container.
    QTest::newRow("hostile: many closing brackets of the other kind under open containers")
        << script(QString(300, u'[') + QString(1000000, u'}') + QString(300, u']') + "{\"item\":{\"images\":[\"" + a + "\"]}}")
        << https << "main" << QStringList{A};
    QTest::newRow("hostile: many description keys")
        << script(QString("descUrl:").repeated(50000) + "'" + a + "'") << https << "descAddress" << QStringList{QString()};
}

// One shape of markup or data per row, one field of the listing checked.
void TestItemListing::listingShapes()
{
    QFETCH(QString, page);
    QFETCH(QString, address);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);

    // The page is a string already, so no decoding takes part in these rows. Field() picks out the
    // one value to compare, wrapped as the expected column is.
    QCOMPARE(Field(ReadItemListing(page, address), field), expected);
}

// A suffix goes only when a dash or underscore stands before it and what follows is known as a
// marketplace's. Rows without such an end must come back unchanged, because a dash is common in
// real item names.
void TestItemListing::pageTitles_data()
{
    QTest::addColumn<QString>("pageTitle");
    QTest::addColumn<QString>("title");

    QTest::newRow("Taobao") << QStringLiteral("连衣裙-淘宝网") << QStringLiteral("连衣裙");
    QTest::newRow("Tmall") << QStringLiteral("杯子-tmall.com天猫") << QStringLiteral("杯子");
    QTest::newRow("Tmall, older") << QStringLiteral("杯子-天猫Tmall.com") << QStringLiteral("杯子");
    // Cutting goes on until no suffix is left: first "-理想生活上天猫" goes, then "-天猫Tmall.com", which
    // is at the end only after the first cut.
    QTest::newRow("two suffixes") << QStringLiteral("杯子-天猫Tmall.com-理想生活上天猫") << QStringLiteral("杯子");
    QTest::newRow("blanks around the dash") << QStringLiteral("  连衣裙  -  淘宝网 ") << QStringLiteral("连衣裙");
    QTest::newRow("underscore") << QStringLiteral("连衣裙_淘宝网") << QStringLiteral("连衣裙");
    // The last dash belongs to the suffix and the first to the name, so cutting at the first dash
    // would shorten the name to "T恤".
    QTest::newRow("a dash in the name stays") << QStringLiteral("T恤-男-淘宝网") << QStringLiteral("T恤-男");
    QTest::newRow("1688") << QStringLiteral("304不锈钢电热水壶 - 阿里巴巴") << QStringLiteral("304不锈钢电热水壶");
    QTest::newRow("1688.com") << QStringLiteral("电热水壶-1688.com") << QStringLiteral("电热水壶");
    QTest::newRow("no suffix") << QStringLiteral("天猫精灵-音箱") << QStringLiteral("天猫精灵-音箱");
    QTest::newRow("a login page's title") << QStringLiteral("淘宝网 - 淘！我喜欢") << QStringLiteral("淘宝网 - 淘！我喜欢");
    QTest::newRow("the marketplace alone") << QStringLiteral("淘宝网") << QStringLiteral("淘宝网");
    // An empty title is a possible result, so callers need a name for that case; ItemFolderName
    // uses its own word when the title is empty.
    QTest::newRow("nothing before the suffix") << QStringLiteral("-淘宝网") << QString();
    QTest::newRow("blanks inside collapsed") << QStringLiteral("a\n\tb-淘宝网") << QStringLiteral("a b");
}

void TestItemListing::pageTitles()
{
    QFETCH(QString, pageTitle);
    QFETCH(QString, title);
    QCOMPARE(ItemTitleOfPageTitle(pageTitle), title);
}

void TestItemListing::classModulePrefix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("hashed") << "PicGallery--thumbnailPic--1spSzep" << "PicGallery--thumbnailPic";
    // The cut is made at the second double dash and not at the last, because a hash may hold
    // dashes itself. Cutting at the last one would leave "SkuContent--valueItem--1Z7", which
    // matches no known class.
    QTest::newRow("hash holding dashes") << "SkuContent--valueItem--1Z7--bPZn" << "SkuContent--valueItem";
    QTest::newRow("no hash") << "SkuContent--valueItem" << "SkuContent--valueItem";
    QTest::newRow("no module") << "skuIcon" << "skuIcon";
    QTest::newRow("empty") << "" << "";
}

void TestItemListing::classModulePrefix()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    // The result is turned into a QString so that both sides of QCOMPARE have one type. The string
    // it is taken from is a variable of this test and lives until after the comparison.
    QCOMPARE(ClassModulePrefix(name).toString(), prefix);
}

void TestItemListing::descriptionAnswers_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("pictures");

    // The marker %1 stands here twice, and arg fills both places with the same value: hood.arg(1)
    // gives server i1 and picture hoodD1. A call for picture 3 therefore also expects it on server
    // i3.
    const QString hood = QStringLiteral("https://img.alicdn.com/imgextra/i%1/105432109/O1CN01hoodD%1_!!105432109.%2");
    QTest::newRow("Taobao: plain src, _790x10000, lazy with a placeholder, a background, a repeat")
        << "taobao_2019_desc.gbk.js" << "https://desc.alicdn.com/i7/590/760/598765432101/TB1dEsc0aUCXXXXXXXXXXXXXXXX.desc"
        << QStringList{hood.arg(1).arg("jpg"), hood.arg(2).arg("jpg"), hood.arg(3).arg("png"), hood.arg(4).arg("jpg")};
    const QString chair = QStringLiteral("https://img.alicdn.com/imgextra/i%1/2201234567/O1CN01chairD%1_!!2201234567.jpg");
    QTest::newRow("Tmall: _790x10000 and lazy pictures with spaceballs")
        << "tmall_2018_desc.gbk.js" << "http://127.0.0.1:8080/desc.htm" << QStringList{chair.arg(1), chair.arg(2), chair.arg(3)};
}

// A description that names more pictures than any item has gives the first 2000, as a page
// gives of each kind: a hostile answer cannot make an item of 100 000 downloads.
void TestItemListing::descriptionPicturesCapped()
{
    QString markup;
    // The numbers make all addresses different, so dropping repeats cannot shorten the list and
    // the count below is due to the limit alone.
    for (int i = 0; i < 5000; ++i)
        markup += QStringLiteral("<img src=\"//img.alicdn.com/imgextra/i1/%1.jpg\">").arg(i);
    const QString answer = "var desc='" + markup + "';";
    const QStringList pictures = ReadDescriptionPictures(answer, QStringLiteral("https://desc.alicdn.com/d.desc"));
    // Together the three checks pin down which pictures stay: 2000 of them, counted from 0, so the
    // last is number 1999. The size alone would also fit a list that kept the last 2000 or some
    // other choice.
    QCOMPARE(pictures.size(), 2000);
    QCOMPARE(pictures.front(), QStringLiteral("https://img.alicdn.com/imgextra/i1/0.jpg"));
    QCOMPARE(pictures.back(), QStringLiteral("https://img.alicdn.com/imgextra/i1/1999.jpg"));
}

// The description answers, decoded as the program decodes them (GBK from the answer's type).
void TestItemListing::descriptionAnswers()
{
    QFETCH(QString, fixture);
    QFETCH(QString, address);
    QFETCH(QStringList, pictures);

    const QByteArray bytes = FixtureBytes(fixture);
    QVERIFY(!bytes.isEmpty());
    const QString answer = DecodePageText(bytes, "application/javascript;charset=GBK");
    // Plain markup is read as well, so a fixture that had lost its "var desc=" wrapper could still
    // give the right pictures. This line makes sure that the unwrapping really takes part in the
    // test.
    QVERIFY(answer.contains(QStringLiteral("var desc=")));
    QCOMPARE(ReadDescriptionPictures(answer, address), pictures);
}

void TestItemListing::descriptionMarkup_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("markup");

    QTest::newRow("escapes") << QStringLiteral(R"(var desc='<p a="1">it\'s \"x\" \\ \n\u5c3a\x41\/</p>';)")
                             << QStringLiteral("<p a=\"1\">it's \"x\" \\ \n尺A/</p>");
    QTest::newRow("double quotes, blanks") << QStringLiteral("\uFEFF  var   desc = \"<b>'x'</b>\" ;\n")
                                           << QStringLiteral("<b>'x'</b>");
    // A backslash before a line break continues the string on the next line, and both characters
    // vanish: the result is "ab", not "a", a break and "b".
    QTest::newRow("a continued line") << QStringLiteral("var desc='a\\\nb';") << QStringLiteral("ab");
    // An answer that was cut short still gives what arrived, so its pictures are not lost for want
    // of a closing quote.
    QTest::newRow("never closed runs to the end") << QStringLiteral("var desc='<img src=x>") << QStringLiteral("<img src=x>");
    QTest::newRow("plain markup") << QStringLiteral("<p><img src=\"//a/b.jpg\"></p>") << QStringLiteral("<p><img src=\"//a/b.jpg\"></p>");
    QTest::newRow("offer_details: its content") << QStringLiteral(R"(var offer_details={"content":"<p><img src=\"x\"><\/p>\n"};)")
                                                << QStringLiteral("<p><img src=\"x\"></p>\n");
    // Three traps before the real field: the word content is first a value and not a name, a brace
    // stands inside a string and must not close the object, and names and values may use either
    // kind of quote.
    QTest::newRow("offer_details: other names first, a value that reads content")
        << QStringLiteral(R"(var offer_details = { "id" : "content", 'n': [1, "}"], "content" : '<b>\u5c3a</b>' } ;)")
        << QStringLiteral("<b>尺</b>");
    // "contents" is a longer name and does not count. With nothing found the whole answer comes
    // back unchanged, as it does for an answer that is plain markup.
    QTest::newRow("offer_details: no content name is the markup itself")
        << QStringLiteral(R"(var offer_details={"contents":"<p>"};)") << QStringLiteral(R"(var offer_details={"contents":"<p>"};)");
    QTest::newRow("offer_details: content never closed runs to the end")
        << QStringLiteral(R"(var offer_details={"content":"<img src=x>)") << QStringLiteral("<img src=x>");
    QTest::newRow("a variable named var…") << QStringLiteral("variable='x'") << QStringLiteral("variable='x'");
    QTest::newRow("empty") << QString() << QString();
}

void TestItemListing::descriptionMarkup()
{
    QFETCH(QString, answer);
    QFETCH(QString, markup);
    QCOMPARE(DescriptionMarkup(answer), markup);
}

void TestItemListing::offerDetails_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("GBK, told by nothing but its bytes") << "offer_1688_desc.gbk.js" << QByteArray("application/javascript");
    QTest::newRow("GBK, declared") << "offer_1688_desc.gbk.js" << QByteArray("text/javascript; charset=GBK");
    QTest::newRow("UTF-8, told by nothing but its bytes") << "offer_1688_desc.utf8.js" << QByteArray("application/javascript");
    // The bytes win over the declared type. These bytes are UTF-8, and trusting the header would
    // turn the Chinese text into other characters, which the checks on the start and the end of
    // the markup would notice.
    QTest::newRow("UTF-8, though the answer says GBK") << "offer_1688_desc.utf8.js" << QByteArray("text/javascript;charset=gbk");
}

// 1688's "var offer_details={"content":"…"}" answers in either encoding, decoded by their
// evidence as pages are: the same text and the same pictures, in order, each once.
void TestItemListing::offerDetails()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, contentType);

    const QByteArray bytes = FixtureBytes(fixture);
    QVERIFY(!bytes.isEmpty());
    const QString answer = DecodePageText(bytes, contentType);
    const QString markup = DescriptionMarkup(answer);
    // On failure the first 120 characters are printed, enough to see whether the encoding was
    // taken wrongly or the wrapper was left on.
    QVERIFY2(markup.startsWith(QStringLiteral("<div id=\"offer-template-0\"><p><span style=\"font-size:14px;\">产品参数：容量1.7升")),
             qPrintable(markup.left(120)));
    // The end is checked too, since text may begin well and still be cut off or misread later. The
    // curly quotes and wide colon are characters beyond ASCII that both encodings hold in
    // different bytes.
    QVERIFY(markup.contains(QStringLiteral("温馨提示：“正品保障”</p></div>")));
    const QString picture = QStringLiteral("https://cbu01.alicdn.com/img/ibank/O1CN01kettleDesc%1_!!2212345678-0-cib.%2");
    const QString address = QStringLiteral("https://itemcdn.tmall.com/1688offer/icoss0a1b2c3d4e5f60718293a4b5c6d7e8f9712345678901");
    // The outer parentheses are needed: the preprocessor does not see braces as a group, so
    // without them the commas in the list would split it into several arguments of QCOMPARE.
    QCOMPARE(ReadDescriptionPictures(answer, address),
             (QStringList{picture.arg(1).arg("jpg"), picture.arg(2).arg("png"), picture.arg(3).arg("jpg")}));
}

// The limit is 60 UTF-16 units, which is what QString counts; a character beyond the basic plane
// takes two. Several rows depend on the order of the steps: format characters go first, then the
// cut and the trimming, and the device names are looked at last.
void TestItemListing::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");

    const QString sixty = QString(60, u'长');
    QTest::newRow("a plain name") << QStringLiteral("连衣裙") << QStringLiteral("连衣裙");
    QTest::newRow("each forbidden character") << "a\\b/c:d*e?f\"g<h>i|j" << "a_b_c_d_e_f_g_h_i_j";
    QTest::newRow("control characters") << QStringLiteral("a\tb\u0001c\u007Fd\u0085e") << "a_b_c_d_e";
    QTest::newRow("blanks and dots at both ends") << QStringLiteral(" \t..连衣裙 . ") << QStringLiteral("连衣裙");
    QTest::newRow("ideographic blanks") << QStringLiteral("\u3000连衣裙\u3000") << QStringLiteral("连衣裙");
    QTest::newRow("inner blanks and dots stay") << "a. b" << "a. b";
    QTest::newRow("60 units stay") << sixty << sixty;
    QTest::newRow("61 units are cut") << sixty + u'x' << sixty;
    // The pair fills units 60 and 61, so a plain cut after 60 would keep its first half. Leaving
    // the whole pair out gives 59 units, one less than allowed.
    QTest::newRow("a pair at the cut is left out whole")
        << QString(59, u'a') + QStringLiteral("\U0001F600") << QString(59, u'a');
    QTest::newRow("a pair inside stays") << QStringLiteral("\U0001F600a") << QStringLiteral("\U0001F600a");
    // The first 60 units are 58 letters, a blank and a dot. The cut itself brings the blank and
    // dot to the end, so trimming only before the cut would miss them.
    QTest::newRow("the cut end is trimmed") << QString(58, u'a') + " .xyz" << QString(58, u'a');
    QTest::newRow("an unpaired surrogate") << QString(QChar(0xD800)) + "a" << "_a";
    // The fallback is for names of which nothing is left. Replaced characters do leave something,
    // so three question marks become three underscores and not the fallback.
    QTest::newRow("forbidden characters alone are a name") << "???" << "___";
    QTest::newRow("device names") << "CON" << "CON_";
    // Windows reserves these names whatever extension follows, so the underscore has to go before
    // the first dot; "com1.jpg_" would still name the device. Case does not matter, as the small
    // letters here show.
    QTest::newRow("device names with a dot") << "com1.jpg" << "com1_.jpg";
    QTest::newRow("a longer word is no device") << "CONSOLE" << "CONSOLE";
    // The underscore makes 60 units into 61, so one x is given up at the end: "con_." is 5 units,
    // and with 55 more the name is back at 60.
    QTest::newRow("a device name at the longest") << "con." + QString(56, u'x') << "con_." + QString(55, u'x');
    // Before the cut this is no device name. The cut drops the x, trimming drops the 57 blanks,
    // and "AUX" remains, so the test for device names has to come after both.
    QTest::newRow("a device name left by the cut") << "AUX" + QString(57, u' ') + "x" << "AUX_";
    QTest::newRow("empty gives the fallback") << "" << "fallback";
    QTest::newRow("dots alone give the fallback") << " ... " << "fallback";
    // Format characters show nothing, or turn the text around: "abc\u202Egpj.exe" shows as "abcexe.jpg".
    QTest::newRow("a right-to-left override goes") << QStringLiteral("abc\u202Egpj.exe") << "abcgpj.exe";
    // The order matters: the zero-width space is no blank, so trimming first would stop at it and
    // leave the blank behind it at the start of the name.
    QTest::newRow("zero-width spaces go, and blanks behind them are trimmed")
        << QStringLiteral("\u200B 连衣裙 \u200B") << QStringLiteral("连衣裙");
    QTest::newRow("a byte order mark, a soft hyphen and a joiner go")
        << QStringLiteral("\uFEFFa\u00ADb\u200Dc\u2066d\u2069") << "abcd";
    // These characters take two units each in a QString, so looking at single units would not
    // recognise them; the pair has to be judged as one character. The next row shows that other
    // pairs stay.
    QTest::newRow("a format character beyond the basic plane goes")
        << QStringLiteral("a\U000E0001b\U0001D173c") << "abc";
    QTest::newRow("other characters beyond the basic plane stay") << QStringLiteral("a\U0001F600b") << QStringLiteral("a\U0001F600b");
    QTest::newRow("format characters alone give the fallback") << QStringLiteral("\u200E\u200F\u202A") << "fallback";
}

void TestItemListing::utf8Prefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("ASCII within the bytes stays") << "abc" << 3 << "abc";
    QTest::newRow("ASCII beyond is cut") << "abcd" << 3 << "abc";
    QTest::newRow("a three-byte character that fits whole") << QStringLiteral("长长") << 6 << QStringLiteral("长长");
    // Each of these characters takes three bytes in UTF-8. Two need six, so with five allowed only
    // the first fits, and two bytes stay unused.
    QTest::newRow("a three-byte character is never cut") << QStringLiteral("长长") << 5 << QStringLiteral("长");
    QTest::newRow("a two-byte character is never cut") << QStringLiteral("aé") << 2 << "a";
    // The letter takes one byte and the pair four, five in all. With four allowed the pair goes as
    // a whole; half of it would not be valid text.
    QTest::newRow("a surrogate pair goes whole") << QStringLiteral("a\U0001F600") << 4 << "a";
    QTest::newRow("a surrogate pair stays whole") << QStringLiteral("a\U0001F600") << 5 << QStringLiteral("a\U0001F600");
    QTest::newRow("no bytes") << QStringLiteral("长") << 0 << "";
}

void TestItemListing::utf8Prefix()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, prefix);
    QCOMPARE(Utf8Prefix(text, maxBytes), prefix);
    QVERIFY(Utf8Size(prefix) <= maxBytes);
    // Utf8Size is checked against Qt's real encoding, because the limits on names rely on it.
    // After the first comparison the expected prefix equals the result, so these checks hold for
    // the result as well.
    QCOMPARE(Utf8Size(prefix), prefix.toUtf8().size());
}

void TestItemListing::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(SafeFileName(name, QStringLiteral("fallback")), safe);
}

// The folder's name is the title, an underscore and the item's id. The title is shortened so that
// the id stays whole; a number in brackets follows only when the name is taken.
void TestItemListing::itemFolderName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("folder");

    const QString taobao = QStringLiteral("https://item.taobao.com/item.htm?id=123");
    QTest::newRow("title and id") << QStringLiteral("连衣裙") << taobao << QStringList() << QStringLiteral("连衣裙_123");
    QTest::newRow("no id") << QStringLiteral("连衣裙") << "https://item.taobao.com/item.htm?spm=1" << QStringList()
                           << QStringLiteral("连衣裙");
    QTest::newRow("id among other items") << QStringLiteral("杯子") << "https://detail.tmall.com/item.htm?spm=a1z10&id=456&ns=1"
                                          << QStringList() << QStringLiteral("杯子_456");
    QTest::newRow("taken once") << QStringLiteral("连衣裙") << taobao << QStringList{QStringLiteral("连衣裙_123")}
                                << QStringLiteral("连衣裙_123 (2)");
    // Counting starts at 2 and goes on until a free name is found: the plain name and " (2)" are
    // both taken, so " (3)" is the answer.
    QTest::newRow("taken twice") << QStringLiteral("连衣裙") << taobao
                                 << QStringList{QStringLiteral("连衣裙_123"), QStringLiteral("连衣裙_123 (2)")}
                                 << QStringLiteral("连衣裙_123 (3)");
    QTest::newRow("another name taken is no matter") << QStringLiteral("连衣裙") << taobao << QStringList{QStringLiteral("连衣裙")}
                                                     << QStringLiteral("连衣裙_123");
    QTest::newRow("empty title") << QString() << taobao << QStringList() << QStringLiteral("宝贝_123");
    QTest::newRow("forbidden characters") << QStringLiteral("黑色/加绒: 卫衣?") << taobao << QStringList()
                                          << QStringLiteral("黑色_加绒_ 卫衣__123");
    // The 60 units are for the title alone. The id comes after the cut and is whole, so the name
    // is 64 units long here.
    QTest::newRow("a long title is cut before the id") << QString(70, u'长') << taobao << QStringList()
                                                      << QString(60, u'长') + "_123";
    // The id is decoded first, %2F to a slash, and made safe after that. In the other order the
    // slash would get into the name and make a folder inside a folder.
    QTest::newRow("an id made safe") << "x" << "https://item.taobao.com/item.htm?id=1%2F2" << QStringList() << "x_1_2";
    QTest::newRow("an empty id") << "x" << "https://item.taobao.com/item.htm?id=" << QStringList() << "x";
    // 60 characters of three bytes and 32 of an id took 277 bytes, and " (2)" more: beyond the
    // 255 bytes that a name may take. The title gives way, never inside a character.
    const QString longId = QString(32, u'号');
    const QString idAddress = QStringLiteral("https://item.taobao.com/item.htm?id=") + longId;
    // The id takes 96 bytes and the underscore 1, so 103 of the 200 are left for the title. Of its
    // three-byte characters 34 fit, 102 bytes, and the name has 199 bytes in all.
    QTest::newRow("a long title and a non-ASCII id stay within 200 bytes")
        << QString(60, u'长') << idAddress << QStringList() << QString(34, u'长') + u'_' + longId;
    // The same 103 bytes hold 25 characters of four bytes, 100 bytes, which gives 197 in all.
    // Three bytes stay unused because no character is split.
    QTest::newRow("four-byte characters give way whole")
        << QStringLiteral("\U0001F600").repeated(30) << idAddress << QStringList()
        << QStringLiteral("\U0001F600").repeated(25) + u'_' + longId;
    // The 34 characters and the blank fill the 103 bytes exactly and the last character no longer
    // fits. The blank is then at the end and is trimmed, so no blank stands before the underscore.
    QTest::newRow("the cut end is trimmed")
        << QString(34, u'长') + QStringLiteral(" 长") << idAddress << QStringList() << QString(34, u'长') + u'_' + longId;
    // The number is added after the title was shortened: 199 bytes and 4 for " (2)" make 203. The
    // limit of 200 is therefore one for the name without its number.
    QTest::newRow("taken, with its number still far within 255 bytes")
        << QString(60, u'长') << idAddress << QStringList{QString(34, u'长') + u'_' + longId}
        << QString(34, u'长') + u'_' + longId + QStringLiteral(" (2)");
    QTest::newRow("a 1688 offer's number") << QStringLiteral("水壶") << "https://detail.1688.com/offer/712345678901.html?spm=a1"
                                           << QStringList() << QStringLiteral("水壶_712345678901");
    // The offer's number is found by the form of the path, wherever the page is served from; the
    // host in this address is a local one.
    QTest::newRow("a 1688 offer served elsewhere") << QStringLiteral("水壶")
                                                   << "http://127.0.0.1:8080/detail.1688.com/offer/712345678901.html"
                                                   << QStringList() << QStringLiteral("水壶_712345678901");
    // Where both are present the id in the query wins, so the name ends in 8 and not in the 7 from
    // the path.
    QTest::newRow("an id query before the offer's number") << "x" << "https://detail.1688.com/offer/7.html?id=8"
                                                           << QStringList() << "x_8";
    QTest::newRow("an offer path without a number") << "x" << "https://detail.1688.com/offer/a7.html" << QStringList() << "x";
    QTest::newRow("an offer path of another page") << "x" << "https://detail.1688.com/offer/7.htm" << QStringList() << "x";
}

void TestItemListing::itemFolderName()
{
    QFETCH(QString, title);
    QFETCH(QString, address);
    QFETCH(QStringList, taken);
    QFETCH(QString, folder);
    QCOMPARE(ItemFolderName(title, address, TakenOf(taken)), folder);
    // The bound is the 200 bytes with room for a short number behind them. It is tested on the
    // expected name, which equals the result once the line above has passed, so it also guards
    // rows added later.
    QVERIFY(folder.toUtf8().size() <= 210);
}

void TestItemListing::colourFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("file");

    QTest::newRow("a name with a slash") << QStringLiteral("黑色/加绒") << "jpg" << QStringList() << QStringLiteral("黑色_加绒.jpg");
    // Names are compared with their extension, and the number goes before it: "黑色 (2).png". Put at
    // the very end it would spoil the file's type.
    QTest::newRow("a repeated name") << QStringLiteral("黑色") << "png" << QStringList{QStringLiteral("黑色.png")}
                                     << QStringLiteral("黑色 (2).png");
    QTest::newRow("repeated twice") << QStringLiteral("黑色") << "jpg"
                                    << QStringList{QStringLiteral("黑色.jpg"), QStringLiteral("黑色 (2).jpg")}
                                    << QStringLiteral("黑色 (3).jpg");
    QTest::newRow("no name") << QString() << "jpg" << QStringList() << QStringLiteral("颜色.jpg");
    // A name of blanks alone counts as no name, so the fallback is used; it can be taken like any
    // other name and then gets a number.
    QTest::newRow("no name, repeated") << "  " << "jpg" << QStringList{QStringLiteral("颜色.jpg")} << QStringLiteral("颜色 (2).jpg");
    // The dot at the end of the name is trimmed before the extension is added, so the result has
    // one dot and not two.
    QTest::newRow("a trailing dot does not double") << QStringLiteral("白色.") << "webp" << QStringList()
                                                    << QStringLiteral("白色.webp");
    // An empty extension leaves out the dot as well, since a name ending in a dot is one that
    // Windows does not keep.
    QTest::newRow("no extension") << QStringLiteral("白色") << "" << QStringList() << QStringLiteral("白色");
}

void TestItemListing::colourFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QStringList, taken);
    QFETCH(QString, file);
    QCOMPARE(ColourFileName(name, extension, TakenOf(taken), QStringLiteral("颜色")), file);
}

// A predicate that takes every name ends the search instead of running forever.
void TestItemListing::uniqueNameGivesUp()
{
    // An empty string is the sign that no free name was found, so whoever calls this has to check
    // for it before making a file or folder.
    QCOMPARE(UniqueName(QStringLiteral("x"), QString(), [](const QString&) { return true; }), QString());
    // A NameTaken made without a function counts as nothing taken: the first candidate comes back
    // without a number and the missing function is not called.
    QCOMPARE(UniqueName(QStringLiteral("x"), QStringLiteral(".jpg"), NameTaken()), QStringLiteral("x.jpg"));
}

// Makes a main function with a core application only, so the tests need no display. The include
// below brings in the meta-object code for the class; moc writes it from this source file because
// the class with Q_OBJECT is declared here and not in a header.
QTEST_GUILESS_MAIN(TestItemListing)

#include "test_item_listing.moc"
