// Tests of the item page scraper's text operations: marker extraction, the address scanner, the
// picture address extraction and the marketplaces' markers.

#include "char_masks.h"
#include "embedded_lists.h"
#include "html_tags.h"
#include "item_links.h"
#include "item_pictures.h"
#include "js_text.h"
#include "marketplace.h"
#include "original_address.h"
#include "reference_item_pictures.h"
#include "reference_text.h"
#include "scrape.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// The scanner and the extraction give, for the block, what their previous forms give.
void CompareScanAndExtractionWithReference(const QString& block)
{
    // When QCOMPARE fails it records the failure and returns from this helper only, not from the
    // test slot that called it. A caller that has to stop at the first mismatch must ask
    // QTest::currentTestFailed() after the call, as textOperationsAgreeWithTheirRules() does.
    QCOMPARE(ScanAddresses(block), reference::ScanAddresses(block));
    const ExtractedAddresses extracted = ExtractPictureAddresses(block);
    const reference::Extracted expected = reference::ExtractPictureAddresses(block);
    QCOMPARE(extracted.cleanedBlock, expected.cleanedBlock);
    QCOMPARE(extracted.lineText, expected.lineText);
    QCOMPARE(extracted.addresses, expected.addresses);
}

} // namespace

// Qt Test runs the private slots as tests. A slot with a partner of the same name plus "_data"
// runs once for each row the partner adds, and the others run once. The slots share no member
// state, so each can be run alone by name. A failing QCOMPARE or QVERIFY ends the current row
// only, and the next row still runs.
class TestScrape final : public QObject {
    Q_OBJECT

private slots:
    void canonicalItemAddress_data();
    void canonicalItemAddress();
    void itemLinksOfAListPage();
    void getBetween_data();
    void getBetween();
    void scanAddresses_data();
    void scanAddresses();
    void extractPictureAddresses_data();
    void extractPictureAddresses();
    // This slot has no "_data" partner because it makes its own inputs in loops. A mismatch is
    // therefore reported without a row name, and the compared values are what is left to find the
    // input by.
    void textOperationsAgreeWithTheirRules();
    void charMasks_data();
    void charMasks();
    void textOperationsAgreeAcrossBlocks();

    void marketplaceOfTitle_data();
    void marketplaceOfTitle();
    void markers_data();
    void markers();
    void blocksOfItemPage_data();
    void blocksOfItemPage();

    void originalPictureAddress_data();
    void originalPictureAddress();
    void offerOriginalPictureAddress_data();
    void offerOriginalPictureAddress();
    void htmlTagReader_data();
    void htmlTagReader();
    void itemPictureRow_data();
    void itemPictureRow();
    void marketplaceOfPage_data();
    void marketplaceOfPage();
    void embeddedLists_data();
    void embeddedLists();
    void scriptStrings_data();
    void scriptStrings();
    void itemPagesOfTheMarketplaces_data();
    void itemPagesOfTheMarketplaces();
    void itemPageShapes_data();
    void itemPageShapes();
    void fixedMarkerPagesKeepTheirRows_data();
    void fixedMarkerPagesKeepTheirRows();
    void fixedMarkersReadAsWritten_data();
    void fixedMarkersReadAsWritten();
    void itemReaderAgreesWithItsTwoPassForm();
};

// Each row gives a text, two markers and what GetBetween() must return. The column names have to
// match the names in the QFETCH lines of getBetween() exactly, since they are looked up as strings
// at run time. Plain literals are stored as QString, which is why they can be mixed with
// QStringLiteral in one column.
void TestScrape::getBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("startMarker");
    QTest::addColumn<QString>("endMarker");
    QTest::addColumn<QString>("between");

    const QString title = QStringLiteral("<title>");
    const QString titleEnd = QStringLiteral("</title>");

    // The lower-case marker "<title>" finds "<TITLE>" at position 0, but the result is copied from
    // the text itself. Only the search ignores letter case, so "Hi" keeps its capital.
    QTest::newRow("marker letters fold, the result keeps its case")
        << "<TITLE>Hi</title>" << title << titleEnd << "Hi";
    QTest::newRow("markers written in capitals") << "<title>Ab</title>" << "<TITLE>" << "</TITLE>" << "Ab";
    // An empty result also stands for a missing marker, as the next two rows show. A caller can't
    // tell an empty element from one that is not there.
    QTest::newRow("nothing between") << "<title></title>" << title << titleEnd << "";
    QTest::newRow("no end marker") << "a<title>x" << title << titleEnd << "";
    QTest::newRow("no start marker") << "abcdefXYZ" << "<<<" << "XYZ" << "";
    // The "</title>" at position 1 comes before the start marker. The search for the end begins
    // behind the start marker, so the later "</title>" is taken and the result is "t".
    QTest::newRow("end marker before the start marker is passed over")
        << "x</title> <title>t</title>" << title << titleEnd << "t";
    QTest::newRow("first pair only") << "<b>1</B><b>2</b>" << "<B>" << "</b>" << "1";
    // The start marker "<a>" fills positions 0 to 2 and itself ends in ">". The search for the end
    // has to begin at position 3, where it finds ">" at 4 and gives "b". Begun inside the marker,
    // it would stop at position 2.
    QTest::newRow("end marker is looked for after the start marker, not inside it")
        << "<a>b>" << "<a>" << ">" << "b";
    // As a pattern, ".*" would match the whole text. As plain text it stands at position 1 and
    // "[x]" at position 4, which leaves the "b" at position 3.
    QTest::newRow("markers are plain text, not patterns") << "a.*b[x]c" << ".*" << "[x]" << "b";
    QTest::newRow("empty text") << "" << title << titleEnd << "";
    // An empty marker could be said to match at position 0. The rule is that an empty start or end
    // marker gives an empty result, so a marketplace without a marker for some block would get
    // nothing instead of a piece of the page.
    QTest::newRow("empty start marker") << "abc" << "" << "c" << "";
    QTest::newRow("empty end marker") << "abc" << "a" << "" << "";
    // Case folding covers the ASCII letters alone. "é" and "É" differ, so the start marker is not
    // found here, even though the end marker would match as written.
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

// The rule behind these rows: two slashes open a run, the run is copied from its second slash up
// to the next double quote, which is left out, and the runs follow each other with no separator.
// The scanner knows nothing of tags, attributes or addresses, which explains the odd outputs
// below.
void TestScrape::scanAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");

    QTest::newRow("the scheme is lost")
        << "src=\"https://pic/i4/ABCDEFGHIJKLMNOP.jpg\"" << "/pic/i4/ABCDEFGHIJKLMNOP.jpg";
    // The run opens inside the single-quoted value and goes on until it meets a double quote, here
    // the one after "alt=". The closing single quote and the start of the next attribute become
    // part of the output.
    QTest::newRow("a single quote does not end a run")
        << "src='//pic/single.jpg' alt=\"x\"" << "/pic/single.jpg' alt=";
    QTest::newRow("a run meeting no double quote ends with the text") << "q=\"//ab" << "/ab";
    // At the very start of the text a single slash is enough to open a run, and copying begins at
    // position 1. This gives "ab" here, and in the next row it gives "/ab" for "//ab", the same as
    // the ordinary rule would.
    QTest::newRow("slash in the first position copies from the second") << "/ab\"cd" << "ab";
    QTest::newRow("double slash at the very start") << "//ab\"c" << "/ab";
    QTest::newRow("runs are joined with nothing between") << "\"//a\" x \"//b\"" << "/a/b";
    // While a run is open, a further "//" is copied like other characters and does not open a new
    // run. Only the double quote before "f" ends this one.
    QTest::newRow("blanks, line breaks, brackets and double slashes stay in a run")
        << "x//a b\r\n<c>(d)//e\"f" << "/a b\r\n<c>(d)//e";
    // The slashes at positions 1 and 2 open the run, and copying starts with the one at 2. The
    // third slash is then ordinary content, which makes "//a".
    QTest::newRow("a triple slash keeps two") << "x///a\"" << "//a";
    QTest::newRow("url( of an inline style is lost") << "background:url(//pic/x.jpg) center" << "/pic/x.jpg) center";
    // The run opened at positions 1 and 2 still hands over its second slash before the quote ends
    // it. That "/" and the later "/c" make "//c", so even an empty run leaves a trace in the
    // output.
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

// The expected columns follow the steps of the extraction. Each ") center no-repeat;" is cut out
// of the block, the rest is scanned as in scanAddresses_data(), a CR LF is put after every "jpg",
// and the lines longer than 20 characters become the addresses.
void TestScrape::extractPictureAddresses_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("cleanedBlock");
    QTest::addColumn<QString>("lineText");
    QTest::addColumn<QStringList>("addresses");

    // Cutting the style fragment brings the closing double quote right behind "_30x30.jpg", so the
    // run ends there. Left in, the fragment would stand before the next run's address on the same
    // line. The break after the first "jpg" parts the 28 characters of the picture from the 10 of
    // "_30x30.jpg", which are too few to be kept.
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

    // The scan gives "/pic/single.jpg' alt=". The break after "jpg" leaves 15 characters before it
    // and 6 after it, so neither line is an address although the markup names a picture.
    const QString single = QStringLiteral("src='//pic/single.jpg' alt=\"x\"");
    QTest::newRow("short lines of a single-quoted run are dropped")
        << single << single << "/pic/single.jpg\r\n' alt=" << QStringList();

    // "png" ends no line, and runs are joined with nothing between. Both runs have 14 characters
    // and would be dropped alone, but together they are one line of 28 characters and are kept.
    const QString png = QStringLiteral("x=\"//aaaa/bbbb.png\" y=\"//cccc/dddd.jpg\"");
    QTest::newRow("a run without jpg joins the next")
        << png << png << "/aaaa/bbbb.png/cccc/dddd.jpg\r\n" << QStringList{"/aaaa/bbbb.png/cccc/dddd.jpg"};

    const QString link =
        QStringLiteral("<li><a href=\"//item/x\"><img src=\"//pic/i6/abcdefghijklmnop.jpg_60x60q90.jpg\"></a></li>");
    QTest::newRow("a link's run joins the picture after it")
        << link << link << "/item/x/pic/i6/abcdefghijklmnop.jpg\r\n_60x60q90.jpg\r\n"
        << QStringList{"/item/x/pic/i6/abcdefghijklmnop.jpg"};

    // Line breaks go after lower-case "jpg" alone, so this run ends without a CR LF. It is still
    // an address, because what follows the last break counts as a line too and has 28 characters.
    const QString upper = QStringLiteral("src=\"//pic/i5/ABCDEFGHIJKLMNOP.JPG\"");
    QTest::newRow("upper-case JPG is not split")
        << upper << upper << "/pic/i5/ABCDEFGHIJKLMNOP.JPG" << QStringList{"/pic/i5/ABCDEFGHIJKLMNOP.JPG"};

    // The bound counts the one slash the scan leaves: "/pic/" is 5, eleven letters and ".jpg" make
    // 20, and twelve letters make 21. In the markup both addresses are one character longer.
    const QString bound = QStringLiteral("a=\"//pic/abcdefghijk.jpg\" b=\"//pic/abcdefghijkl.jpg\"");
    QTest::newRow("20 characters are dropped, 21 retained")
        << bound << bound << "/pic/abcdefghijk.jpg\r\n/pic/abcdefghijkl.jpg\r\n"
        << QStringList{"/pic/abcdefghijkl.jpg"};

    const QString twice =
        QStringLiteral("<img src=\"//pic/i7/abcdefghijklmnop.jpg\"><img src=\"//pic/i7/abcdefghijklmnop.jpg\">");
    QTest::newRow("the same address twice is retained twice")
        << twice << twice << "/pic/i7/abcdefghijklmnop.jpg\r\n/pic/i7/abcdefghijklmnop.jpg\r\n"
        << QStringList{"/pic/i7/abcdefghijklmnop.jpg", "/pic/i7/abcdefghijklmnop.jpg"};

    // The search for "jpg" asks for no dot before it. The first break comes after "nopjpg", a line
    // of 24 characters, and the second after the 3 characters of "jpg", which are dropped.
    const QString backToBack = QStringLiteral("x=\"//pic/abcdefghijklmnopjpgjpg\"");
    QTest::newRow("every jpg ends a line, even back to back")
        << backToBack << backToBack << "/pic/abcdefghijklmnopjpg\r\njpg\r\n"
        << QStringList{"/pic/abcdefghijklmnopjpg"};

    // "?size=" and fifteen digits make 21 characters, just over the bound. The list can therefore
    // hold pieces that are no address at all.
    const QString tail = QStringLiteral("x=\"//pic/abcdefghijklmnop.jpg?size=123456789012345\"");
    QTest::newRow("text after the last jpg is a line of its own")
        << tail << tail << "/pic/abcdefghijklmnop.jpg\r\n?size=123456789012345"
        << QStringList{"/pic/abcdefghijklmnop.jpg", "?size=123456789012345"};

    // A break that was in the markup splits in the same way as the inserted ones, so one run gives
    // two addresses here. Both halves are long enough to be kept.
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
    // The inner fragment goes first, and ") center" and " no-repeat;" then meet to form a new one.
    // The expected block still holds it: the removal is one pass over the text, not repeated until
    // nothing is found.
    QTest::newRow("what the removal joins is not removed again")
        << ") center) center no-repeat; no-repeat;" << ") center no-repeat;" << "" << QStringList();

    QTest::newRow("empty block") << "" << "" << "" << QStringList();
}

