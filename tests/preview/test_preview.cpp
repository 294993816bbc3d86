// Tests of the three preview pages, down to the bytes that land in the preview file.

#include "ansi_codepage.h"
#include "app_error.h"
#include "preview_pages.h"
#include "text_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// GB18030 bytes of the Chinese pieces of the gallery.
const QByteArray kDi("\xB5\xDA");                                  // 第
const QByteArray kZhang("\xD5\xC5");                               // 张
const QByteArray kYaHei("\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA");       // 微软雅黑

// Takes the height as typed and the box height as separate texts, so the expected box height is
// stated by the caller and not worked out here. The result holds GB18030 bytes and can be compared
// only with file bytes.
QByteArray GalleryStyle(const QByteArray& height, const QByteArray& boxHeight)
{
    // The lone "px;" in the div rule belongs to the expected text; the comparison is byte for
    // byte, so it has to stay.
    return "<style type=\"text/css\">body {background-color: #f1f1f1;text-align:center;}img{height:" + height
        + "px;}div{px;float:left;margin:5px;font-family:\"" + kYaHei + "\";font-size:14px;height:" + boxHeight
        + "px;background-color:#FFF;}</style>";
}

// Address and size text go in as given: a caller must pass them already escaped and add the CR LF
// itself.
QByteArray GalleryRowLine(const QByteArray& address, int number, const QByteArray& sizeText)
{
    return "<div><img src=\"" + address + "\" /><br style=\"padding-top:5px;\">" + kDi + " "
        + QByteArray::number(number) + " " + kZhang + " [ " + sizeText + " ]</div>";
}

// Pairs the two lists by position. The addresses set the number of rows; a missing size text
// becomes an empty string.
QList<preview::GalleryRow> GalleryRows(const QStringList& addresses, const QStringList& sizeTexts)
{
    QList<preview::GalleryRow> rows;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        rows.append({addresses[i], sizeTexts.value(i)});
    return rows;
}

// What the preview file holds after the lines have been written into it.
QByteArray WrittenBytes(const QStringList& lines)
{
    // Declared before the file, so it is destroyed after it: the file is closed by the time the
    // folder is removed.
    QTemporaryDir dir;
    // The failure texts match no expected value, so a failure here shows up as a readable
    // mismatch. An empty result would pass for the 0-byte file that fullSizeBytes expects.
    if (!dir.isValid())
        return "<no temporary folder>";
    const QString path = dir.filePath(QStringLiteral("Preview.html"));
    WriteAnsiLines(path, lines);
    QFile file(path);
    // Opened without the Text flag, so that CR LF reaches the comparison untranslated.
    if (!file.open(QIODevice::ReadOnly))
        return "<no file written>";
    return file.readAll();
}

// Only galleryBytes needs this check: the style piece puts Chinese text into every gallery page,
// while the bytes expected of the other two pages are plain ASCII.
bool AnsiIsGb18030()
{
    return AnsiCodePageName() == "GB18030";
}

} // namespace

// Qt Test calls a slot's "_data" partner first and then runs the slot once for each row of that
// table. galleryNumbersByPosition has no partner and runs once.
class TestPreview final : public QObject {
    Q_OBJECT

private slots:
    void galleryBytes_data();
    void galleryBytes();
    void galleryHeight_data();
    void galleryHeight();
    void galleryNumbersByPosition();
    void galleryRejectsHeight_data();
    void galleryRejectsHeight();

    void fullSizeBytes_data();
    void fullSizeBytes();

    void picturePageBytes_data();
    void picturePageBytes();
};

