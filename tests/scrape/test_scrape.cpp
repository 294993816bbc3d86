// Tests of the item page scraper's text operations: marker extraction, the address scanner, the
// picture address extraction and the marketplaces' markers.

#include "marketplace.h"
#include "scrape.h"

#include <QTest>

class TestScrape final : public QObject {
    Q_OBJECT

private slots:
    void getBetween_data();
    void getBetween();
    void scanAddresses_data();
    void scanAddresses();
    void extractPictureAddresses_data();
    void extractPictureAddresses();

    void marketplaceOfTitle_data();
    void marketplaceOfTitle();
    void markers_data();
    void markers();
    void blocksOfItemPage_data();
    void blocksOfItemPage();
};

void TestScrape::getBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("startMarker");
    QTest::addColumn<QString>("endMarker");
    QTest::addColumn<QString>("between");

    const QString title = QStringLiteral("<title>");
    const QString titleEnd = QStringLiteral("</title>");

    QTest::newRow("marker letters fold, the result keeps its case")
        << "<TITLE>Hi</title>" << title << titleEnd << "Hi";
    QTest::newRow("markers written in capitals") << "<title>Ab</title>" << "<TITLE>" << "</TITLE>" << "Ab";
    QTest::newRow("nothing between") << "<title></title>" << title << titleEnd << "";
    QTest::newRow("no end marker") << "a<title>x" << title << titleEnd << "";
    QTest::newRow("no start marker") << "abcdefXYZ" << "<<<" << "XYZ" << "";
    QTest::newRow("end marker before the start marker is passed over")
        << "x</title> <title>t</title>" << title << titleEnd << "t";
    QTest::newRow("first pair only") << "<b>1</B><b>2</b>" << "<B>" << "</b>" << "1";
    QTest::newRow("end marker is looked for after the start marker, not inside it")
        << "<a>b>" << "<a>" << ">" << "b";
    QTest::newRow("markers are plain text, not patterns") << "a.*b[x]c" << ".*" << "[x]" << "b";
    QTest::newRow("empty text") << "" << title << titleEnd << "";
    QTest::newRow("empty start marker") << "abc" << "" << "c" << "";
    QTest::newRow("empty end marker") << "abc" << "a" << "" << "";
    QTest::newRow("accented letters do not fold")
        << QStringLiteral("<é>x</é>") << QStringLiteral("<É>") << QStringLiteral("</é>") << "";
    QTest::newRow("full-width letters do not fold")
        << QStringLiteral("<ｔ>x</ｔ>") << QStringLiteral("<Ｔ>") << QStringLiteral("</ｔ>") << "";
    // Full Unicode lowering turns U+0130 into two code units, which would shift every position.
    QTest::newRow("positions stay put after a dotted capital I")
        << QStringLiteral("İİ<TITLE>Ab</TITLE>") << title << titleEnd << "Ab";
    QTest::newRow("Chinese title") << QStringLiteral("<html><title>连衣裙-淘宝网</title>") << title << titleEnd
                                   << QStringLiteral("连衣裙-淘宝网");
}

void TestScrape::getBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, startMarker);
    QFETCH(QString, endMarker);
    QFETCH(QString, between);

    QCOMPARE(GetBetween(text, startMarker, endMarker), between);
}

void TestScrape::scanAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");

    QTest::newRow("the scheme is lost")
        << "src=\"https://pic/i4/ABCDEFGHIJKLMNOP.jpg\"" << "/pic/i4/ABCDEFGHIJKLMNOP.jpg";
    QTest::newRow("a single quote does not end a run")
        << "src='//pic/single.jpg' alt=\"x\"" << "/pic/single.jpg' alt=";
    QTest::newRow("a run meeting no double quote ends with the text") << "q=\"//ab" << "/ab";
    QTest::newRow("slash in the first position copies from the second") << "/ab\"cd" << "ab";
    QTest::newRow("double slash at the very start") << "//ab\"c" << "/ab";
    QTest::newRow("runs are joined with nothing between") << "\"//a\" x \"//b\"" << "/a/b";
    QTest::newRow("blanks, line breaks, brackets and double slashes stay in a run")
        << "x//a b\r\n<c>(d)//e\"f" << "/a b\r\n<c>(d)//e";
    QTest::newRow("a triple slash keeps two") << "x///a\"" << "//a";
    QTest::newRow("url( of an inline style is lost") << "background:url(//pic/x.jpg) center" << "/pic/x.jpg) center";
    QTest::newRow("a double quote right after the slashes ends an empty run") << "a//\"b//c\"" << "//c";
    QTest::newRow("a slash at the end opens nothing") << "a/" << "";
    QTest::newRow("single slashes open nothing") << "<img src=\"a/b.jpg\">" << "";
    QTest::newRow("empty text") << "" << "";
}

void TestScrape::scanAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, output);

    QCOMPARE(ScanAddresses(text), output);
}