// The cleaned block and the joined text are compared as well as the addresses, so a failure shows
// at which step the extraction went wrong.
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

// The one-pass forms of the text operations give what their rules give, character for character,
// on many texts made of the pieces that matter to them.
void TestScrape::textOperationsAgreeWithTheirRules()
{
    // "j" and "pg", as well as ") center" and " no-repeat;", are halves that become a "jpg" or a
    // style fragment only when chance puts them side by side. The last piece has 21 characters and
    // so passes the length bound by itself. "淘" brings in a unit outside Latin-1.
    const QStringList pieces{"/", "//", "\"", "jpg", "j", "pg", "JPG", ") center no-repeat;", ") center", " no-repeat;",
                             "\r\n", "\r", "\n", "a", "A", "<title>", "</TITLE>", "<b>", "</b>", "x", QStringLiteral("淘"),
                             "http:", "<ul id=\"J_UlThumb\">", "</ul>", "abcdefghijklmnopqrstu"};
    // The fixed seed gives the same sequence of texts in every run, so a mismatch can be
    // reproduced. Changing the pieces, or the order of the calls to random, changes all the texts
    // that follow.
    QRandomGenerator random(20170601);
    // The upper bound of bounded() is exclusive, so adding 1 lets the count reach maxPieces. A
    // count of 0 gives the empty text, which is wanted for blocks and markers alike.
    const auto text = [&](int maxPieces) {
        QString t;
        const int count = random.bounded(maxPieces + 1);
        for (int i = 0; i < count; ++i)
            t += pieces[random.bounded(int(pieces.size()))];
        return t;
    };
    for (int round = 0; round < 5000; ++round) {
        const QString block = text(40);
        CompareScanAndExtractionWithReference(block);
        // The QCOMPARE in the helper returned only from the helper. Without this check the loop
        // would go on and could report a failure for each of the remaining rounds.
        if (QTest::currentTestFailed())
            return;
        // The markers are made of the same pieces as the block, so that they really occur in it at
        // times. Both may come out empty, which tests the empty marker rule too.
        const QString start = text(3);
        const QString end = text(2);
        QCOMPARE(GetBetween(block, start, end), reference::GetBetween(block, start, end));
    }
    // Long runs of one piece make the searches fall back to their linear forms.
    const QString repeated = QString(QStringLiteral("aA")).repeated(5000) + QStringLiteral("ab<x>");
    // Ignoring case, the text holds 10001 letters "a" before its "b", and the marker is a shorter
    // run of them before a "b". Nearly every position matches for many characters and then fails,
    // until the marker fits at the end.
    QCOMPARE(GetBetween(repeated, QStringLiteral("AAAAAAAAAAAAAAAAAAAB"), QStringLiteral(">")),
             reference::GetBetween(repeated, QStringLiteral("AAAAAAAAAAAAAAAAAAAB"), QStringLiteral(">")));
    // After "aaaab<" the text goes on with "x>", which "X>" matches at once without regard to
    // case, so nothing lies between. With ">" as the end marker, the next line gives "x" from the
    // same place.
    QCOMPARE(GetBetween(repeated, QStringLiteral("aaaab<"), QStringLiteral("X>")), QStringLiteral(""));
    QCOMPARE(GetBetween(repeated, QStringLiteral("aaaab<"), QStringLiteral(">")), QStringLiteral("x"));
}

// Bit n of the mask stands for unit n of the 64-unit block. The mask column belongs to the first
// wanted character only; a second one is checked in charMasks() itself.
void TestScrape::charMasks_data()
{
    QTest::addColumn<QString>("units");  // 72 units: one block and the overshoot after it
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<quint64>("mask");

    // The text is filled with "x", which no row looks for, so every bit set in a result comes from
    // a unit placed on purpose.
    const auto units = [](std::initializer_list<std::pair<int, char16_t>> placed) {
        QString text(72, u'x');
        for (const auto& [at, unit] : placed)
            text[at] = QChar(unit);
        return text;
    };
    // Units 0 and 63 are the lowest and the highest bit, hence 1 and 1 << 63. The constant must be
    // a quint64 before it is shifted, since an int has too few bits.
    QTest::newRow("first and last unit of the block")
        << units({{0, u'/'}, {63, u'/'}}) << "/" << ((quint64(1) << 63) | 1);
    // Units 64 and 71 are the first and last of the 8 units behind the block. They may be read,
    // but no bit may come of them.
    QTest::newRow("units after the block are not counted") << units({{64, u'/'}, {71, u'/'}}) << "/" << quint64(0);
    QTest::newRow("each character its own mask") << units({{3, u'"'}, {40, u'/'}}) << "\"/" << (quint64(1) << 3);
    // U+012F has the slash's 0x2F as its low byte, U+2F2F has it in both bytes, and U+FF0F is the
    // full-width slash. A comparison byte by byte would report some of them; only unit 8 is a real
    // slash, so only bit 8 is set.
    QTest::newRow("a unit whose low byte is a slash is no slash")
        << units({{5, u'\u012F'}, {6, u'\u2F2F'}, {7, u'\uFF0F'}, {8, u'/'}}) << "/" << (quint64(1) << 8);
    // Units from U+8000 on are negative when taken as signed 16-bit numbers, which matters to
    // vector instructions that work on signed values. None of the three may count as a slash, so
    // the mask is 0.
    QTest::newRow("a unit from U+8000 on is no slash")
        << units({{20, u'\u802F'}, {21, u'\uFF2F'}, {22, u'\u8000'}}) << "/" << quint64(0);
    // Narrowing to bytes with saturation turns U+0100 and U+7FFF into 0xFF. U+00FE lies one below
    // that and can still be told apart, so only unit 11 sets its bit.
    QTest::newRow("a unit above Latin-1 is not the highest wanted character")
        << units({{9, u'\u0100'}, {10, u'\u7FFF'}, {11, u'\u00FE'}}) << QStringLiteral("\u00FE") << (quint64(1) << 11);
    // This is the same question at the other end. Signed to unsigned saturation turns U+8001 into
    // 0, and U+0001 is the lowest character that stays distinct from it. Only bit 31 may be set.
    QTest::newRow("a unit from U+8000 on is not the lowest wanted character")
        << units({{30, u'\u8001'}, {31, u'\u0001'}}) << QStringLiteral("\u0001") << (quint64(1) << 31);
}

// The block masks see each unit as a whole, whatever its bytes.
void TestScrape::charMasks()
{
    QFETCH(QString, units);
    QFETCH(QString, wanted);
    QFETCH(quint64, mask);

    // utf16() gives the units as unsigned 16-bit numbers, and the cast only changes the type they
    // are seen as. The pointer belongs to the string, so units has to stay alive and unchanged
    // while it is used.
    const auto* block = reinterpret_cast<const char16_t*>(units.utf16());
    QCOMPARE(charmasks::Matches<1>(block, {wanted[0].unicode()})[0], mask);
    // This is the one row with two wanted characters. The quote's mask must be the same whether it
    // is looked for alone or together with the slash, and the slash that the row placed at unit 40
    // must appear in the second mask.
    if (wanted == u"\"/") {
        const auto both = charmasks::Matches<2>(block, {u'"', u'/'});
        QCOMPARE(both[0], mask);
        QCOMPARE(both[1], quint64(1) << 40);
    }
}

// The block-wise passes agree with the rules wherever a run, a quote, a "jpg", a CR LF or a style
// fragment meets the edge of a 64-unit block, and on long texts with units that share a byte with
// the characters that matter.
void TestScrape::textOperationsAgreeAcrossBlocks()
{
    const auto check = CompareScanAndExtractionWithReference;
    const QStringList marks{"//", "\"", "x//abcdefghijklmnopqrstuvwxyz.jpg\"", "jpg", "\r\n", ") center no-repeat;",
                            "//abcdefghijklmnopqrstuvw\r\nxyz"};
    for (const QString& mark : marks) {
        // Shifting by 0 to 139 units moves the start of each mark over more than two blocks of 64,
        // so that every mark is cut at each of its characters by the edges at 64 and 128.
        for (int at = 0; at < 140; ++at) {
            check(QString(at, u'a') + mark);
            // With slashes in front, a run is already open when the mark is reached. The 0 to 8
            // units at the end vary how much text is left over after the last full block.
            check(QString(at, u'/') + mark + QString(at % 9, u'b'));
            // The mark is met inside a run opened at the start, and once more after 70 other
            // units, so the second one lies in a later block than the first. The next line closes
            // the run with a quote, so the "f" units after it lie outside of it.
            check("a//" + QString(at, u'c') + mark + QString(70, u'd') + mark);
            check("a//" + QString(at, u'e') + mark + "\"" + QString(at, u'f') + mark);
        }
    }

    // Many a ")" that opens no fragment makes the fragment search go over to blocks.
    for (int at = 0; at < 140; ++at) {
        // 300 repeats of ")x" are 600 units with 300 parentheses, none of which starts a fragment.
        // Placed before and after the real fragments, they test the search both on its way into
        // the crowded part and out of it.
        const QString crowded = QString(QStringLiteral(")x")).repeated(300);
        // The removal leaves "x//ab/cd" and the quote, so the run continues across two cut places.
        // The text ends in two fragments back to back, where a search that looks ahead has no
        // units left behind them.
        check(crowded + QString(at, u'a') + "x//ab) center no-repeat;/cd) center no-repeat;\"" + crowded
              + ") center no-repeat;) center no-repeat;");
    }

    // The added units share a byte with characters that matter: U+012F, U+802F and U+2F2F with the
    // slash 0x2F, U+0122 with the quote 0x22, and U+016A with "j" 0x6A.
    const QStringList pieces{"/", "//", "\"", "jpg", "j", "pg", ") center no-repeat;", "\r\n", "\r", "\n",
                             "abcdefghijklmnopqrstu", "x", QStringLiteral("\u012F"), QStringLiteral("\u802F"),
                             QStringLiteral("\u0122"), QStringLiteral("\u2F2F"), QStringLiteral("\u016A"),
                             QStringLiteral("\u00FF")};
    QRandomGenerator random(20240229);
    for (int round = 0; round < 1500; ++round) {
        QString block;
        // Up to 399 pieces make texts many blocks long, where textOperationsAgreeWithTheirRules()
        // stays at 40 pieces or fewer. A count of 0 gives the empty block.
        const int count = random.bounded(400);
        for (int i = 0; i < count; ++i)
            block += pieces[random.bounded(int(pieces.size()))];
        check(block);
    }
}

// The market column holds the name to be found in the title, and an empty string stands for a null
// result. The name must occur in one piece: a blank inside "淘宝网" is enough for no match.
void TestScrape::marketplaceOfTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("market");  // the name of the marketplace found, empty for none

    const QString taobao = QStringLiteral("淘宝网");
    const QString tmall = QStringLiteral("天猫");
    QTest::newRow("Taobao title") << QStringLiteral("夏季连衣裙-淘宝网") << taobao;
    QTest::newRow("Tmall title") << QStringLiteral("夏季连衣裙-tmall.com天猫") << tmall;
    // "天猫" comes first in this title and Taobao is still expected. The order in which the
    // marketplaces are tried decides, not the position of their names.
    QTest::newRow("a title with both names is Taobao, whichever comes first")
        << QStringLiteral("天猫 淘宝网") << taobao;
    QTest::newRow("neither name") << QStringLiteral("京东") << QString();
    // 1688 has no fixed markers: only the reading of a page's real structure knows its pages.
    QTest::newRow("a 1688 title is none of them") << QStringLiteral("电热水壶 - 阿里巴巴") << QString();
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
        // The pointers are compared, not the contents: the result has to be the address of the
        // very object that Taobao() or Tmall() refers to. Other tests and MarketplaceOfPage()
        // compare marketplaces by address in the same way.
        QCOMPARE(found, market == Taobao().nameInTitle ? &Taobao() : &Tmall());
    }
}

// The markers are repeated here as literals, so an edit to one in the marketplace table fails
// until it is made here as well. Their text has to match a page character by character, apart from
// letter case, and the blanks in them are easily lost.
void TestScrape::markers_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");

    QTest::newRow("Taobao name") << Taobao().nameInTitle << QStringLiteral("淘宝网") << 3;
    // This marker begins at the id attribute and not at "<ul", whereas Tmall's contains the whole
    // tag. What stands before the id in a Taobao page therefore does not matter.
    QTest::newRow("Taobao strip start, inside the opening tag")
        << Taobao().stripStart << "id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">" << 44;
    QTest::newRow("Taobao strip end") << Taobao().stripEnd << "<script>" << 8;
    // The 51 characters include both blanks before J_Prop_Color and the one before the closing
    // quote. Were one of them lost here and in the table alike, the comparison of the texts would
    // still pass, but the length would be 50.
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