void TestPreview::galleryBytes_data()
{
    // Column names and types must match the QFETCH calls in the test slot; a mismatch is found
    // only at run time.
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("sizeTexts");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray style = GalleryStyle("200", "235");

    QTest::newRow("no rows: the style piece and CR LF") << QStringList() << QStringList() << style + "\r\n";

    // Spelt out in full once, so that the helpers above are checked too.
    QTest::newRow("one row on the style piece's line")
        << QStringList{"http://img.example/a.jpg"} << QStringList{"51K"}
        << QByteArray("<style type=\"text/css\">body {background-color: #f1f1f1;text-align:center;}"
                      "img{height:200px;}div{px;float:left;margin:5px;font-family:\""
                      "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA"
                      "\";font-size:14px;height:235px;background-color:#FFF;}</style>"
                      "<div><img src=\"http://img.example/a.jpg\" /><br style=\"padding-top:5px;\">"
                      "\xB5\xDA 1 \xD5\xC5 [ 51K ]</div>\r\n");

    // The first row shares the style piece's line, so three rows make three lines, not four.
    QTest::newRow("later rows on lines of their own, numbered by position")
        << QStringList{"http://a/1.jpg", "http://a/2.png", "http://a/3.gif"} << QStringList{"51K", "1.50M", "-1B"}
        << style + GalleryRowLine("http://a/1.jpg", 1, "51K") + "\r\n" + GalleryRowLine("http://a/2.png", 2, "1.50M")
               + "\r\n" + GalleryRowLine("http://a/3.gif", 3, "-1B") + "\r\n";

    QTest::newRow("address and size text are escaped")
        << QStringList{"http://a/x.jpg?a=\"b\"&c=<d>"} << QStringList{"<1>&\""}
        << style + GalleryRowLine("http://a/x.jpg?a=&quot;b&quot;&amp;c=&lt;d&gt;", 1, "&lt;1&gt;&amp;&quot;")
               + "\r\n";

    // One expected value serves the three cases below: LF, CR and CR LF inside an address all come
    // out as a single CR LF.
    const QByteArray broken = "<div><img src=\"http://a/1\r\n.jpg\" /><br style=\"padding-top:5px;\">" + kDi
        + " 1 " + kZhang + " [ 1K ]</div>\r\n";
    QTest::newRow("LF inside an address is written as CR LF")
        << QStringList{"http://a/1\n.jpg"} << QStringList{"1K"} << style + broken;
    QTest::newRow("CR inside an address is written as CR LF")
        << QStringList{"http://a/1\r.jpg"} << QStringList{"1K"} << style + broken;
    QTest::newRow("CR LF inside an address stays one CR LF")
        << QStringList{"http://a/1\r\n.jpg"} << QStringList{"1K"} << style + broken;
}

void TestPreview::galleryBytes()
{
    // Stands in the test slot, so it is evaluated for each data row and skips that row.
    if (!AnsiIsGb18030())
        QSKIP("the ANSI code page here is not GB18030");
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, sizeTexts);
    QFETCH(QByteArray, bytes);

    QCOMPARE(WrittenBytes(preview::GalleryPageLines(GalleryRows(addresses, sizeTexts), QStringLiteral("200"))),
             bytes);
}

void TestPreview::galleryHeight_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("thumbnailRule");
    QTest::addColumn<QString>("boxRule");

    // The box is 35 higher than the number typed: 200 + 35 = 235. The thumbnail rule repeats the
    // typed text, while the box rule shows the computed value.
    QTest::newRow("200 gives 200px thumbnails in 235px boxes") << "200" << "img{height:200px;}" << "height:235px;";
    QTest::newRow("blanks before are written as typed") << "  200" << "img{height:  200px;}" << "height:235px;";
    QTest::newRow("hex text is written as typed, its value counts")
        << "$C8" << "img{height:$C8px;}" << "height:235px;";
    // Hex 10 is 16, and 16 + 35 = 51.
    QTest::newRow("sign and 0x hex") << "+0x10" << "img{height:+0x10px;}" << "height:51px;";
    // -35 + 35 = 0: a negative height is accepted, not rejected.
    QTest::newRow("negative height") << "-35" << "img{height:-35px;}" << "height:0px;";
}

void TestPreview::galleryHeight()
{
    QFETCH(QString, height);
    QFETCH(QString, thumbnailRule);
    QFETCH(QString, boxRule);

    // Without rows the page is still one line, the style piece. The text is checked before it is
    // encoded, so this runs under any code page.
    const QStringList lines = preview::GalleryPageLines({}, height);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(thumbnailRule), qPrintable(lines[0]));
    // The neighbouring declarations tie the match to the div rule; the img rule also holds a
    // "height:" and must not count.
    QVERIFY2(lines[0].contains(QStringLiteral("font-size:14px;") + boxRule + QStringLiteral("background-color:#FFF;")),
             qPrintable(lines[0]));
}