void TestScrape::extractPictureAddresses_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("cleanedBlock");
    QTest::addColumn<QString>("lineText");
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("colour option")
        << "<a href=\"#\" style=\"background:url(//pic/i1/0123456789abcdef.jpg_30x30.jpg) center no-repeat;\"><span>Red</span></a>"
        << "<a href=\"#\" style=\"background:url(//pic/i1/0123456789abcdef.jpg_30x30.jpg\"><span>Red</span></a>"
        << "/pic/i1/0123456789abcdef.jpg\r\n_30x30.jpg\r\n" << QStringList{"/pic/i1/0123456789abcdef.jpg"};

    const QString strip = QStringLiteral("<img src=\"//pic/i2/abcdefghijklmnop.jpg_60x60q90.jpg\" />"
                                         "<img src=\"//pic/i3/qrstuvwxyz012345.jpg_60x60q90.jpg\" />");
    QTest::newRow("thumbnail strip")
        << strip << strip
        << "/pic/i2/abcdefghijklmnop.jpg\r\n_60x60q90.jpg\r\n/pic/i3/qrstuvwxyz012345.jpg\r\n_60x60q90.jpg\r\n"
        << QStringList{"/pic/i2/abcdefghijklmnop.jpg", "/pic/i3/qrstuvwxyz012345.jpg"};

    const QString single = QStringLiteral("src='//pic/single.jpg' alt=\"x\"");
    QTest::newRow("short lines of a single-quoted run are dropped")
        << single << single << "/pic/single.jpg\r\n' alt=" << QStringList();

    const QString png = QStringLiteral("x=\"//aaaa/bbbb.png\" y=\"//cccc/dddd.jpg\"");
    QTest::newRow("a run without jpg joins the next")
        << png << png << "/aaaa/bbbb.png/cccc/dddd.jpg\r\n" << QStringList{"/aaaa/bbbb.png/cccc/dddd.jpg"};

    const QString link =
        QStringLiteral("<li><a href=\"//item/x\"><img src=\"//pic/i6/abcdefghijklmnop.jpg_60x60q90.jpg\"></a></li>");
    QTest::newRow("a link's run joins the picture after it")
        << link << link << "/item/x/pic/i6/abcdefghijklmnop.jpg\r\n_60x60q90.jpg\r\n"
        << QStringList{"/item/x/pic/i6/abcdefghijklmnop.jpg"};

    const QString upper = QStringLiteral("src=\"//pic/i5/ABCDEFGHIJKLMNOP.JPG\"");
    QTest::newRow("upper-case JPG is not split")
        << upper << upper << "/pic/i5/ABCDEFGHIJKLMNOP.JPG" << QStringList{"/pic/i5/ABCDEFGHIJKLMNOP.JPG"};

    const QString bound = QStringLiteral("a=\"//pic/abcdefghijk.jpg\" b=\"//pic/abcdefghijkl.jpg\"");
    QTest::newRow("20 characters are dropped, 21 retained")
        << bound << bound << "/pic/abcdefghijk.jpg\r\n/pic/abcdefghijkl.jpg\r\n"
        << QStringList{"/pic/abcdefghijkl.jpg"};

    const QString twice =
        QStringLiteral("<img src=\"//pic/i7/abcdefghijklmnop.jpg\"><img src=\"//pic/i7/abcdefghijklmnop.jpg\">");
    QTest::newRow("the same address twice is retained twice")
        << twice << twice << "/pic/i7/abcdefghijklmnop.jpg\r\n/pic/i7/abcdefghijklmnop.jpg\r\n"
        << QStringList{"/pic/i7/abcdefghijklmnop.jpg", "/pic/i7/abcdefghijklmnop.jpg"};

    const QString backToBack = QStringLiteral("x=\"//pic/abcdefghijklmnopjpgjpg\"");
    QTest::newRow("every jpg ends a line, even back to back")
        << backToBack << backToBack << "/pic/abcdefghijklmnopjpg\r\njpg\r\n"
        << QStringList{"/pic/abcdefghijklmnopjpg"};

    const QString tail = QStringLiteral("x=\"//pic/abcdefghijklmnop.jpg?size=123456789012345\"");
    QTest::newRow("text after the last jpg is a line of its own")
        << tail << tail << "/pic/abcdefghijklmnop.jpg\r\n?size=123456789012345"
        << QStringList{"/pic/abcdefghijklmnop.jpg", "?size=123456789012345"};

    const QString crlf = QStringLiteral("x=\"//pic/aaaaaaaaaaaaaaaaaaaa\r\nbbbbbbbbbbbbbbbbbbbbbbb.jpg\"");
    QTest::newRow("a CR LF copied out of the markup ends a line")
        << crlf << crlf << "/pic/aaaaaaaaaaaaaaaaaaaa\r\nbbbbbbbbbbbbbbbbbbbbbbb.jpg\r\n"
        << QStringList{"/pic/aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbb.jpg"};

    const QString lf = QStringLiteral("x=\"//pic/aaaaaaaaaa\nbbbbbbbbbb.jpg\" y=\"//pic/cccccccccc\rdddddddddd.jpg\"");
    QTest::newRow("a lone LF or CR does not end a line")
        << lf << lf << "/pic/aaaaaaaaaa\nbbbbbbbbbb.jpg\r\n/pic/cccccccccc\rdddddddddd.jpg\r\n"
        << QStringList{"/pic/aaaaaaaaaa\nbbbbbbbbbb.jpg", "/pic/cccccccccc\rdddddddddd.jpg"};

    QTest::newRow("the style fragment is removed in its exact case only")
        << "a) center no-repeat;b) CENTER no-repeat;c) center no-repeat;"
        << "ab) CENTER no-repeat;c" << "" << QStringList();
    QTest::newRow("what the removal joins is not removed again")
        << ") center) center no-repeat; no-repeat;" << ") center no-repeat;" << "" << QStringList();

    QTest::newRow("empty block") << "" << "" << "" << QStringList();
}