// The strip and colours columns hold the raw markup between the markers, before any address is
// taken from it. They show how far each marketplace's block reaches.
void TestScrape::blocksOfItemPage_data()
{
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QString>("colours");

    // Taobao's end marker is "<script>", so the "</ul>" and the <div> after it belong to the
    // block. The second "<script>" is not reached. The colour block stops at the first "</dl>" and
    // leaves out the <dl> that follows.
    QTest::newRow("Taobao strip runs past its </ul> to the first <script>")
        << false
        << "<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\"><li>A</li></ul><div>B</div><script>x</script><script>"
           "<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \"><dd>C</dd></dl><dl>D</dl>"
        << "<li>A</li></ul><div>B</div>" << "<dd>C</dd>";
    // The page's tag is in capitals and the marker in small letters, and the block is found all
    // the same. Here the end marker is "</ul>", so the <div> after the first one is not part of
    // the strip.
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

    // A bool selects the marketplace, so that the rows need no column of a Marketplace type. The
    // two markers of a pair have to come from the same marketplace.
    const Marketplace& market = tmall ? Tmall() : Taobao();
    QCOMPARE(GetBetween(page, market.stripStart, market.stripEnd), strip);
    QCOMPARE(GetBetween(page, market.colourStart, market.colourEnd), colours);
}

// ---------------------------------------------------------------------------------------------
// Originals of thumbnail renditions

void TestScrape::originalPictureAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("original");

    // The address ends in a slash, so that each bare name below becomes its last path segment when
    // appended.
    const QString host = QStringLiteral("//gd4.alicdn.com/imgextra/i4/134583372/");
    struct Case {
        const char* name;
        const char* address;
        const char* original;  // nullptr: unchanged
    };
    // The rule the cases follow: in the last segment, the first known extension with an underscore
    // right after it ends the original, and the rest is cut. In "a.png.jpg_50x50.jpg", ".png" is
    // followed by a dot and passed over, ".jpg" is followed by "_", and "a.png.jpg" is left.
    // Underscores elsewhere in a name mean nothing.
    const Case cases[] = {
        {"size suffix", "a.jpg_50x50.jpg", "a.jpg"},
        {"size and quality suffix", "a.jpg_430x430q90.jpg", "a.jpg"},
        {"quality and WebP suffix", "a.jpg_q90.jpg_.webp", "a.jpg"},
        {"PNG original stays PNG", "a.png_40x40q90.jpg", "a.png"},
        {"WebP suffix alone", "a.jpg_.webp", "a.jpg"},
        {"JPEG spelled out", "a.jpeg_60x60.jpg", "a.jpeg"},
        {"GIF original", "a.gif_60x60.jpg", "a.gif"},
        {"WebP original", "a.webp_60x60.jpg", "a.webp"},
        {"underscores in the name stay", "TB2aXbQj1J8_!!134583372.jpg_50x50.jpg", "TB2aXbQj1J8_!!134583372.jpg"},
        {"upper-case extension keeps its case", "a.JPG_60x60.jpg", "a.JPG"},
        {"the first extension that an underscore follows", "a.png.jpg_50x50.jpg", "a.png.jpg"},
        {"an underscore right after the extension is enough", "a.jpg_", "a.jpg"},
        {"original without suffix", "a.jpg", nullptr},
        {"no extension", "a_50x50", nullptr},
        {"extension not followed by an underscore", "a.jpg.jpg", nullptr},
        {"extension that runs on before the underscore", "a.jpgfoo_50x50.jpg", nullptr},
        {"extension without its dot", "ajpg_50x50.jpg", nullptr},
        {"other extension", "a.bmp_50x50.jpg", nullptr},
        {"empty", "", nullptr},
    };
    // Every case becomes three rows, because the cut must not depend on what stands before the
    // last segment. The case's name goes into the row's name, which keeps the rows apart in the
    // report.
    for (const Case& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        // A null original means that the address must come back unchanged. For the empty name, the
        // forms with a host end in a slash, and an empty last segment has nothing to cut.
        const QString original = c.original ? QString::fromUtf8(c.original) : address;
        QTest::addRow("%s: bare name", c.name) << address << original;
        QTest::addRow("%s: host and path", c.name) << host + address << host + original;
        QTest::addRow("%s: with scheme", c.name) << "https:" + host + address << "https:" + host + original;
    }

    QTest::newRow("an underscore only in the host")
        << "//img_1.jpg_x.alicdn.com/a.png" << "//img_1.jpg_x.alicdn.com/a.png";
    // After the last slash stands "a.jpg_50x50.jpg", which would be cut if it were a segment. It
    // is the host, and an address without a path has no segment to look at.
    QTest::newRow("host that looks like a rendition, no path")
        << "http://a.jpg_50x50.jpg" << "http://a.jpg_50x50.jpg";
    QTest::newRow("an underscore only in an earlier segment")
        << "//img.alicdn.com/a.jpg_50/b.png" << "//img.alicdn.com/a.jpg_50/b.png";
    // Both segments hold an extension with an underscore. Only the one in the last segment is cut,
    // and "a.jpg_50" in the path stays, since it may be a folder's name.
    QTest::newRow("the last segment counts, not an earlier one")
        << "//img.alicdn.com/a.jpg_50/b.png_40x40.jpg" << "//img.alicdn.com/a.jpg_50/b.png";
    // The segment ends at the "?" and the cut reaches only that far: "_50x50.jpg" goes and "?t=1"
    // is put behind "a.jpg" again.
    QTest::newRow("query stays behind the cut segment")
        << "//img.alicdn.com/a.jpg_50x50.jpg?t=1" << "//img.alicdn.com/a.jpg?t=1";
    QTest::newRow("fragment stays behind the cut segment")
        << "//img.alicdn.com/a.jpg_50x50.jpg#top" << "//img.alicdn.com/a.jpg#top";
    QTest::newRow("a rendition's name in the query is not a segment")
        << "//img.alicdn.com/a.png?x=b.jpg_50x50.jpg" << "//img.alicdn.com/a.png?x=b.jpg_50x50.jpg";
    // The end of the path has to be found before its last slash. Searched from the end of the
    // whole address, the slash in "?x=/b" would make "b" the last segment, and nothing would be
    // cut.
    QTest::newRow("a slash in the query does not start a segment")
        << "//img.alicdn.com/a.jpg_50x50.jpg?x=/b" << "//img.alicdn.com/a.jpg?x=/b";
    QTest::newRow("a path ending in a slash") << "//img.alicdn.com/a.jpg_50x50.jpg/" << "//img.alicdn.com/a.jpg_50x50.jpg/";
    QTest::newRow("relative path") << "i4/a.jpg_50x50.jpg" << "i4/a.jpg";
}

void TestScrape::originalPictureAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, original);

    QCOMPARE(OriginalPictureAddress(address), original);
}

void TestScrape::offerOriginalPictureAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("original");

    // The ending "_!!", a number, "-", a number and "-cib" is what marks these names. The rows
    // below vary what follows it, and the later ones break the ending itself.
    const QString stem = QStringLiteral("https://cbu01.alicdn.com/img/ibank/O1CN01abcDEF_!!2212345678-0-cib");
    const QString jpg = stem + ".jpg";
    QTest::newRow("the original stays") << jpg << jpg;
    QTest::newRow("a png original stays") << stem + ".png" << stem + ".png";
    QTest::newRow("a jpeg original stays") << stem + ".jpeg" << stem + ".jpeg";
    QTest::newRow(".220x220.jpg") << stem + ".220x220.jpg" << jpg;
    QTest::newRow(".310x310.jpg") << stem + ".310x310.jpg" << jpg;
    QTest::newRow("any width and height") << stem + ".60x1200.jpg" << jpg;
    QTest::newRow(".search.jpg") << stem + ".search.jpg" << jpg;
    QTest::newRow(".summ.jpg") << stem + ".summ.jpg" << jpg;
    QTest::newRow("_b.jpg after the stem") << stem + "_b.jpg" << jpg;
    QTest::newRow("_sum.jpg after the stem") << stem + "_sum.jpg" << jpg;
    // The stem has no extension of its own here, so ".jpg" is supplied. Four rows further on the
    // stem is followed by ".png", and that extension is kept.
    QTest::newRow("_.webp after the stem") << stem + "_.webp" << jpg;
    QTest::newRow("_b.jpg after the original") << jpg + "_b.jpg" << jpg;
    QTest::newRow("_sum.jpg after the original") << jpg + "_sum.jpg" << jpg;
    QTest::newRow("_.webp after the original") << jpg + "_.webp" << jpg;
    QTest::newRow("_.webp after a png original") << stem + ".png_.webp" << stem + ".png";
    // Two endings lie one over the other. Cutting at the first extension followed by an underscore
    // would leave ".220x220.jpg", which is still a reduced copy, so that ending has to go too.
    QTest::newRow("_.webp after a reduced copy") << stem + ".220x220.jpg_.webp" << jpg;
    QTest::newRow("letter case of the copy's ending") << stem + ".SEARCH.JPG" << jpg;
    QTest::newRow("protocol-relative") << "//cbu01.alicdn.com/img/ibank/O1CN01x_!!1-0-cib.310x310.jpg"
                                       << "//cbu01.alicdn.com/img/ibank/O1CN01x_!!1-0-cib.jpg";
    QTest::newRow("another number before cib") << "//cbu01.alicdn.com/O1CN01x_!!1-2-cib.search.jpg"
                                               << "//cbu01.alicdn.com/O1CN01x_!!1-2-cib.jpg";
    QTest::newRow("a query stays behind") << stem + ".220x220.jpg?t=1#f" << jpg + "?t=1#f";
    // Only known endings are taken off: this row, a size without "x" and a reduced png all come
    // back unchanged. A wrong guess would turn a working address into one that may not exist.
    QTest::newRow("an unknown ending stays") << stem + ".big.jpg" << stem + ".big.jpg";
    QTest::newRow("a size without its x stays") << stem + ".220.jpg" << stem + ".220.jpg";
    QTest::newRow("a reduced png stays") << stem + ".220x220.png" << stem + ".220x220.png";
    // The name has no "-cib" ending, so the general rule of OriginalPictureAddress() applies and
    // cuts at the underscore after ".jpg". In the next row the number is missing and neither rule
    // finds anything to cut.
    QTest::newRow("Taobao's item pictures are no offer's")
        << "//img.alicdn.com/imgextra/i3/2201234567/O1CN01chairC_!!0-item_pic.jpg_b.jpg"
        << "//img.alicdn.com/imgextra/i3/2201234567/O1CN01chairC_!!0-item_pic.jpg";
    QTest::newRow("a seller that is no number") << "//cbu01.alicdn.com/O1CN01x_!!ab-0-cib.search.jpg"
                                                << "//cbu01.alicdn.com/O1CN01x_!!ab-0-cib.search.jpg";
    QTest::newRow("the stem only in an earlier segment")
        << "//cbu01.alicdn.com/O1CN01x_!!1-0-cib/a.search.jpg" << "//cbu01.alicdn.com/O1CN01x_!!1-0-cib/a.search.jpg";
    QTest::newRow("the stem only in the query") << "//h/a.jpg?x=_!!1-0-cib.search.jpg" << "//h/a.jpg?x=_!!1-0-cib.search.jpg";
    QTest::newRow("empty") << "" << "";
}

// 1688's reduced copies give their original; every other address is OriginalPictureAddress's.
void TestScrape::offerOriginalPictureAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, original);

    QCOMPARE(OfferOriginalPictureAddress(address), original);
    // The function applied to its own result has to change nothing, so an address may safely pass
    // through it more than once.
    QCOMPARE(OfferOriginalPictureAddress(original), original);
}

// ---------------------------------------------------------------------------------------------
// The tolerant item reader