// Ten rows: one line each, numbered 1 to 10 without leading zeros, whatever their addresses say.
void TestPreview::galleryNumbersByPosition()
{
    // Addresses run from 10 down to 1, against the positions, so a number taken from the address
    // would fail: 10.jpg must be number 1 and 1.jpg number 10.
    QList<preview::GalleryRow> rows;
    for (int k = 10; k >= 1; --k)
        rows.append({QStringLiteral("http://a/%1.jpg").arg(k), QStringLiteral("1K")});

    const QStringList lines = preview::GalleryPageLines(rows, QStringLiteral("200"));
    QCOMPARE(lines.size(), 10);
    QVERIFY(lines[0].startsWith(QStringLiteral("<style")));
    QVERIFY(lines[0].endsWith(QStringLiteral("<div><img src=\"http://a/10.jpg\" /><br style=\"padding-top:5px;\">"
                                             "第 1 张 [ 1K ]</div>")));
    QCOMPARE(lines[9], QStringLiteral("<div><img src=\"http://a/1.jpg\" /><br style=\"padding-top:5px;\">"
                                      "第 10 张 [ 1K ]</div>"));
}

void TestPreview::galleryRejectsHeight_data()
{
    QTest::addColumn<QString>("height");

    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("unit after the number") << "200px";
    // Blanks are accepted before the number, as galleryHeight shows, but not after it.
    QTest::newRow("trailing blank") << "200 ";
    // One more than 2147483647, the largest signed 32-bit value.
    QTest::newRow("too large") << "2147483648";
}

void TestPreview::galleryRejectsHeight()
{
    QFETCH(QString, height);

    const QList<preview::GalleryRow> rows{{QStringLiteral("http://a/1.jpg"), QStringLiteral("1K")}};
    // Stays empty when nothing is thrown, which keeps that case apart from an error with an empty
    // message.
    std::optional<QString> error;
    try {
        preview::GalleryPageLines(rows, height);
    } catch (const AppError& e) {
        error = e.message();
    }
    QVERIFY(error.has_value());
    // The message quotes the height exactly as typed: the trailing blank stays inside the quotes,
    // and an empty height gives ''.
    QCOMPARE(*error, QStringLiteral("'") + height + QStringLiteral("' is not a valid integer value"));
}

void TestPreview::fullSizeBytes_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QByteArray>("bytes");

    // The file must still be created: without one, WrittenBytes returns its failure text and not
    // an empty array.
    QTest::newRow("no rows give a 0-byte file") << QStringList() << QByteArray();
    QTest::newRow("one line per row, a blank before the closing quote")
        << QStringList{"http://a/1.jpg", "http://a/2.jpg"}
        << QByteArray("<img src=\"http://a/1.jpg \"/>\r\n<img src=\"http://a/2.jpg \"/>\r\n");
    QTest::newRow("address is escaped") << QStringList{"http://a/x.jpg?a=\"b\"&c=<d>"}
                                        << QByteArray("<img src=\"http://a/x.jpg?a=&quot;b&quot;&amp;c=&lt;d&gt; \"/>\r\n");
}

void TestPreview::fullSizeBytes()
{
    QFETCH(QStringList, addresses);
    QFETCH(QByteArray, bytes);

    const QStringList lines = preview::FullSizePageLines(addresses);
    QCOMPARE(lines.size(), addresses.size());
    QCOMPARE(WrittenBytes(lines), bytes);
}

void TestPreview::picturePageBytes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("bytes");

    // Head and tail enclose the escaped address on one line, so the only CR LF outside the address
    // is the one that ends the tail.
    const QByteArray head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>"
                            "<meta charset=\"GB2312\"></head><body><img src=\"";
    const QByteArray tail = "\" width=\"350\"/></body></html>\r\n";

    QTest::newRow("one line and CR LF") << "http://a/1.jpg" << head + "http://a/1.jpg" + tail;
    QTest::newRow("address is escaped")
        << "http://a/x.jpg?a=\"b\"&c=<d>" << head + "http://a/x.jpg?a=&quot;b&quot;&amp;c=&lt;d&gt;" + tail;
    QTest::newRow("LF inside the address is written as CR LF")
        << "http://a/1\n.jpg" << head + "http://a/1\r\n.jpg" + tail;
    QTest::newRow("CR inside the address is written as CR LF")
        << "http://a/1\r.jpg" << head + "http://a/1\r\n.jpg" + tail;
    QTest::newRow("CR LF inside the address stays one CR LF")
        << "http://a/1\r\n.jpg" << head + "http://a/1\r\n.jpg" + tail;
}

void TestPreview::picturePageBytes()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, bytes);

    QCOMPARE(WrittenBytes(preview::PicturePageLines(address)), bytes);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPreview)

#include "test_preview.moc"