void TestScrape::extractPictureAddresses()
{
    QFETCH(QString, block);
    QFETCH(QString, cleanedBlock);
    QFETCH(QString, lineText);
    QFETCH(QStringList, addresses);

    const ExtractedAddresses extracted = ExtractPictureAddresses(block);
    QCOMPARE(extracted.cleanedBlock, cleanedBlock);
    QCOMPARE(extracted.lineText, lineText);
    QCOMPARE(extracted.addresses, addresses);
}

void TestScrape::marketplaceOfTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("market");  // the name of the marketplace found, empty for none

    const QString taobao = QStringLiteral("淘宝网");
    const QString tmall = QStringLiteral("天猫");
    QTest::newRow("Taobao title") << QStringLiteral("夏季连衣裙-淘宝网") << taobao;
    QTest::newRow("Tmall title") << QStringLiteral("夏季连衣裙-tmall.com天猫") << tmall;
    QTest::newRow("a title with both names is Taobao, whichever comes first")
        << QStringLiteral("天猫 淘宝网") << taobao;
    QTest::newRow("neither name") << QStringLiteral("京东") << QString();
    QTest::newRow("name broken by a blank") << QStringLiteral("淘宝 网") << QString();
    QTest::newRow("empty title") << QString() << QString();
}

void TestScrape::marketplaceOfTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, market);

    const Marketplace* found = MarketplaceOfTitle(title);
    if (market.isEmpty()) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        QCOMPARE(found->nameInTitle, market);
        QCOMPARE(found, market == Taobao().nameInTitle ? &Taobao() : &Tmall());
    }
}

void TestScrape::markers_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");

    QTest::newRow("Taobao name") << Taobao().nameInTitle << QStringLiteral("淘宝网") << 3;
    QTest::newRow("Taobao strip start, inside the opening tag")
        << Taobao().stripStart << "id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">" << 44;
    QTest::newRow("Taobao strip end") << Taobao().stripEnd << "<script>" << 8;
    QTest::newRow("Taobao colour start, two blanks before J_Prop_Color")
        << Taobao().colourStart << "<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \">" << 51;
    QTest::newRow("Taobao colour end") << Taobao().colourEnd << "</dl>" << 5;
    QTest::newRow("Tmall name") << Tmall().nameInTitle << QStringLiteral("天猫") << 2;
    QTest::newRow("Tmall strip start")
        << Tmall().stripStart << "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">" << 45;
    QTest::newRow("Tmall strip end") << Tmall().stripEnd << "</ul>" << 5;
    QTest::newRow("Tmall colour start, blank before the closing quote")
        << Tmall().colourStart << "<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">" << 55;
    QTest::newRow("Tmall colour end") << Tmall().colourEnd << "</dl>" << 5;
}

void TestScrape::markers()
{
    QFETCH(QString, marker);
    QFETCH(QString, text);
    QFETCH(int, length);

    QCOMPARE(marker, text);
    QCOMPARE(marker.size(), length);
}

void TestScrape::blocksOfItemPage_data()
{
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QString>("colours");

    QTest::newRow("Taobao strip runs past its </ul> to the first <script>")
        << false
        << "<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\"><li>A</li></ul><div>B</div><script>x</script><script>"
           "<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \"><dd>C</dd></dl><dl>D</dl>"
        << "<li>A</li></ul><div>B</div>" << "<dd>C</dd>";
    QTest::newRow("Tmall strip ends at the first </ul>")
        << true
        << "<UL ID=\"J_UlThumb\" CLASS=\"tb-thumb tm-clear\"><li>A</li></ul><div>B</div></ul>"
           "<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \"><dd>C</dd></DL>"
        << "<li>A</li>" << "<dd>C</dd>";
    QTest::newRow("a colour marker with one blank less is not found")
        << false << "<dl class=\"J_Prop tb-prop tb-clear J_Prop_Color \"><dd>C</dd></dl>" << "" << "";
}

// The markers cut the blocks out of a page as the item command does.
void TestScrape::blocksOfItemPage()
{
    QFETCH(bool, tmall);
    QFETCH(QString, page);
    QFETCH(QString, strip);
    QFETCH(QString, colours);

    const Marketplace& market = tmall ? Tmall() : Taobao();
    QCOMPARE(GetBetween(page, market.stripStart, market.stripEnd), strip);
    QCOMPARE(GetBetween(page, market.colourStart, market.colourEnd), colours);
}

QTEST_GUILESS_MAIN(TestScrape)

#include "test_scrape.moc"