void TestScrape::htmlTagReader_data()
{
    // Each row lists the tags that the reader must report, in the order of the markup. Text,
    // comments and declarations give no entry, so a tag too many or too few shows as a list of
    // another length.
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QStringList>("tags");  // "name" or "/name", then " attribute=value" for each

    // An attribute without a value is still reported, with an empty value: "d" becomes "d=".
    QTest::newRow("attributes in every quote style")
        << "<img a=\"1\" b='2' c=3 d>" << QStringList{"img a=1 b=2 c=3 d="};
    QTest::newRow("blanks around the equals sign and letter case kept")
        << "<IMG  SRC = \"x\"\n/>" << QStringList{"IMG SRC=x"};
    QTest::newRow("a quoted value holds > and <") << "<a title=\"1 > 0 <b>\" href=x><b>"
                                                 << QStringList{"a title=1 > 0 <b> href=x", "b"};
    // The references are decoded one by one: "&amp;" gives "&", "&#47;" and "&#x2F;" both give
    // "/", and "&quot;" gives a quote that does not end the value. The unknown "&bogus;" stays as
    // it is written.
    QTest::newRow("character references in values") << "<a href=\"?a=1&amp;b=&#47;&#x2F;&quot;&bogus;\">"
                                                   << QStringList{"a href=?a=1&b=//\"&bogus;"};
    // Code point 0, the surrogate U+D800, and 1114112, which is one above the last code point
    // U+10FFFF, have no character to give. "&#12" lacks its semicolon. All four are kept as text.
    QTest::newRow("references that stand for nothing stay") << "<a b=\"&#0; &#xD800; &#1114112; &#12\">"
                                                           << QStringList{"a b=&#0; &#xD800; &#1114112; &#12"};
    QTest::newRow("closing tags") << "<ul></UL >" << QStringList{"ul", "/UL"};
    // A tag needs a letter right after its "<", or after "</". Here "<" meets a blank, a 3 and
    // another "<", and only the last one is followed by the letter "p".
    QTest::newRow("a < that opens no tag is text") << "a < b <3 <<p>" << QStringList{"p"};
    QTest::newRow("comments and declarations are passed over")
        << "<!DOCTYPE html><!-- <img src=x> --><?xml x?><p>" << QStringList{"p"};
    QTest::newRow("a comment that is never closed runs to the end") << "<p><!-- <img src=x>" << QStringList{"p"};
    // The content of a script is not read as markup, so neither "a<b" nor the <img> in the string
    // is a tag. "</scripts>" does not close it, because the name has to end where "script" ends,
    // while the blank in "</script >" does no harm.
    QTest::newRow("script content is passed over up to its end tag")
        << "<script>if (a<b) x='<img src=y>';</scripts></script ><p>"
        << QStringList{"script", "/script", "p"};
    QTest::newRow("style, title and textarea content too")
        << "<style><b></style><title><i></TITLE><textarea><u></textarea>"
        << QStringList{"style", "/style", "title", "/TITLE", "textarea", "/textarea"};
    QTest::newRow("a script that is never closed runs to the end") << "<script><p>" << QStringList{"script"};
    // The missing quote lets the value swallow the rest of the markup, the "<p>" included. The tag
    // is still reported, with all of that as its value.
    QTest::newRow("a value that is never closed runs to the end") << "<a href=\"x><p>"
                                                                 << QStringList{"a href=x><p>"};
    QTest::newRow("a tag that breaks off") << "<p><img src" << QStringList{"p", "img src="};
    QTest::newRow("a lone < at the end") << "<p><" << QStringList{"p"};
}

void TestScrape::htmlTagReader()
{
    QFETCH(QString, markup);
    QFETCH(QStringList, tags);

    QStringList read;
    HtmlTagReader reader(markup);
    // One tag object is used for every call, so next() has to clear what the previous tag left. In
    // the row with "a" and "b", an attribute left over from the first tag would show up in the
    // second.
    HtmlTag tag;
    while (reader.next(tag)) {
        QString text = (tag.closing ? QStringLiteral("/") : QString()) + tag.name.toString();
        // The value is taken through attribute() and not from the pair, which tests the lookup and
        // the decoding together. The name is passed in small letters while the tag keeps it as
        // written: "SRC" is printed, and "src" is looked up.
        for (const auto& [name, value] : tag.attributes)
            text += u' ' + name.toString() + u'=' + tag.attribute(name.toString().toLower());
        read.append(text);
    }
    QCOMPARE(read, tags);
}

// ItemPictureRow() turns one address into the form in which it is listed, or into an empty string
// when it must not be listed. The accepted rows come first and show what is brought into one form;
// the rest show what is refused.
void TestScrape::itemPictureRow_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("row");  // empty: dropped

    const QString row = QStringLiteral("http://img.alicdn.com/imgextra/i1/a.jpg");
    QTest::newRow("host and path") << "//img.alicdn.com/imgextra/i1/a.jpg" << row;
    QTest::newRow("http") << "http://img.alicdn.com/imgextra/i1/a.jpg" << row;
    // The scheme is always written as "http:", whether the address had http, https or none. The
    // same picture written in these ways gives the same row.
    QTest::newRow("https becomes http") << "https://img.alicdn.com/imgextra/i1/a.jpg" << row;
    QTest::newRow("scheme in capitals") << "HTTPS://img.alicdn.com/imgextra/i1/a.jpg" << row;
    QTest::newRow("blanks around") << " \n//img.alicdn.com/imgextra/i1/a.jpg\t" << row;
    QTest::newRow("rendition becomes its original") << "//img.alicdn.com/imgextra/i1/a.jpg_60x60q90.jpg" << row;
    QTest::newRow("query and fragment are left out") << "//img.alicdn.com/imgextra/i1/a.jpg?x=1#y" << row;
    QTest::newRow("a port is kept") << "//127.0.0.1:8080/imgextra/i1/a.jpg" << "http://127.0.0.1:8080/imgextra/i1/a.jpg";
    QTest::newRow("relative path") << "imgextra/i1/a.jpg_60x60.jpg" << "";
    // This address is far longer than the bound, so it is refused for its missing host and not for
    // its length. The row with three slashes does the same for an empty host.
    QTest::newRow("rooted path") << "/imgextra/i1/abcdefghijklmnopqrstuvwxyz.jpg" << "";
    QTest::newRow("data placeholder") << "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7" << "";
    QTest::newRow("script address") << "javascript://img.alicdn.com/imgextra/i1/a.jpg" << "";
    QTest::newRow("file address") << "file:///home/user/pictures/private.jpg" << "";
    QTest::newRow("ftp address") << "ftp://img.alicdn.com/imgextra/i1/a.jpg" << "";
    QTest::newRow("no path") << "//img.alicdn.com" << "";
    // Again the length is not the reason: the path is a lone slash, which names no picture.
    QTest::newRow("an empty path") << "//img.alicdn.com.example.org/" << "";
    QTest::newRow("empty host") << "///imgextra/i1/abcdefghijklmnop.jpg" << "";
    QTest::newRow("user name before the host") << "//user@img.alicdn.com/imgextra/i1/a.jpg" << "";
    QTest::newRow("port that is no number") << "//img.alicdn.com:http/imgextra/i1/a.jpg" << "";
    QTest::newRow("what the fixed scanner joined") << "_.webp/gd3.alicdn.com/imgextra/i3/a.jpg" << "";
    // Blanks around an address are trimmed, as a row above shows, but one inside it refuses the
    // whole address. The same goes for quotes, angle brackets, line breaks and backslashes in the
    // rows that follow; nothing is escaped or repaired.
    QTest::newRow("blank inside") << "//img.alicdn.com/imgextra/i1/a b.jpg" << "";
    QTest::newRow("double quote inside") << "//img.alicdn.com/imgextra/i1/a\".jpg" << "";
    QTest::newRow("angle bracket inside") << "//img.alicdn.com/imgextra/<b>a.jpg" << "";
    QTest::newRow("line break inside") << "//img.alicdn.com/imgextra/i1/a\r\nX-Evil: 1.jpg" << "";
    QTest::newRow("backslash inside") << "//img.alicdn.com/imgextra\\i1\\a.jpg" << "";
    // The bound is the one from extractPictureAddresses_data() and counts one leading slash only.
    // "/pic/abcdefghijk.jpg" has 20 characters and is dropped, and one letter more makes 21.
    QTest::newRow("a piece of 20 characters is dropped as it always was") << "//pic/abcdefghijk.jpg" << "";
    QTest::newRow("a piece of 21 characters is kept") << "//pic/abcdefghijkl.jpg" << "http://pic/abcdefghijkl.jpg";
    // As written the address is long enough, but its original "/pic/abcdefghijk.jpg" has 20
    // characters. The rendition's ending therefore has to be cut before the length is checked.
    QTest::newRow("the bound counts the original") << "//pic/abcdefghijk.jpg_60x60q90.jpg" << "";
    QTest::newRow("empty") << "" << "";
}

void TestScrape::itemPictureRow()
{
    QFETCH(QString, address);
    QFETCH(QString, row);

    QCOMPARE(ItemPictureRow(address), row);
}

// The title is asked first and the address's host only when the title names no marketplace. The
// address has to be parsed for this: the rows put a marketplace's name in each other part of it
// and expect no match.
void TestScrape::marketplaceOfPage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("market");  // "taobao", "tmall", "1688" or empty for none

    const QString taobaoTitle = QStringLiteral("夏季连衣裙-淘宝网");
    const QString tmallTitle = QStringLiteral("夏季连衣裙-tmall.com天猫");
    QTest::newRow("Taobao title wins over a Tmall address")
        << taobaoTitle << "https://detail.tmall.com/item.htm?id=1" << "taobao";
    QTest::newRow("Tmall title wins over a Taobao address")
        << tmallTitle << "https://item.taobao.com/item.htm?id=1" << "tmall";
    QTest::newRow("both names: Taobao") << QStringLiteral("天猫 淘宝网") << "" << "taobao";
    QTest::newRow("Taobao item host") << "Login" << "https://item.taobao.com/item.htm?id=1" << "taobao";
    QTest::newRow("Taobao bare domain") << "" << "http://taobao.com/item.htm" << "taobao";
    QTest::newRow("host in capitals") << "" << "HTTPS://ITEM.TAOBAO.COM/item.htm" << "taobao";
    QTest::newRow("host with a port") << "" << "https://item.taobao.com:443/item.htm" << "taobao";
    // A final dot is a valid way to write a complete host name, so the host still counts as
    // Taobao's.
    QTest::newRow("host with a final dot") << "" << "https://item.taobao.com./item.htm" << "taobao";
    QTest::newRow("Tmall detail host") << "" << "https://detail.tmall.com/item.htm?id=1" << "tmall";
    QTest::newRow("Tmall deeper subdomain") << "" << "https://a.b.detail.tmall.com/item.htm" << "tmall";
    // "eviltaobao.com" ends in "taobao.com", so comparing the ends of the two strings is not
    // enough. The domain must be the whole host or follow a dot.
    QTest::newRow("look-alike host") << "" << "https://eviltaobao.com/item.htm" << "";
    QTest::newRow("look-alike Tmall host") << "" << "https://nottmall.com/item.htm" << "";
    QTest::newRow("marketplace name as a subdomain of another host") << "" << "https://taobao.com.example.org/x" << "";
    // What stands before the "@" is a user name, and the host here is example.org. Taking the text
    // up to the first slash or colon as the host would get this wrong.
    QTest::newRow("marketplace name as user name") << "" << "https://taobao.com@example.org/x" << "";
    QTest::newRow("marketplace name in the path") << "" << "https://example.org/taobao.com/x" << "";
    QTest::newRow("marketplace name in the query") << "" << "https://example.org/?u=item.taobao.com" << "";
    QTest::newRow("another scheme") << "" << "ftp://item.taobao.com/item.htm" << "";
    QTest::newRow("no address") << "" << "" << "";
    QTest::newRow("neither title nor host") << QStringLiteral("京东") << "https://item.jd.com/1.html" << "";
    QTest::newRow("1688 offer host") << "" << "https://detail.1688.com/offer/712345678901.html" << "1688";
    // The host is a local address, so the title alone decides here. MarketplaceOfTitle() gives no
    // marketplace for the same title, because it covers only those with fixed markers.
    QTest::newRow("1688 title") << QStringLiteral("电热水壶 - 阿里巴巴") << "http://127.0.0.1:8080/offer/1.html" << "1688";
    QTest::newRow("Taobao title wins over a 1688 address")
        << taobaoTitle << "https://detail.1688.com/offer/712345678901.html" << "taobao";
    QTest::newRow("look-alike 1688 host") << "" << "https://x1688.com/offer/1.html" << "";
}

void TestScrape::marketplaceOfPage()
{
    QFETCH(QString, title);
    QFETCH(QString, address);
    QFETCH(QString, market);

    // An empty market column ends in nullptr, and so would a misspelt one. As in
    // marketplaceOfTitle(), the marketplaces are compared by address.
    const Marketplace* expected = market == u"taobao" ? &Taobao()
        : market == u"tmall"                          ? &Tmall()
        : market == u"1688"                           ? &Alibaba1688()
                                                      : nullptr;
    QCOMPARE(MarketplaceOfPage(title, address), expected);
}

// Every script is read for the auctionImages array and for the property pictures. A row that is
// about one of them checks at the same time that the other reader finds nothing in it.
void TestScrape::embeddedLists_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("auctionImages");
    QTest::addColumn<QStringList>("defaultPictures");
    QTest::addColumn<QStringList>("otherPictures");

    QTest::newRow("Taobao array") << "auctionImages : [\"//a/1.jpg\",\"//a/2.jpg\"]"
                                  << QStringList{"//a/1.jpg", "//a/2.jpg"} << QStringList() << QStringList();
    QTest::newRow("single quotes, line breaks and a final comma")
        << "auctionImages:[\n  '//a/1.jpg',\n  '//a/2.jpg',\n]" << QStringList{"//a/1.jpg", "//a/2.jpg"}
        << QStringList() << QStringList();
    QTest::newRow("quoted key") << "{\"auctionImages\" :[\"//a/1.jpg\"]}" << QStringList{"//a/1.jpg"}
                                << QStringList() << QStringList();
    QTest::newRow("escaped slashes and quotes") << R"(auctionImages:["\/\/a\/1.jpg","\/\/a\/\"2\u002Ejpg"])"
                                                << QStringList{"//a/1.jpg", "//a/\"2.jpg"} << QStringList()
                                                << QStringList();
    // The name in the comment is not followed by a colon and an array, so the search goes on to
    // the next mention instead of giving up.
    QTest::newRow("a mention without an array is passed over")
        << "// auctionImages are below\nvar x = {auctionImages: ['//a/1.jpg']}" << QStringList{"//a/1.jpg"}
        << QStringList() << QStringList();
    // The key must match as a whole name. A letter before or after it makes another key, so the
    // arrays with 0.jpg and 9.jpg are not taken.
    QTest::newRow("a longer name is another key")
        << "xauctionImages:['//a/0.jpg'], auctionImagesBig:['//a/9.jpg'], auctionImages:['//a/1.jpg']"
        << QStringList{"//a/1.jpg"} << QStringList() << QStringList();
    QTest::newRow("a quote that does not match is no key") << "'auctionImages\":['//a/0.jpg']" << QStringList()
                                                           << QStringList() << QStringList();
    // What was read before the null is kept and what follows it is not, even though "//a/2.jpg" is
    // a proper string. The next row treats an unclosed string alike and leaves out its partial
    // text.
    QTest::newRow("reading stops at an item that is no string")
        << "auctionImages:['//a/1.jpg', null, '//a/2.jpg']" << QStringList{"//a/1.jpg"} << QStringList()
        << QStringList();
    QTest::newRow("an unclosed string ends the array")
        << "auctionImages:['//a/1.jpg', '//a/2.jpg" << QStringList{"//a/1.jpg"} << QStringList() << QStringList();
    // The "default" entry goes to one list and all other entries to the other, in the order of the
    // script. The position of "default" among them has no influence.
    QTest::newRow("property pictures, default between the others")
        << R"("propertyPics":{";1:1;":["//a/r.png"],"default":["//a/m1.jpg","//a/m2.jpg"],";1:2;":["//a/b.jpg","//a/c.jpg"]})"
        << QStringList() << QStringList{"//a/m1.jpg", "//a/m2.jpg"} << QStringList{"//a/r.png", "//a/b.jpg", "//a/c.jpg"};
    QTest::newRow("property pictures with blanks and an empty entry")
        << "propertyPics : { ';1:1;' : [ ] , 'default' : [ '//a/m.jpg' ] }" << QStringList()
        << QStringList{"//a/m.jpg"} << QStringList();
    // "default" has a string where an array is expected, and reading ends there. The picture of
    // the entry before it is still given.
    QTest::newRow("a broken entry keeps what came before it")
        << R"("propertyPics":{";1:1;":["//a/r.png"],"default":"//a/m.jpg"})" << QStringList() << QStringList()
        << QStringList{"//a/r.png"};
    QTest::newRow("nothing") << "var x = 1;" << QStringList() << QStringList() << QStringList();
}

void TestScrape::embeddedLists()
{
    QFETCH(QString, script);
    QFETCH(QStringList, auctionImages);
    QFETCH(QStringList, defaultPictures);
    QFETCH(QStringList, otherPictures);

    QCOMPARE(EmbeddedStringArray(script, u"auctionImages"), auctionImages);
    const PropertyPictures property = EmbeddedPropertyPictures(script);
    QCOMPARE(property.defaultPictures, defaultPictures);
    QCOMPARE(property.otherPictures, otherPictures);
}

namespace {

// A file that can't be opened gives an empty string, not a failure, so the calling test has to
// check the result before it uses it.
QString ReadFixture(const QString& name)
{
    // DUDEDA_SCRAPE_FIXTURES is a macro that comes from outside this source and must be a string
    // literal, because it is joined with "/" at compile time.
    QFile file(QStringLiteral(DUDEDA_SCRAPE_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString TitleOf(const QString& page)
{
    return GetBetween(page, QStringLiteral("<title>"), QStringLiteral("</title>"));
}

// The rows that the fixed markers give: "http:/" + each address piece of the strip, then of the
// colour block.
ItemPictures FixedMarkerRows(const QString& page, const Marketplace& market)
{
    ItemPictures rows;
    for (const QString& piece : ExtractPictureAddresses(GetBetween(page, market.stripStart, market.stripEnd)).addresses)
        rows.mainPictures.append(QStringLiteral("http:/") + piece);
    for (const QString& piece : ExtractPictureAddresses(GetBetween(page, market.colourStart, market.colourEnd)).addresses)
        rows.colourPictures.append(QStringLiteral("http:/") + piece);
    return rows;
}

// The rules by which each reader takes a quoted string: the embedded lists, the item data, the
// description statement.
ScriptStringRules RulesOf(const QString& reader)
{
    using Rules = ScriptStringRules;
    // The rules differ in two points: which line breaks end an unfinished string, and which
    // backslash escapes are decoded beyond those all readers know. A reader name other than
    // "lists" or "data" gets the description's rules, so a misspelt one in a row is not noticed
    // here.
    if (reader == u"lists")
        return {Rules::BreaksEnd::LineFeed, Rules::Escapes::Basic};
    if (reader == u"data")
        return {Rules::BreaksEnd::Either, Rules::Escapes::Hex};
    return {Rules::BreaksEnd::None, Rules::Escapes::All};
}

} // namespace

// The end column is the position after the closing quote, counted in the raw text with its
// backslashes, while the read column holds the decoded string. The two lengths drift apart with
// every escape.
void TestScrape::scriptStrings_data()
{
    QTest::addColumn<QString>("text");    // the string from its opening quote on
    QTest::addColumn<QString>("reader");  // lists, data or description
    QTest::addColumn<QString>("read");
    QTest::addColumn<qsizetype>("end");   // after the closing quote; -1 when the string is not closed

    // The single quote at position 0 opens the string and the one at position 4 closes it, so the
    // end is 5. The double quote between them is content, and " + x" is not touched.
    QTest::newRow("the other quote is a character") << R"('a"b' + x)" << "lists" << R"(a"b)" << qsizetype(5);
    QTest::newRow("escaped quotes, slashes and backslashes")
        << R"("\"\/\\\'")" << "data" << R"("/\')" << qsizetype(10);
    QTest::newRow("\\u escape in every reader") << R"('\u4E2D\u002f')" << "lists" << QStringLiteral("中/") << qsizetype(14);
    // Four hexadecimal digits are needed and "12g" has two. The backslash is dropped, and "u" and
    // the rest are taken as ordinary letters.
    QTest::newRow("\\u with too few digits is the letter u") << R"('\u12g')" << "data" << "u12g" << qsizetype(7);
    QTest::newRow("\\x is no escape in the lists") << R"('\x41')" << "lists" << "x41" << qsizetype(6);
    QTest::newRow("\\x in the item data") << R"('\x41')" << "data" << "A" << qsizetype(6);
    QTest::newRow("\\x in the description") << R"('\x41')" << "description" << "A" << qsizetype(6);
    QTest::newRow("\\n \\r \\t in every reader") << R"('\n\r\t')" << "lists" << "\n\r\t" << qsizetype(8);
    QTest::newRow("\\b \\f \\v \\0 are letters in the item data")
        << R"('\b\f\v\0')" << "data" << "bfv0" << qsizetype(10);
    // The length of 4 has to be given because the last unit is a NUL, which would otherwise end
    // the expected string one character early.
    QTest::newRow("\\b \\f \\v \\0 in the description")
        << R"('\b\f\v\0')" << "description" << QString::fromUtf16(u"\b\f\v\0", 4) << qsizetype(10);
    // An unescaped line feed ends the reading: -1 says that the string was not closed, and the "a"
    // before it is still handed over. In the following rows a carriage return ends only the item
    // data's string, and no break ends the description's.
    QTest::newRow("a line feed ends a list's string") << "'a\nb'" << "lists" << "a" << qsizetype(-1);
    QTest::newRow("a carriage return does not") << "'a\rb'" << "lists" << "a\rb" << qsizetype(5);
    QTest::newRow("either break ends an item data string") << "'a\rb'" << "data" << "a" << qsizetype(-1);
    QTest::newRow("the description's string spans lines") << "'a\r\nb'" << "description" << "a\r\nb" << qsizetype(6);
    // The same text is read in two ways: the lists keep the escaped line feed as a character, and
    // the item data treats it as a continued line and drops it. The end is 6 in both.
    QTest::newRow("an escaped line feed is kept in the lists") << "'a\\\nb'" << "lists" << "a\nb" << qsizetype(6);
    QTest::newRow("an escaped line feed continues item data") << "'a\\\nb'" << "data" << "ab" << qsizetype(6);
    QTest::newRow("an escaped carriage return is kept in item data") << "'a\\\rb'" << "data" << "a\rb" << qsizetype(6);
    // Both characters of the break go with the backslash. Dropping only the carriage return would
    // leave a line feed between "a" and "b".
    QTest::newRow("an escaped CR LF continues the description") << "'a\\\r\nb'" << "description" << "ab" << qsizetype(7);
    QTest::newRow("unclosed at the end of the text, what was read kept")
        << "'abc" << "description" << "abc" << qsizetype(-1);
    QTest::newRow("a backslash at the end of the text") << "'ab\\" << "data" << "ab" << qsizetype(-1);
}

void TestScrape::scriptStrings()
{
    QFETCH(QString, text);
    QFETCH(QString, reader);
    QFETCH(QString, read);
    QFETCH(qsizetype, end);

    // The output starts with text in it, so a reader that appended to it or left it alone on a
    // failed read would be found out.
    QString out = QStringLiteral("left over");
    QCOMPARE(ReadScriptString(text, 0, out, RulesOf(reader)), end);
    QCOMPARE(out, read);
}

// The rows use saved pages instead of markup written in place. The expected addresses are
// full-size and use http, whatever form the page has them in.
void TestScrape::itemPagesOfTheMarketplaces_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("market");
    QTest::addColumn<QStringList>("mainPictures");
    QTest::addColumn<QStringList>("colourPictures");

    const QString taobao1 = QStringLiteral("http://gd4.alicdn.com/imgextra/i4/134583372/");
    QTest::newRow("Taobao 2017: data-src beside WebP thumbnails, background colour options")
        << "taobao_2017_lazy_thumbs.html" << "https://item.taobao.com/item.htm?id=553271234567" << "taobao"
        << QStringList{taobao1 + "TB2aXbQj1J8puFjy1XbXXagqVXa_!!134583372.jpg",
                       "http://gd1.alicdn.com/imgextra/i1/134583372/TB2kLmNjVXXXXcXXpXXXXXXXXXX_!!134583372.jpg",
                       "http://gd3.alicdn.com/imgextra/i3/134583372/TB2pQ1kjVXXXXXXXpXXXXXXXXXX_!!134583372.jpg"}
        << QStringList{"http://gd3.alicdn.com/imgextra/i3/134583372/TB2Ws8Qj1J8puFjy1XbXXagqVXa_!!134583372.jpg",
                       "http://gd2.alicdn.com/imgextra/i2/134583372/TB2bLZAj1J8puFjy1XbXXagqVXa_!!134583372.jpg"};

    // Despite its name, this prefix also serves the two Tmall rows, as their pictures have the
    // same host.
    const QString taobao2 = QStringLiteral("http://img.alicdn.com/imgextra/");
    QTest::newRow("Taobao 2019: placeholder strip, auctionImages, reordered colour classes")
        << "taobao_2019_auction_images.html" << "https://item.taobao.com/item.htm?id=601234567890" << "taobao"
        << QStringList{taobao2 + "i2/2200724907121/O1CN01qxSJ4H1nLm4TjyKzN_!!2200724907121.jpg",
                       taobao2 + "i3/2200724907121/O1CN01bYg7Wf1nLm4VLGmnd_!!2200724907121.jpg",
                       taobao2 + "i4/2200724907121/O1CN01Y8t8Vk1nLm4UvLo6y_!!2200724907121.jpg"}
        << QStringList{taobao2 + "i1/2200724907121/O1CN01kHaki01nLm4S0cRxR_!!2200724907121.jpg",
                       taobao2 + "i4/2200724907121/O1CN01WhiteX1nLm4S0bKjq_!!2200724907121.jpg"};

    QTest::newRow("Tmall 2018: strip class with a blank, PNG colour pictures")
        << "tmall_2018_png_colours.html" << "https://detail.tmall.com/item.htm?id=570012345678" << "tmall"
        << QStringList{taobao2 + "i1/2451234567/O1CN01mugA01_!!2451234567-0-item_pic.jpg",
                       taobao2 + "i2/2451234567/O1CN01mugB02_!!2451234567.jpg",
                       taobao2 + "i3/2451234567/O1CN01mugC03_!!2451234567.png"}
        << QStringList{taobao2 + "i2/2451234567/O1CN01cupBlack_!!2-item_pic.png",
                       taobao2 + "i3/2451234567/O1CN01cupWhite_!!2-item_pic.png",
                       taobao2 + "i4/2451234567/O1CN01cupRed01_!!2451234567.jpg"};

    QTest::newRow("Tmall 2020: empty strip and text colours, propertyPics with escaped slashes")
        << "tmall_2020_property_pics.html" << "https://detail.tmall.com/item.htm?id=620123456789" << "tmall"
        << QStringList{taobao2 + "i1/3012345678/O1CN01bagMain1_!!3012345678.jpg",
                       taobao2 + "i2/3012345678/O1CN01bagMain2_!!3012345678.jpg",
                       taobao2 + "i3/3012345678/O1CN01bagMain3_!!0-item_pic.jpg"}
        << QStringList{taobao2 + "i4/3012345678/O1CN01bagBlk_!!3012345678.png",
                       taobao2 + "i1/3012345678/O1CN01bagWht_!!3012345678.jpg"};
}

// Each fixture is modelled on a public item page of its year; the rows are the item's pictures at
// full size, nothing else.
void TestScrape::itemPagesOfTheMarketplaces()
{
    QFETCH(QString, fixture);
    QFETCH(QString, address);
    QFETCH(QString, market);
    QFETCH(QStringList, mainPictures);
    QFETCH(QStringList, colourPictures);

    const QString page = ReadFixture(fixture);
    // ReadFixture() gives an empty string for a file it can't open. Without this check a missing
    // file would show up later as a page with the wrong marketplace or no pictures.
    QVERIFY(!page.isEmpty());
    const Marketplace* found = MarketplaceOfPage(TitleOf(page), address);
    // The expected pointer is never null, so a null result ends the test here, and the next line
    // can dereference found.
    QCOMPARE(found, market == u"taobao" ? &Taobao() : &Tmall());
    const ItemPictures pictures = ReadItemPictures(page, *found);
    QCOMPARE(pictures.mainPictures, mainPictures);
    QCOMPARE(pictures.colourPictures, colourPictures);
}

// Each row changes one thing about a small page, so its name tells which rule broke. Picture a is
// mostly the one to be found and picture b the one to be left alone; a row that expects both says
// so in its lists.
void TestScrape::itemPageShapes_data()
{
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("mainPictures");
    QTest::addColumn<QStringList>("colourPictures");

    const QString a = QStringLiteral("//img.alicdn.com/imgextra/i1/aaaaaaaa.jpg");
    const QString b = QStringLiteral("//img.alicdn.com/imgextra/i2/bbbbbbbb.jpg");
    const QString rowA = "http:" + a;
    const QString rowB = "http:" + b;
    // The block carries Tmall's class and Taobao's together, so that it is a colour block for
    // either marketplace.
    const QString colours = "<dl class=\"tm-img-prop J_Prop_Color\"><a style=\"background:url(" + b + ")\"></a></dl>";

    // The id is compared without regard to case and without the blanks around it, and neither the
    // line break in the tag nor the unquoted class matters. The fixed markers would not find this
    // tag.
    QTest::newRow("attribute order, blanks, quotes and case of the strip's tag")
        << true << "<UL CLASS=tb-thumb\nid = ' J_ULTHUMB '><LI><IMG SRC=\"" + a + "\"></LI></Ul>" + colours
        << QStringList{rowA} << QStringList{rowB};
    // The src is written first, yet data-src is taken. The order of preference is data-src,
    // data-ks-lazyload, src, whatever the order in the tag, and each <img> gives one picture at
    // most.
    QTest::newRow("data-src before src") << true << "<ul id=J_UlThumb><img src=\"" + b + "\" data-src=\"" + a + "\"></ul>"
                                         << QStringList{rowA} << QStringList();
    QTest::newRow("data-ks-lazyload before src")
        << true << "<ul id=J_UlThumb><img src=\"" + b + "\" data-ks-lazyload=\"" + a + "\"></ul>" << QStringList{rowA}
        << QStringList();
    QTest::newRow("data-src before data-ks-lazyload")
        << true << "<ul id=J_UlThumb><img data-ks-lazyload=\"" + b + "\" data-src=\"" + a + "\"></ul>" << QStringList{rowA}
        << QStringList();
    // An attribute counts only if its value gives a usable address. The data: value does not, so
    // the next attribute in the order of preference is tried instead of giving up on the element.
    QTest::newRow("a data: placeholder passes to the next attribute")
        << true << "<ul id=J_UlThumb><img data-src=\"data:image/gif;base64,R0lGOD\" src=\"" + a + "\"></ul>"
        << QStringList{rowA} << QStringList();
    QTest::newRow("a data: placeholder alone gives nothing")
        << true << "<ul id=J_UlThumb><img src=\"data:image/gif;base64,R0lGOD\"></ul>" << QStringList() << QStringList();
    // An address comes from an <img> or from the background of a style, and repeats are not
    // removed. Two elements with the same picture are two rows.
    QTest::newRow("the same picture in two elements gives two rows")
        << true << "<ul id=J_UlThumb><img src=\"" + a + "\"><i style=\"background-image: url('" + a + "')\"></i></ul>"
        << QStringList{rowA, rowA} << QStringList();
    QTest::newRow("a link's address is no picture")
        << true << "<ul id=J_UlThumb><li><a href=\"//item.taobao.com/item.htm?id=1\"><img src=\"" + a + "\"></a></li></ul>"
        << QStringList{rowA} << QStringList();
    QTest::newRow("a style without a background gives nothing")
        << true << "<ul id=J_UlThumb><i style=\"mask:url(" + a + ")\"></i></ul>" << QStringList() << QStringList();
    QTest::newRow("pictures in a comment are passed over")
        << true << "<ul id=J_UlThumb><!-- <img src=\"" + b + "\"> --><img src=\"" + a + "\"></ul>" << QStringList{rowA}
        << QStringList();
    QTest::newRow("a closing tag's attributes give nothing")
        << true << "<ul id=J_UlThumb></li style=\"background:url(" + b + ")\"><img src=\"" + a + "\"></ul>"
        << QStringList{rowA} << QStringList();
    // The "</ul>" in the script's string must not end the strip. As the content of a script is
    // skipped as a whole, picture b is not seen and picture a after it still belongs to the strip.
    QTest::newRow("pictures in a script are passed over, also for a </ul> inside it")
        << true << "<ul id=J_UlThumb><script>x='</ul><img src=\"" + b + "\">'</script><img src=\"" + a + "\"></ul>"
        << QStringList{rowA} << QStringList();
    QTest::newRow("Tmall strip ends at its </ul>")
        << true << "<ul id=J_UlThumb><img src=\"" + a + "\"></ul><img src=\"" + b + "\"></ul>" << QStringList{rowA}
        << QStringList();
    // Taobao's strip ends at its "</ul>" or at a <script>, whichever comes first; this row and the
    // next show both orders. The fixed markers, by contrast, run on past the "</ul>".
    QTest::newRow("Taobao strip ends at its </ul> before a <script>")
        << false << "<ul id=J_UlThumb><img src=\"" + a + "\"></ul><img src=\"" + b + "\"><script></script>"
        << QStringList{rowA} << QStringList();
    QTest::newRow("Taobao strip ends at a <script> before its </ul>")
        << false << "<ul id=J_UlThumb><img src=\"" + a + "\"><SCRIPT type=x></SCRIPT><img src=\"" + b + "\"></ul>"
        << QStringList{rowA} << QStringList();
    QTest::newRow("Tmall strip runs over a <script>")
        << true << "<ul id=J_UlThumb><img src=\"" + a + "\"><script></script><img src=\"" + b + "\"></ul>"
        << QStringList{rowA, rowB} << QStringList();
    // Without its end tag the strip could run over the whole rest of the page, so it gives no
    // pictures at all, not even those already passed.
    QTest::newRow("a strip that is never closed gives nothing")
        << true << "<ul id=J_UlThumb><img src=\"" + a + "\">" << QStringList() << QStringList();
    // The <div> is the first element with the id and its block ends at the next "</ul>", with
    // nothing in it. The <ul> with the picture is not considered any more.
    QTest::newRow("the first element of that id counts")
        << true << "<div id=J_UlThumb></ul><ul id=J_UlThumb><img src=\"" + a + "\"></ul>" << QStringList()
        << QStringList();
    QTest::newRow("an id that only starts with J_UlThumb is another")
        << true << "<ul id=J_UlThumbs><img src=\"" + b + "\"></ul><ul id=J_UlThumb><img src=\"" + a + "\"></ul>"
        << QStringList{rowA} << QStringList();
    QTest::newRow("the id as text is no element") << true << "<p>id=\"J_UlThumb\"><img src=\"" + a + "\"></ul>"
                                                  << QStringList() << QStringList();
    QTest::newRow("Taobao colour class among others, any case")
        << false << "<DL CLASS='a J_PROP_COLOR b'><A STYLE=\"BACKGROUND:URL(" + a + ") center no-repeat;\"></A></DL>"
        << QStringList() << QStringList{rowA};
    QTest::newRow("Tmall colour class")
        << true << "<dl class=\"tb-prop tm-img-prop\"><dd><img src=\"" + a + "\"></dd></dl>" << QStringList()
        << QStringList{rowA};
    QTest::newRow("another marketplace's colour class is not ours")
        << true << "<dl class=\"J_Prop_Color\"><img src=\"" + a + "\"></dl>" << QStringList() << QStringList();
    // Class names are compared as whole words. "J_Prop_Colorful" is passed over, and the search
    // goes on to the next <dl>.
    QTest::newRow("a longer class name is another class")
        << false << "<dl class=\"J_Prop_Colorful\"><img src=\"" + b + "\"></dl><dl class=J_Prop_Color><img src=\"" + a
               + "\"></dl>"
        << QStringList() << QStringList{rowA};
    QTest::newRow("a colour class on another element than a <dl> is not the block")
        << false << "<div class=J_Prop_Color><img src=\"" + a + "\"></div>" << QStringList() << QStringList();
    QTest::newRow("colour block ends at its </dl>")
        << true << "<dl class=tm-img-prop><img src=\"" + a + "\"></dl><img src=\"" + b + "\"></dl>" << QStringList()
        << QStringList{rowA};
    // The attribute's references are decoded before the style is read, so the url() is in ordinary
    // double quotes by then, and the quotes are left out of the address.
    QTest::newRow("url() in double quotes as an entity")
        << true << "<dl class=tm-img-prop><a style=\"background:url(&quot;" + a + "&quot;)\"></a></dl>" << QStringList()
        << QStringList{rowA};
    QTest::newRow("a style written with character references")
        << true << "<dl class=tm-img-prop><a style=\"background:&#117;rl(" + a + ")\"></a></dl>" << QStringList()
        << QStringList{rowA};
    // The first three addresses to be dropped are a relative path, one with another scheme and one
    // with a blank inside. A refused address costs only its own row, and the picture among them is
    // still given.
    QTest::newRow("addresses of other forms are dropped")
        << true << "<ul id=J_UlThumb><img src=\"imgextra/x.jpg\"><img src=\"javascript:alert(1)//a/b\"><img src=\""
               + a + "\"><img src=\"//img.alicdn.com/a b/c.jpg\"></ul>"
        << QStringList{rowA} << QStringList();
    // The embedded lists stand in only when the markup gives nothing. They are not merged with it,
    // so b does not appear although the script names it.
    QTest::newRow("auctionImages only when the strip gives none")
        << false << "<ul id=J_UlThumb><img src=\"" + a + "\"></ul><script>auctionImages:['" + b + "']</script>"
        << QStringList{rowA} << QStringList();
    QTest::newRow("auctionImages when the strip is missing")
        << false << "<script>auctionImages:['" + b + "_430x430q90.jpg']</script>" << QStringList{rowB} << QStringList();
    QTest::newRow("Tmall does not read auctionImages") << true << "<script>auctionImages:['" + b + "']</script>"
                                                       << QStringList() << QStringList();
    // The lists belong to the marketplaces: auctionImages is read for Taobao's main pictures and
    // the "default" entry for Tmall's. The row before this one shows the other half.
    QTest::newRow("Taobao does not read propertyPics' default")
        << false << "<script>\"propertyPics\":{\"default\":[\"" + b + "\"]}</script>" << QStringList() << QStringList();
    QTest::newRow("propertyPics' default when the Tmall strip is missing")
        << true << "<script>\"propertyPics\":{\"default\":[\"" + b + "\"]}</script>" << QStringList{rowB} << QStringList();
    QTest::newRow("propertyPics' entries only when the colour block gives none")
        << true << colours + "<script>\"propertyPics\":{\";1:1;\":[\"" + a + "\"]}</script>" << QStringList()
        << QStringList{rowB};
    // The colour block exists but has no picture, which counts the same as a missing block. The
    // other entries of propertyPics serve Taobao too, and "default" is not among the colours.
    QTest::newRow("propertyPics' entries when the colour block has text options only")
        << false << "<dl class=J_Prop_Color><a><span>Red</span></a></dl><script>\"propertyPics\":{\";1:1;\":[\"" + a
               + "\"], \"default\":[\"" + b + "\"]}</script>"
        << QStringList() << QStringList{rowA};
    QTest::newRow("empty page") << true << "" << QStringList() << QStringList();
}

// One shape of markup per row, read with the marketplace's blocks.
void TestScrape::itemPageShapes()
{
    QFETCH(bool, tmall);
    QFETCH(QString, page);
    QFETCH(QStringList, mainPictures);
    QFETCH(QStringList, colourPictures);

    const ItemPictures pictures = ReadItemPictures(page, tmall ? Tmall() : Taobao());
    QCOMPARE(pictures.mainPictures, mainPictures);
    QCOMPARE(pictures.colourPictures, colourPictures);
}

// These pages contain the markers exactly as markers_data() lists them, and each address stands in
// a double-quoted value of its own. Under these conditions the fixed markers and the tolerant
// reader must give the same rows.
void TestScrape::fixedMarkerPagesKeepTheirRows_data()
{
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("mainPictures");
    QTest::addColumn<QStringList>("colourPictures");

    const QString strip = QStringLiteral("<img src=\"//pic/i2/abcdefghijklmnop.jpg_60x60q90.jpg\" />"
                                         "<img src=\"//pic/i3/qrstuvwxyz012345.jpg_60x60q90.jpg\" />");
    const QString colour = QStringLiteral(
        "<a href=\"#\" style=\"background:url(//pic/i1/0123456789abcdef.jpg_30x30.jpg) center no-repeat;\"><span>Red</span></a>");
    const QString tmallPage = "<html><head><title>连衣裙-tmall.com天猫</title></head><body>"
                              "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">" + strip + "</ul>"
                              "<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">" + colour + "</dl></body></html>";
    const QStringList stripRows{"http://pic/i2/abcdefghijklmnop.jpg", "http://pic/i3/qrstuvwxyz012345.jpg"};
    const QStringList colourRows{"http://pic/i1/0123456789abcdef.jpg"};
    QTest::newRow("Tmall worked example: two strip pictures and one colour")
        << true << tmallPage << stripRows << colourRows;

    // Taobao's strip needs the bare "<script>" behind it, since that is the end marker of the
    // fixed form. The <TITLE> in capitals has no part in the reading of the blocks.
    const QString taobaoPage = "<html><head><TITLE>连衣裙-淘宝网</TITLE></head><body>"
                               "<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">" + strip + "</ul><script>var a;</script>"
                               "<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \">" + colour + "</dl></body></html>";
    QTest::newRow("Taobao page with the same blocks") << false << taobaoPage << stripRows << colourRows;

    QTest::newRow("neither block") << false << QStringLiteral("<html><title>宝贝-淘宝网</title><body></body></html>")
                                   << QStringList() << QStringList();

    const QString twice = QStringLiteral("<li><img src=\"//pic/i7/abcdefghijklmnop.jpg\"></li>");
    QTest::newRow("the same picture twice gives two rows")
        << true << "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">" + twice + twice + "</ul>"
        << QStringList{"http://pic/i7/abcdefghijklmnop.jpg", "http://pic/i7/abcdefghijklmnop.jpg"} << QStringList();
    QTest::newRow("an https address is listed with http")
        << true << "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><img src=\"https://pic/i4/ABCDEFGHIJKLMNOP.jpg\"></ul>"
        << QStringList{"http://pic/i4/ABCDEFGHIJKLMNOP.jpg"} << QStringList();
    QTest::newRow("an upper-case JPG name") << true
                                            << "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><img src=\"//pic/i5/ABCDEFGHIJKLMNOP.JPG\"></ul>"
                                            << QStringList{"http://pic/i5/ABCDEFGHIJKLMNOP.JPG"} << QStringList();
    QTest::newRow("20 characters are dropped, 21 kept")
        << true << "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><img src=\"//pic/abcdefghijk.jpg\"><img src=\"//pic/abcdefghijkl.jpg\"></ul>"
        << QStringList{"http://pic/abcdefghijkl.jpg"} << QStringList();
    // Both places marked %1 are filled by one arg() call, so picture 3 becomes
    // ".../i3/picture3.jpg". The rows are built in the same loop, which keeps their order the
    // order of the page.
    QString ten = "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">";
    QStringList tenRows;
    for (int i = 0; i < 10; ++i) {
        ten += QStringLiteral("<li><img src=\"//img.alicdn.com/imgextra/i%1/picture%1.jpg_60x60q90.jpg\"></li>").arg(i);
        tenRows.append(QStringLiteral("http://img.alicdn.com/imgextra/i%1/picture%1.jpg").arg(i));
    }
    QTest::newRow("ten pictures") << true << ten + "</ul>" << tenRows << QStringList();
}

// On markup written exactly as the fixed markers expect, the program's default reading gives the
// fixed markers' rows, and the tolerant reader gives the same.
void TestScrape::fixedMarkerPagesKeepTheirRows()
{
    QFETCH(bool, tmall);
    QFETCH(QString, page);
    QFETCH(QStringList, mainPictures);
    QFETCH(QStringList, colourPictures);

    const Marketplace& market = tmall ? Tmall() : Taobao();
    const ItemPictures fixed = FixedMarkerRows(page, market);
    QCOMPARE(fixed.mainPictures, mainPictures);
    QCOMPARE(fixed.colourPictures, colourPictures);
    // ReadFixedMarkerRows() gives one list, the main pictures followed by the colour pictures, so
    // the two expected lists are joined for it. It must agree with FixedMarkerRows() above, which
    // puts the same steps together by hand.
    QCOMPARE(ReadFixedMarkerRows(page, market), mainPictures + colourPictures);
    const ItemPictures pictures = ReadItemPictures(page, market);
    QCOMPARE(pictures.mainPictures, mainPictures);
    QCOMPARE(pictures.colourPictures, colourPictures);
}

// Here the two readings differ, and the rows record both results. A change that makes them equal
// is a change in behaviour and has to fail.
void TestScrape::fixedMarkersReadAsWritten_data()
{
    QTest::addColumn<bool>("tmall");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("rows");          // the fixed markers'
    QTest::addColumn<QStringList>("tolerantRows");  // the tolerant reader's, main then colour

    const QString tmallStrip = QStringLiteral("<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">");
    const QString taobaoStrip = QStringLiteral("<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">");
    const QString tmallColour = QStringLiteral("<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">");
    const auto img = [](int n) { return QStringLiteral("<li><img src=\"//pic/i%1/abcdefghijklmnop.jpg\"></li>").arg(n); };
    const auto row = [](int n) { return QStringLiteral("http://pic/i%1/abcdefghijklmnop.jpg").arg(n); };

    // The link's run "/item/x" holds no "jpg" and so joins the picture's run into one address. The
    // tolerant reader looks at the <img> alone and gives the picture as it is.
    QTest::newRow("a link's address runs on into the picture's")
        << true << tmallStrip + "<li><a href=\"//item/x\"><img src=\"//pic/i6/abcdefghijklmnop.jpg_60x60q90.jpg\"></a></li></ul>"
        << QStringList{"http://item/x/pic/i6/abcdefghijklmnop.jpg"} << QStringList{row(6)};
    QTest::newRow("every attribute's address counts")
        << true << tmallStrip + "<img data-src=\"//pic/i2/abcdefghijklmnop.jpg\" src=\"//pic/i3/abcdefghijklmnop.jpg\"></ul>"
        << QStringList{row(2), row(3)} << QStringList{row(2)};
    QTest::newRow("pictures in a comment are kept")
        << true << tmallStrip + "<!-- " + img(8) + " -->" + img(1) + "</ul>" << QStringList{row(8), row(1)}
        << QStringList{row(1)};
    QTest::newRow("a strip's tag written otherwise is no marker")
        << true << "<ul class=\"tb-thumb tm-clear\" id=\"J_UlThumb\">" + img(1) + "</ul>" << QStringList()
        << QStringList{row(1)};
    // The first "jpg" after the run's start is the one that ends "_60x60q90.jpg", so the fixed
    // form keeps the whole rendition. The tolerant reader cuts at the underscore after ".png".
    QTest::newRow("a PNG's rendition stays as written")
        << true << tmallStrip + "<img src=\"//pic/i5/abcdefghijklmnop.png_60x60q90.jpg\"></ul>"
        << QStringList{"http://pic/i5/abcdefghijklmnop.png_60x60q90.jpg"}
        << QStringList{"http://pic/i5/abcdefghijklmnop.png"};
    // "<script type=...>" does not match the marker "<script>", so the fixed strip runs on to the
    // bare tag and takes pictures 1 to 4. Any <script> ends the tolerant strip, which leaves 1 and
    // 2.
    QTest::newRow("Taobao strip runs over </ul> and <script type> to the bare <script>")
        << false << taobaoStrip + img(1) + img(2) + "<script type=\"text/javascript\">var a;</script>" + img(3) + "</ul>"
               + img(4) + "<script>var b;</script>" + img(5)
        << QStringList{row(1), row(2), row(3), row(4)} << QStringList{row(1), row(2)};
    // No text in this page matches the end marker, so GetBetween() gives nothing and neither does
    // the fixed reading. For the tolerant reader the "</ul>" is enough.
    QTest::newRow("Taobao strip without a bare <script> gives nothing")
        << false << taobaoStrip + img(1) + "</ul><SCRIPT type=x></SCRIPT>" << QStringList() << QStringList{row(1)};
    // The two blocks are scanned as one text: a run the strip leaves open goes on into the colour block.
    QTest::newRow("a run open at the strip's end goes on into the colour block")
        << true << tmallStrip + "<img src='//pic/i9/abcdefghijklmnop.png'></ul>" + tmallColour
               + "<a href=\"#\" style=\"background:url(//pic/i1/0123456789abcdef.jpg_30x30.jpg) center no-repeat;\"></a></dl>"
        << QStringList{"http://pic/i9/abcdefghijklmnop.png'><a href=/pic/i1/0123456789abcdef.jpg"}
        << QStringList{"http://pic/i9/abcdefghijklmnop.png", "http://pic/i1/0123456789abcdef.jpg"};
}

// The fixed markers read the markup as written, where the tolerant reader reads its structure.
void TestScrape::fixedMarkersReadAsWritten()
{
    QFETCH(bool, tmall);
    QFETCH(QString, page);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, tolerantRows);

    const Marketplace& market = tmall ? Tmall() : Taobao();
    QCOMPARE(ReadFixedMarkerRows(page, market), rows);
    const ItemPictures pictures = ReadItemPictures(page, market);
    QCOMPARE(pictures.mainPictures + pictures.colourPictures, tolerantRows);
}

// The one-pass item reader, its tag reader and the originals agree with the two-pass forms they
// replaced on markup made of the pieces that matter to them, many of them across 64-unit blocks.
void TestScrape::itemReaderAgreesWithItsTwoPassForm()
{
    // The pieces include whole blocks, look-alikes such as "J_UlThumbs" and "</scripts>", and
    // fragments that leave a tag, a quote or a comment open. "&#74;" is a "J" written as a
    // reference. U+012F and U+803C have the slash and the "<" as their low byte.
    const QStringList pieces{
        "<ul id=J_UlThumb>", "<UL ID=\" j_ulthumb \" class=x>", "<ul id='&#74;_UlThumb'>", "<ul id=J_UlThumbs>", "</ul>",
        "</UL >", "<script>", "</script>", "<SCRIPT type=x>", "</scripts>", "<dl class=\"tm-img-prop J_Prop_Color\">",
        "<dl class=J_Prop_Color>", "<DL CLASS='a\ttm-img-prop'>", "<dl id=J_UlThumb class=J_Prop_Color>", "</dl>",
        "<img src=\"//img.alicdn.com/imgextra/i1/aaaaaaaa.jpg_60x60.jpg\">", "<img data-src='//img.alicdn.com/i2/bbbbbbbbb.png_4.jpg'>",
        "<img data-ks-lazyload=//img.alicdn.com/i7/ggggggggg.gif src=//x/y>", "<img src=\"data:image/gif;base64,R0l\">",
        "<i style=\"background:url(//img.alicdn.com/i3/cccccccc.jpg)\">", "<a style=\"BACKGROUND:URL(&quot;//img.alicdn.com/i8/hhhhhhhhh.jpg&quot;)\">",
        "<b style='background:&#117;rl(//img.alicdn.com/i9/iiiiiiiii.webp_1.jpg)'>", "<!--", "-->", "<!DOCTYPE html>", "<?x?>",
        "<", ">", "/>", "\"", "'", "=", " ", "\n", "<a href=\"x>\">", "<a b=c>", "<title>", "</title>", "<textarea>",
        "</textarea x>", "<style>", "</style/>", "&quot;", "&#x2F;", "&amp;", "text", "/", "_", "<div", "id=J_UlThumb",
        "class=J_Prop_Color", "<dl", "url(", ")", "auctionImages:['//img.alicdn.com/i4/ddddddddd.jpg',",
        "\"propertyPics\":{\"default\":[\"//img.alicdn.com/i5/eeeeeeeee.jpg\"],", "';1:2;':['//img.alicdn.com/i6/ffffffff.jpg']}",
        "]", "}", "https://img.alicdn.com/i10/jjjjjjjjj.jpg_.webp?x=1#y", QStringLiteral("\u012F"), QStringLiteral("\u803C"),
        QStringLiteral("淘宝")};
    QRandomGenerator random(20250101);
    for (int round = 0; round < 3000; ++round) {
        QString page;
        // Every tenth round may use up to 299 pieces, for pages that span many blocks. The others
        // stay below 40, which is quicker and gives a shorter page to look at when something
        // differs.
        const int count = random.bounded(round % 10 == 0 ? 300 : 40);
        for (int i = 0; i < count; ++i)
            page += pieces[random.bounded(int(pieces.size()))];
        // Both marketplaces are read from the same page, because they differ in where the strip
        // ends, in the colour class and in which embedded lists they use.
        for (const Marketplace* market : {&Taobao(), &Tmall()}) {
            const ItemPictures pictures = ReadItemPictures(page, *market);
            const ItemPictures expected = reference::ReadItemPictures(page, *market);
            QCOMPARE(pictures.mainPictures, expected.mainPictures);
            QCOMPARE(pictures.colourPictures, expected.colourPictures);
        }
        HtmlTagReader reader(page);
        reference::HtmlTagReader expectedReader(page);
        HtmlTag tag;
        reference::HtmlTag expectedTag;
        bool more = true;
        while (more) {
            more = reader.next(tag);
            // The two readers advance in step, one tag each per round. Whether there was a tag is
            // compared first, so the fields below are looked at only when both readers have filled
            // them.
            QCOMPARE(more, expectedReader.next(expectedTag));
            if (!more)
                break;
            QCOMPARE(tag.name, expectedTag.name);
            QCOMPARE(tag.closing, expectedTag.closing);
            // The attributes are copied into a QList because the two tags hold them in different
            // containers. The order and any repeated names have to agree as well.
            QCOMPARE(QList(tag.attributes.begin(), tag.attributes.end()), expectedTag.attributes);
            QCOMPARE(tag.attribute(u"id"), expectedTag.attribute(u"id"));
        }
        // A whole page is no address, but the function takes any text. Slashes, question marks and
        // extensions in odd places reach branches that proper addresses do not.
        QCOMPARE(OriginalPictureAddress(page), reference::OriginalPictureAddress(page));
        QCOMPARE(EmbeddedStringArray(page, u"auctionImages"), reference::EmbeddedStringArray(page, u"auctionImages"));
        const QString piece = pieces[random.bounded(int(pieces.size()))] + pieces[random.bounded(int(pieces.size()))];
        QCOMPARE(ItemPictureRow(piece), reference::ItemPictureRow(piece));
        QCOMPARE(OriginalPictureAddress(piece), reference::OriginalPictureAddress(piece));
    }

    // Long addresses: the last "/" and the first "?" or "#" of the path wherever they meet the
    // edge of a block.
    for (int at = 0; at < 200; ++at) {
        // An earlier segment holds a rendition's mark too: only the last segment counts.
        const QString segment = QString(at, u'a') + ".png_9/x.jpg_60.jpg" + QString(140 - at % 70, u'b');
        // The four forms move the last slash, and in two of them the "?" or "#", across the block
        // edges as at grows. The slashes and extensions behind the "?" and "#" must not be taken
        // for part of the path. The last form starts with a long run of slashes.
        for (const QString& address : {"//h/" + segment, "https://h" + QString(at, u'h') + "/" + segment + "?q/.png_1#f",
                                       segment + "#/a.gif_2", "/" + QString(at, u'/') + segment}) {
            QCOMPARE(OriginalPictureAddress(address), reference::OriginalPictureAddress(address));
        }
    }

    // The keys of the embedded lists wherever they meet the edge of a block, after look-alikes
    // that share their first and last letters.
    for (int at = 0; at < 140; ++at) {
        // Before the real keys come "aImages", "propertyPics:pS" and a mention of auctionImages
        // without an array. A search that tests only some letters of a key stops at these and has
        // to go on. The 0 to 6 units at the end vary the length of the remainder.
        const QString page = QString(at, u'a') + "aImages propertyPics:pS auctionImages auctionImages : ['//img.alicdn.com/"
            "i4/ddddddddd.jpg'] \"propertyPics\" : {\"default\":['//img.alicdn.com/i5/eeeeeeeee.jpg']}"
            + QString(at % 7, u's');
        QCOMPARE(EmbeddedStringArray(page, u"auctionImages"), reference::EmbeddedStringArray(page, u"auctionImages"));
        QCOMPARE(EmbeddedPropertyPictures(page).defaultPictures,
                 reference::EmbeddedPropertyPictures(page).defaultPictures);
        for (const Marketplace* market : {&Taobao(), &Tmall()}) {
            QCOMPARE(ReadItemPictures(page, *market).mainPictures,
                     reference::ReadItemPictures(page, *market).mainPictures);
        }
    }
}

// The item column is empty where the link leads to no item. Otherwise it is the one form in which
// that marketplace's items are written, so that links to the same item can be compared as strings.
void TestScrape::canonicalItemAddress_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("item");

    const QString taobao = QStringLiteral("https://item.taobao.com/item.htm?id=612345678901");
    const QString tmall = QStringLiteral("https://detail.tmall.com/item.htm?id=623456789012");
    const QString offer = QStringLiteral("https://detail.1688.com/offer/712345678901.html");
    QTest::newRow("the canonical form stays") << taobao << taobao;
    QTest::newRow("tracking parameters go")
        << QStringLiteral("https://item.taobao.com/item.htm?spm=a230r.1.14.1&id=612345678901&ns=1&abbucket=7#detail")
        << taobao;
    // "skuId=5123" comes first and its name ends in "Id". The parameter's name has to be compared
    // as a whole, and the next row shows that a skuId alone makes no item.
    QTest::newRow("skuId is no item number")
        << QStringLiteral("https://detail.tmall.com/item.htm?skuId=5123&id=623456789012&ali_trackid=2:mm_1") << tmall;
    QTest::newRow("only a skuId") << QStringLiteral("https://detail.tmall.com/item.htm?skuId=5123") << QString();
    QTest::newRow("protocol-relative") << QStringLiteral("//detail.tmall.com/item.htm?id=623456789012&scm=1007") << tmall;
    QTest::newRow("no scheme at all") << QStringLiteral("item.taobao.com/item.htm?id=612345678901") << taobao;
    // The host and the parameter name are matched without regard to case, and the scheme becomes
    // https. Only the item number is taken over from the link.
    QTest::newRow("http and capitals") << QStringLiteral("HTTP://Item.Taobao.COM/item.htm?ID=612345678901") << taobao;
    // The item is rewritten to detail.tmall.com, as is the supermarket's in the next row. The same
    // number on these hosts is therefore one item and not several.
    QTest::newRow("Tmall Hong Kong is a Tmall item")
        << QStringLiteral("https://detail.tmall.hk/item.htm?id=623456789012&spm=x") << tmall;
    QTest::newRow("Tmall supermarket is a Tmall item")
        << QStringLiteral("https://chaoshi.detail.tmall.com/item.htm?id=623456789012") << tmall;
    QTest::newRow("a 1688 offer with tracking") << QStringLiteral("https://detail.1688.com/offer/712345678901.html?spm=a26")
                                               << offer;
    QTest::newRow("a 1688 offer without scheme") << QStringLiteral("//detail.1688.com/offer/712345678901.html") << offer;
    QTest::newRow("a 1688 offer list is no item") << QStringLiteral("https://detail.1688.com/offer/list.html") << QString();
    QTest::newRow("a shop") << QStringLiteral("https://shop123456.taobao.com/index.htm?spm=1") << QString();
    // The link has an id parameter with a proper number, but a search page is no item page. Host
    // and path have to fit before the number is looked at.
    QTest::newRow("a search") << QStringLiteral("https://s.taobao.com/search?q=%E8%A1%A3&id=612345678901") << QString();
    QTest::newRow("a Tmall category") << QStringLiteral("https://list.tmall.com/search_product.htm?cat=50025135") << QString();
    QTest::newRow("another page of the item host") << QStringLiteral("https://item.taobao.com/category.htm?id=5") << QString();
    // The number must consist of digits to its end. Taking the leading "61" would name a different
    // item.
    QTest::newRow("an item number with letters") << QStringLiteral("https://item.taobao.com/item.htm?id=61a") << QString();
    QTest::newRow("another scheme") << QStringLiteral("javascript://item.taobao.com/item.htm?id=612345678901")
                                    << QString();
    QTest::newRow("a look-alike host") << QStringLiteral("https://item.taobao.com.example/item.htm?id=612345678901")
                                       << QString();
}

void TestScrape::canonicalItemAddress()
{
    QFETCH(QString, link);
    QFETCH(QString, item);
    QCOMPARE(CanonicalItemAddress(link), item);
}

// A shop's list page as its script builds it: links on <a>, on data-href and data-url, in script
// data with escaped slashes and as the percent-encoded target of a click-tracking address, with
// repeats, tracking parameters and links that are no items, of all three marketplaces.
void TestScrape::itemLinksOfAListPage()
{
    // The raw string keeps "\/" and "&amp;" as a real page has them, so the decoding is tested
    // too. The sixth link hides its target in the parameter u: "https%3A%2F%2F" has to be decoded
    // before the item's address can be seen.
    const QString page = QStringLiteral(R"(<html><body>
<a href="https://shop123456.taobao.com/category.htm?spm=1">全部宝贝</a>
<div class="item"><a href="//item.taobao.com/item.htm?spm=a1z10.3&amp;id=612345678901&amp;ns=1">
  <img src="//img.alicdn.com/bao/uploaded/i1/1/O1CN01a.jpg_240x240.jpg"></a></div>
<div class="item" data-href="https://detail.tmall.com/item.htm?id=623456789012&skuId=5123"></div>
<div class="item"><a href="https://item.taobao.com/item.htm?id=612345678901#reviews">评价</a></div>
<li data-url="//detail.1688.com/offer/712345678901.html?spm=a26.1"></li>
<a href="https://s.click.taobao.com/t?e=1&amp;u=https%3A%2F%2Fdetail.tmall.hk%2Fitem.htm%3Fid%3D634567890123%26spm%3D2">推广</a>
<a href="https://s.taobao.com/search?q=%E5%8D%AB%E8%A1%A3">搜索</a>
<script>
var list = {"items":[{"url":"https:\/\/item.taobao.com\/item.htm?id=645678901234"},
                     {"url":"//detail.1688.com/offer/756789012345.html"},
                     {"url":"https:\/\/item.taobao.com\/item.htm?id=612345678901"}]};
</script>
<a href="https://list.tmall.com/search_product.htm?cat=1">类目</a>
</body></html>)");
    // The items come in the order of their first mention. 612345678901 is linked three times, with
    // tracking, with "#reviews" and in the script, and is listed once. The tmall.hk target appears
    // under detail.tmall.com. The parentheses around the list keep its commas from splitting the
    // macro's arguments.
    QCOMPARE(ItemLinksOfPage(page),
             (QStringList{QStringLiteral("https://item.taobao.com/item.htm?id=612345678901"),
                          QStringLiteral("https://detail.tmall.com/item.htm?id=623456789012"),
                          QStringLiteral("https://detail.1688.com/offer/712345678901.html"),
                          QStringLiteral("https://detail.tmall.com/item.htm?id=634567890123"),
                          QStringLiteral("https://item.taobao.com/item.htm?id=645678901234"),
                          QStringLiteral("https://detail.1688.com/offer/756789012345.html")}));
    QCOMPARE(ItemLinksOfPage(QString()), QStringList());
}

// The guiless form creates a QCoreApplication, so the tests run without a display. The include
// after it brings in what moc generates for the class; it is needed because a class with Q_OBJECT
// is defined in a .cpp file, and it has to come after the class.
QTEST_GUILESS_MAIN(TestScrape)

#include "test_scrape.moc"
