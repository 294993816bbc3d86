// The harvest's own units: pixel sizes from a picture's first bytes, the settings and their
// dialog, the choice of the listed pictures, WebP to JPEG, the preview panes' Referer value and
// the item command's small rules.

#include "batch_report.h"
#include "harvest_settings.h"
#include "item_page_reading.h"
#include "marketplace.h"
#include "scrape.h"
#include "download.h"
#include "page_policies.h"
#include "picture_info.h"
#include "picture_selection.h"
#include "pictures.h"
#include "preview_referer.h"
#include "settings_dialog.h"
#include "transfer_limits.h"
#include "webp_header.h"
#include "webp_to_jpeg.h"

#include <QCheckBox>
#include <QColorSpace>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using Indices = QList<qsizetype>;
// Both types travel through the data tables, HarvestSettings directly and ProbedPicture inside a
// QList, so QtTest needs them as meta types.
Q_DECLARE_METATYPE(HarvestSettings)
Q_DECLARE_METATYPE(ProbedPicture)

class HarvestTest : public QObject {
    Q_OBJECT

private slots:
    void batchReportCells_data();
    void batchReportCells();
    void batchReportRerun();
    // QtTest runs this slot before the others wherever it is declared, so the settings path is in
    // place even for the report tests listed above it.
    void initTestCase();

    void pictureInfo_data();
    void pictureInfo();
    void pixelSizeFromStoredFile_data();
    void pixelSizeFromStoredFile();
    void pixelSizeText_data();
    void pixelSizeText();

    void settingsStartOff();
    void settingsRoundTrip();
    void settingsReadTolerantly_data();
    void settingsReadTolerantly();
    void settingsInTheProgramFile();
    void settingsDialogShowsAndReturnsChoices();
    void recommendedSettings_data();
    void recommendedSettings();
    void recommendedButtonChecksTheRecommendedChoices();

    void selection_data();
    void selection();
    void selectionCounts_data();
    void selectionCounts();

    void webpHeader_data();
    void webpHeader();
    void webpToJpeg();
    void webpToJpegLeavesOthers_data();
    void webpToJpegLeavesOthers();
    void webpToJpegMemory_data();
    void webpToJpegMemory();
    void pictureInfoMemory_data();
    void pictureInfoMemory();
    void convertSavedWebp();
    void convertSavedWebpLimit_data();
    void convertSavedWebpLimit();
    void convertOnlySavedWebps();

    void refererValue_data();
    void refererValue();
    void refererByPolicies_data();
    void refererByPolicies();
    void pageReferrerPolicies_data();
    void pageReferrerPolicies();

    void loginOrVerificationPage_data();
    void loginOrVerificationPage();
    void sameItemPage_data();
    void sameItemPage();
    void readItemPage();
    void readItemPageBothWays_data();
    void readItemPageBothWays();

private:
    // Lives as long as the test object, because the path set in initTestCase stays in force for
    // every QSettings opened later; the folder and its files go with the object.
    QTemporaryDir settingsFolder_;
};

void HarvestTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Test programs run side by side, and test mode gives them all one settings file: this one
    // keeps its own.
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

// ---- Pixel size and format ----

void HarvestTest::pictureInfo_data()
{
    // Each row pairs the bytes with the size and format expected from them. An invalid QSize means
    // that no size was found, an empty format that no picture type was recognised; the two are
    // independent.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpeg 750x1100") << pictures::Jpeg(750, 1100) << QSize(750, 1100) << QByteArray("jpeg");
    QTest::newRow("png") << pictures::Png(430, 430) << QSize(430, 430) << QByteArray("png");
    QTest::newRow("animated gif badge") << pictures::Gif(60, 60, 3) << QSize(60, 60) << QByteArray("gif");
    QTest::newRow("webp") << pictures::Webp(790, 320) << QSize(790, 320) << QByteArray("webp");
    QTest::newRow("animated webp") << pictures::AnimatedWebp(120, 90) << QSize(120, 90) << QByteArray("webp");
    QTest::newRow("bmp") << pictures::Bmp(31, 17) << QSize(31, 17) << QByteArray("bmp");
    // A probe keeps only the first bytes of a large picture: the header is enough.
    QTest::newRow("jpeg cut after its header") << pictures::Jpeg(1600, 1200).left(2048) << QSize(1600, 1200)
                                               << QByteArray("jpeg");
    // A PNG has its signature and its IHDR chunk, which holds the size, in the first 33 bytes, so
    // 64 bytes are enough.
    QTest::newRow("png cut after its header") << pictures::Png(800, 2000).left(64) << QSize(800, 2000)
                                              << QByteArray("png");
    // The size stands behind the block of 60,000 bytes but well inside the 262,144 bytes kept
    // here, so the reader has to step over the block and not give up at it.
    QTest::newRow("jpeg header after a 60 KB camera block")
        << pictures::JpegAfterBlock(900, 600, 60000).left(256 * 1024) << QSize(900, 600) << QByteArray("jpeg");
    QTest::newRow("text behind a picture's name") << QByteArray("<html>not found</html>") << QSize()
                                                  << QByteArray();
    QTest::newRow("nothing") << QByteArray() << QSize() << QByteArray();
    // Recognising the type needs just the signature, so the format is given while the size stays
    // invalid. The length 4 is passed explicitly so that the array holds exactly these bytes.
    QTest::newRow("jpeg signature without a header") << QByteArray("\xFF\xD8\xFF\xE0", 4) << QSize()
                                                     << QByteArray("jpeg");
}

void HarvestTest::pictureInfo()
{
    QFETCH(QByteArray, head);
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    const PictureInfo info = ReadPictureInfo(head);
    QCOMPARE(info.size, size);
    QCOMPARE(info.format, format);
}

namespace {

// Encodes in memory with Qt's own writer, as a second source of files beside the pictures helpers.
// The write's result is not returned: a format without a writer would show as bytes that the tests
// cannot read.
QByteArray Encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Matters for JPEG, where it moves the picture from one scan to several; the PNG rows leave it
    // off.
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Brought to RGB32, which has no alpha channel, so the JPEG and PNG rows start from the same
// opaque pixels.
QImage Pattern(int width, int height)
{
    return QImage::fromData(pictures::Png(width, height)).convertToFormat(QImage::Format_RGB32);
}

// A JPEG with the segment put right after its start-of-image marker.
QByteArray JpegWithSegment(const QByteArray& jpeg, const QByteArray& segment)
{
    // The start-of-image marker is the first two bytes and has no length of its own, so a segment
    // can be put at offset 2 without changing a field of the picture.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// An APP1 block with a camera's orientation tag (6: turned a quarter clockwise).
QByteArray ExifOrientationSegment()
{
    // The length 32 is given because the literal contains zero bytes; without it the array would
    // end at the first of them, after "Exif".
    const QByteArray exif = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    // A JPEG segment's length counts its own two bytes but not the marker: 32 + 2 = 34, written
    // high byte first as 00 22. A wrong value would send a reader to the middle of the next
    // segment.
    const int length = int(exif.size()) + 2;
    return QByteArray::fromHex("ffe1") + char(length >> 8) + char(length & 0xFF) + exif;
}

} // namespace

// Each row puts something else between the start of the file and its size. The second column says
// whether a size can be found at all; the size itself is not listed, since the test compares two
// ways of reading it.
void HarvestTest::pixelSizeFromStoredFile_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("sizeKnown");

    const QImage pattern = Pattern(1600, 1200);
    const QByteArray jpeg = Encoded(pattern, "jpeg");
    QTest::newRow("jpeg") << jpeg << true;
    QTest::newRow("progressive jpeg") << Encoded(pattern, "jpeg", true) << true;
    // Copied from the pattern, so the picture stays the same and only the text is added; the JPEG
    // writer stores it as a comment and the PNG writer as a text chunk.
    QImage described = pattern;
    described.setText(QStringLiteral("Description"), QStringLiteral("连衣裙 主图"));
    QTest::newRow("jpeg with a comment") << Encoded(described, "jpeg") << true;
    // A colour space set on the image makes the writer embed a profile, which stands before the
    // pixels and moves the size further into the file.
    QImage wideGamut = pattern;
    wideGamut.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QTest::newRow("jpeg with a colour profile") << Encoded(wideGamut, "jpeg") << true;
    // The orientation asks a viewer to turn the picture. The file reader and the byte reader must
    // treat it alike, or their sizes would have width and height exchanged.
    QTest::newRow("jpeg turned by its camera block") << JpegWithSegment(jpeg, ExifOrientationSegment()) << true;
    QTest::newRow("jpeg behind a 60 KB camera block") << pictures::JpegAfterBlock(900, 600, 60000) << true;
    // Cuts one whole segment out of a helper picture: past the 2 bytes of the start marker, then 2
    // for the segment's marker, 2 for its length and 60,000 of content, 60,004 bytes in all.
    const QByteArray cameraBlock = pictures::JpegAfterBlock(1, 1, 60000).mid(2, 2 + 2 + 60000);
    const QByteArray small = pictures::Jpeg(900, 600);
    // Five blocks take 300,020 bytes, more than the 262,144 that other tests here cut a picture
    // to, so the size is found only by a reader that goes on through the file.
    const QByteArray fiveBlocks = small.left(2) + cameraBlock.repeated(5) + small.mid(2);
    QTest::newRow("jpeg header longer than a probe keeps") << fiveBlocks << true;
    // JPEG allows extra FF bytes before a marker. A reader that took the first FF pair for a
    // marker would read a false length after it.
    QTest::newRow("jpeg with fill bytes before a marker") << JpegWithSegment(jpeg, "\xFF\xFF") << true;
    // The letters "ab" belong to no segment and stand where the next marker is expected; the
    // reader has to look on for the marker and not stop.
    QTest::newRow("jpeg with stray bytes between segments")
        << jpeg.left(2) + ExifOrientationSegment() + QByteArray("ab") + jpeg.mid(2) << true;
    // The first 300 bytes end before the frame header with the size, so both readers must report
    // no size, and not a guess.
    QTest::newRow("jpeg cut inside its header") << jpeg.left(300) << false;
    QTest::newRow("small jpeg") << pictures::Jpeg(60, 60) << true;

    QTest::newRow("png") << Encoded(pattern, "png") << true;
    QTest::newRow("png with text") << Encoded(described, "png") << true;
    QTest::newRow("png with a colour profile") << Encoded(wideGamut, "png") << true;
    QTest::newRow("png with 16 bits a channel")
        << Encoded(pattern.convertToFormat(QImage::Format_RGBA64), "png") << true;
    // Forty bytes hold the whole IHDR chunk and break off in the next one, and no size is
    // expected. A PNG cut at 64 bytes in the table above does give its size, so the place of the
    // cut matters.
    QTest::newRow("png cut inside its header") << Encoded(pattern, "png").left(40) << false;

    QTest::newRow("webp") << pictures::Webp(790, 320) << true;
    QTest::newRow("animated gif") << pictures::Gif(60, 60, 3) << true;
    QTest::newRow("text behind a picture's name") << QByteArray("<html>not found</html>") << false;
}

// The harvest reads each picture's size and type from its file in the run's store: the same as
// from all its bytes, whatever blocks stand before the pixels.
void HarvestTest::pixelSizeFromStoredFile()
{
    QFETCH(QByteArray, picture);
    QFETCH(bool, sizeKnown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("stored")));
    // The byte count is compared too: a short write would make the file differ from the bytes in
    // memory and the later comparison fail for the wrong reason.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
    // Closed before it is read by name, so that no bytes are left in the write buffer.
    file.close();
    const PictureInfo info = ReadPictureFileInfo(file.fileName());
    QCOMPARE(info, ReadPictureInfo(picture));
    // Checked besides the equality, which would also hold if both readers failed in the same way.
    QCOMPARE(info.size.isValid(), sizeKnown);
}

void HarvestTest::pixelSizeText_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("known") << QSize(750, 1100) << QStringLiteral("750×1100");
    QTest::newRow("unknown") << QSize() << QString();
    // QSize(0, 10) is valid for Qt but empty, while QSize() is invalid. This row fails if the text
    // is withheld on isValid() alone, which would give "0×10".
    QTest::newRow("empty") << QSize(0, 10) << QString();
}

void HarvestTest::pixelSizeText()
{
    QFETCH(QSize, size);
    QFETCH(QString, text);
    QCOMPARE(PixelSizeText(size), text);
}

// ---- Settings ----

void HarvestTest::settingsStartOff()
{
    // The file named below is never created, so each setting is missing and has to fall back to
    // its default.
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("none.conf")), QSettings::IniFormat);
    QCOMPARE(LoadHarvestSettings(store), HarvestSettings{});
    // The defaults are checked one by one as well: comparing loaded settings with a default object
    // would not notice a default that had been switched on.
    const HarvestSettings off;
    QVERIFY(!off.originals && !off.lazyAddresses && !off.backgrounds && !off.dedupe && !off.webpToJpg);
    QVERIFY(!off.tolerantItemPages && !off.saveByRealType);
    QCOMPARE(off.minWidth, 0);
    QCOMPARE(off.minHeight, 0);
}

void HarvestTest::settingsRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dudeda.conf"));
    // Values go by position: first originals, third backgrounds, fifth and sixth the two limits,
    // seventh webpToJpg. The later fields, tolerantItemPages and saveByRealType, keep their
    // defaults; a field put in between would shift every such list in this file.
    const HarvestSettings chosen{true, false, true, true, 700, 0, true};
    {
        // The block ends the life of this QSettings, which writes the file, before the next one
        // opens it.
        QSettings store(path, QSettings::IniFormat);
        SaveHarvestSettings(store, chosen);
    }
    QSettings again(path, QSettings::IniFormat);
    QCOMPARE(LoadHarvestSettings(again), chosen);
    // The keys are read directly too. They are what users' files contain, and a key renamed in
    // both saving and loading would still pass the round trip.
    QCOMPARE(again.value(QStringLiteral("harvest/minWidth")).toInt(), 700);
    QCOMPARE(again.value(QStringLiteral("harvest/webpToJpg")).toBool(), true);

    // The item pages' reading and the save's naming, each on its own.
    for (const bool tolerant : {true, false}) {
        HarvestSettings other;
        other.tolerantItemPages = tolerant;
        // Opposite values in each of the two passes: if saving or loading mixed up the two keys,
        // one alone or both would come back wrong.
        other.saveByRealType = !tolerant;
        {
            QSettings store(path, QSettings::IniFormat);
            SaveHarvestSettings(store, other);
        }
        QSettings store(path, QSettings::IniFormat);
        QCOMPARE(LoadHarvestSettings(store), other);
        QCOMPARE(store.value(QStringLiteral("harvest/tolerantItemPages")).toBool(), tolerant);
        QCOMPARE(store.value(QStringLiteral("harvest/saveByRealType")).toBool(), !tolerant);
    }
}

void HarvestTest::settingsReadTolerantly_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<HarvestSettings>("settings");
    QTest::newRow("other groups only") << QByteArray("[window]\nlastFolder=/tmp\n") << HarvestSettings{};
    // "1" counts as true and "yes please" does not, so only the third field is on. The key set to
    // false shows that a present key is not enough.
    QTest::newRow("words that are not true stay off")
        << QByteArray("[harvest]\noriginals=yes please\ndedupe=false\nbackgrounds=1\n")
        << HarvestSettings{false, false, true, false, 0, 0, false};
    // A limit that is negative or no number loads as 0, which stands for no limit; the result
    // equals the defaults.
    QTest::newRow("negative and wordy limits are no limit")
        << QByteArray("[harvest]\nminWidth=-5\nminHeight=tall\n") << HarvestSettings{};
    // The word is accepted in any case, and the limit beside it is read as the number 300.
    QTest::newRow("hand-written capitals") << QByteArray("[harvest]\nwebpToJpg=TRUE\nminHeight=300\n")
                                          << HarvestSettings{false, false, false, false, 0, 300, true};
    HarvestSettings itemPages;
    itemPages.tolerantItemPages = true;
    // "no" is not among the words for true, so saveByRealType stays off and the one field set
    // above is the whole difference from the defaults.
    QTest::newRow("item pages by their structure, saves by address")
        << QByteArray("[harvest]\ntolerantItemPages=true\nsaveByRealType=no\n") << itemPages;
    HarvestSettings realType;
    realType.saveByRealType = true;
    QTest::newRow("saves by real type, item pages by fixed markers")
        << QByteArray("[harvest]\ntolerantItemPages=0\nsaveByRealType=1\n") << realType;
}

void HarvestTest::settingsReadTolerantly()
{
    QFETCH(QByteArray, file);
    QFETCH(HarvestSettings, settings);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dudeda.conf"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Written as raw bytes and not through QSettings, so the file has exactly the text of the row,
    // including values that saving would not produce.
    out.write(file);
    out.close();
    QSettings store(path, QSettings::IniFormat);
    QCOMPARE(LoadHarvestSettings(store), settings);
}

void HarvestTest::settingsInTheProgramFile()
{
    // The program's own file: organisation Vantiro, application dudeda, INI, group "harvest".
    const HarvestSettings chosen{false, true, false, false, 0, 500, false};
    // This overload takes no store and chooses the program's file itself; the lines below open
    // that file separately to see where the values went.
    SaveHarvestSettings(chosen);
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"), QStringLiteral("dudeda"));
    // Qt names an INI file of the user's scope "dudeda.ini".
    QCOMPARE(file.fileName(), settingsFolder_.filePath(QStringLiteral("Vantiro/dudeda.ini")));
    QCOMPARE(file.value(QStringLiteral("harvest/minHeight")).toInt(), 500);
    QCOMPARE(LoadHarvestSettings(), chosen);
    // Removing the group and syncing puts the file in the state of a first start, so the next load
    // must give the defaults again.
    file.remove(QStringLiteral("harvest"));
    file.sync();
    QCOMPARE(LoadHarvestSettings(), HarvestSettings{});
}

void HarvestTest::settingsDialogShowsAndReturnsChoices()
{
    const HarvestSettings given{true, false, false, true, 700, 0, false};
    // The dialog takes its values at construction and gives them back through settings(). Nothing
    // is saved here, so what is compared is only what the controls hold.
    HarvestSettingsDialog dialog(given);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("采集设置"));
    QCOMPARE(dialog.settings(), given);
    // The controls are found by object name, so these names are part of what the dialog has to
    // keep: a renamed control gives a null pointer here.
    QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("originals"))->isChecked());
    QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("minWidth"))->value(), 700);

    dialog.findChild<QCheckBox*>(QStringLiteral("originals"))->setChecked(false);
    dialog.findChild<QCheckBox*>(QStringLiteral("webpToJpg"))->setChecked(true);
    dialog.findChild<QSpinBox*>(QStringLiteral("minHeight"))->setValue(400);
    // QSpinBox moves a value outside its range to the nearest end, so -3 becomes the minimum. The
    // expected 0 thus fixes the minimum at 0.
    dialog.findChild<QSpinBox*>(QStringLiteral("minWidth"))->setValue(-3);  // out of range: no limit
    const HarvestSettings chosen{false, false, false, true, 0, 400, true};
    QCOMPARE(dialog.settings(), chosen);

    for (const char* name : {"tolerantItemPages", "saveByRealType"}) {
        auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
        // Checked before use, because findChild gives null for an unknown name; the name is
        // printed so that the failing box can be told.
        QVERIFY2(box, name);
        QVERIFY(!box->isChecked());
    }
    QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("tolerantItemPages"))->text(), QStringLiteral("宝贝页面按实际结构读取"));
    QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("saveByRealType"))->text(), QStringLiteral("按实际格式保存全部图片"));
    // The two boxes are checked one after the other with a comparison in between, so each is tied
    // to its own field and an exchange of the two would be seen.
    dialog.findChild<QCheckBox*>(QStringLiteral("tolerantItemPages"))->setChecked(true);
    HarvestSettings withItemPages = chosen;
    withItemPages.tolerantItemPages = true;
    QCOMPARE(dialog.settings(), withItemPages);
    dialog.findChild<QCheckBox*>(QStringLiteral("saveByRealType"))->setChecked(true);
    withItemPages.saveByRealType = true;
    QCOMPARE(dialog.settings(), withItemPages);
}

void HarvestTest::recommendedSettings_data()
{
    QTest::addColumn<HarvestSettings>("from");
    QTest::addColumn<HarvestSettings>("recommended");
    // Set by name rather than by position, so the row says which five choices are recommended. The
    // limits, the backgrounds and the conversion to JPEG are not among them.
    HarvestSettings five;
    five.originals = true;
    five.lazyAddresses = true;
    five.dedupe = true;
    five.tolerantItemPages = true;
    five.saveByRealType = true;
    QTest::newRow("from nothing: the five") << HarvestSettings{} << five;

    // Has exactly the fields that the recommended five leave alone. The expected result is
    // therefore the sum of both: neither side may overwrite the other.
    HarvestSettings others;
    others.backgrounds = true;
    others.minWidth = 700;
    others.minHeight = 300;
    others.webpToJpg = true;
    HarvestSettings othersKept = five;
    othersKept.backgrounds = true;
    othersKept.minWidth = 700;
    othersKept.minHeight = 300;
    othersKept.webpToJpg = true;
    QTest::newRow("the other choices stay as they are") << others << othersKept;
    // Applied to its own result the recommendation changes nothing, so pressing the button twice
    // is the same as pressing it once.
    QTest::newRow("already recommended") << five << five;
}

void HarvestTest::recommendedSettings()
{
    QFETCH(HarvestSettings, from);
    QFETCH(HarvestSettings, recommended);
    QCOMPARE(RecommendedSettings(from), recommended);
}

// The button checks the recommended choices in the dialog and leaves the confirmation to OK.
void HarvestTest::recommendedButtonChecksTheRecommendedChoices()
{
    // Starts from two choices outside the recommended five, to see that the click keeps them.
    HarvestSettings given;
    given.backgrounds = true;
    given.minHeight = 200;
    HarvestSettingsDialog dialog(given);
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("recommended"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("推荐设置"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Expected through RecommendedSettings itself, so the button and the function cannot drift
    // apart; the table above checks the function's values.
    QCOMPARE(dialog.settings(), RecommendedSettings(given));
    // A dialog's result is Rejected until it is accepted, so this would change if the click also
    // closed the dialog with OK.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));  // not accepted by the button itself
}

// ---- Which pictures are listed ----

void HarvestTest::selection_data()
{
    QTest::addColumn<QList<ProbedPicture>>("pictures");
    QTest::addColumn<qint64>("threshold");
    QTest::addColumn<HarvestSettings>("settings");
    QTest::addColumn<Indices>("kept");

    // Builds one probed picture. Without pixels the size is invalid, meaning unknown; without a
    // digest there are no bytes to compare. A size of -1 marks a failed download.
    const auto p = [](const char* address, std::int64_t size, QSize pixels = {}, const char* digest = "") {
        return ProbedPicture{QString::fromLatin1(address), size, pixels, QByteArray(digest)};
    };
    const HarvestSettings plain;
    HarvestSettings wide;
    wide.minWidth = 700;
    HarvestSettings tall;
    tall.minHeight = 500;
    HarvestSettings dedupe;
    dedupe.dedupe = true;
    // Everything on with a width limit of 700 and no height limit, used to see that the rules work
    // together and not just one at a time.
    HarvestSettings all{true, true, true, true, 700, 0, true};

    // The threshold alone: strictly larger; a failure (-1) only below a negative threshold.
    const QList<ProbedPicture> sizes{p("a", 51200), p("b", 51201), p("c", 0), p("d", -1)};
    // 51,200 is not larger than itself, so "a" goes and "b" with one byte more stays: index 1
    // alone. The results are positions in the given list, not the pictures.
    QTest::newRow("threshold is strict") << sizes << qint64(51200) << plain << Indices{1};
    // The empty picture "c" goes as well, since 0 is not larger than 0, and -1 is below it.
    QTest::newRow("threshold 0 keeps every byte, never a failure") << sizes << qint64(0) << plain << Indices{0, 1};
    // -1 is larger than -1024, so the failed picture passes by the same comparison and needs no
    // special case.
    QTest::newRow("negative threshold keeps failures") << sizes << qint64(-1024) << plain << Indices{0, 1, 2, 3};

    // The light size chart is kept for its width, the heavy badge dropped for its size.
    const QList<ProbedPicture> chart{p("badge", 89000, {60, 60}), p("chart", 9000, {750, 420}),
                                     p("detail", 120000, {790, 1100}), p("unknown", 99000)};
    // Without a limit the pixel size plays no part, so the picture of unknown size is kept too.
    QTest::newRow("no limit: the badge stays") << chart << qint64(0) << plain << Indices{0, 1, 2, 3};
    // Widths 60, 750, 790 and unknown against 700 leave indices 1 and 2. Once a limit is set, an
    // unknown size counts as too small.
    QTest::newRow("min width: badge and unknown size go") << chart << qint64(0) << wide << Indices{1, 2};
    // The heights are 60, 420, 1100 and unknown: against 500 the chart now goes as well, and index
    // 2 is left.
    QTest::newRow("min height") << chart << qint64(0) << tall << Indices{2};
    // Unlike the byte threshold, the pixel limit includes its own value: a width of 700 passes a
    // limit of 700.
    QTest::newRow("width limit exactly met") << QList<ProbedPicture>{p("x", 10, {700, 1})} << qint64(0) << wide
                                             << Indices{0};
    // Against 51,200 bytes the chart fails with 9000, the badge passes with 89,000 but is too
    // narrow, and the unknown one passes but has no size. The detail picture meets both.
    QTest::newRow("threshold and limit both count") << chart << qint64(50 * 1024) << wide << Indices{2};

    // Duplicates: by address, or by bytes; failures have no bytes to compare.
    const QList<ProbedPicture> twice{p("a", 10, {}, "d1"), p("b", 20, {}, "d2"), p("a", 10, {}, "d1"),
                                     p("c", 10, {}, "d1"), p("e", -1), p("f", -1), p("e", -1)};
    // The base for the next rows: with dedupe off, repeated addresses and digests are all kept,
    // and the threshold of -1024 lets the failures through.
    QTest::newRow("without dedupe every row stays") << twice << qint64(-1024) << plain
                                                    << Indices{0, 1, 2, 3, 4, 5, 6};
    // Index 2 repeats the address "a", 3 has the digest "d1" of index 0, and 6 repeats the address
    // "e". The failures 4 and 5 both have empty digests, which do not count as equal, so both
    // stay.
    QTest::newRow("dedupe keeps the first place") << twice << qint64(-1024) << dedupe << Indices{0, 1, 4, 5};
    // The threshold now removes the failures 4, 5 and 6, so of the former result 0, 1, 4, 5 the
    // first two remain.
    QTest::newRow("dedupe above the threshold") << twice << qint64(0) << dedupe << Indices{0, 1};
    // A duplicate whose first place is filtered out is not listed later either.
    const QList<ProbedPicture> hidden{p("thumb", 10, {50, 50}, "t"), p("big", 10, {800, 800}, "b"),
                                      p("thumb", 10, {50, 50}, "t")};
    // Both thumbs are 50 wide and fall under the limit of 700, and the big one stays at its own
    // position 1.
    QTest::newRow("all settings") << hidden << qint64(0) << all << Indices{1};
    QTest::newRow("nothing") << QList<ProbedPicture>{} << qint64(0) << all << Indices{};
}

void HarvestTest::selection()
{
    QFETCH(QList<ProbedPicture>, pictures);
    QFETCH(qint64, threshold);
    QFETCH(HarvestSettings, settings);
    QFETCH(Indices, kept);
    QCOMPARE(SelectPictures(pictures, threshold, settings), kept);
}

// The same pictures as in the table before, now with the number that the settings removed. A
// picture is counted under one reason at most, so the order of the checks shows in the numbers.
void HarvestTest::selectionCounts_data()
{
    QTest::addColumn<QList<ProbedPicture>>("pictures");
    QTest::addColumn<qint64>("threshold");
    QTest::addColumn<HarvestSettings>("settings");
    QTest::addColumn<int>("tooSmall");
    QTest::addColumn<int>("duplicates");

    const auto p = [](const char* address, std::int64_t size, QSize pixels = {}, const char* digest = "") {
        return ProbedPicture{QString::fromLatin1(address), size, pixels, QByteArray(digest)};
    };
    HarvestSettings wide;
    wide.minWidth = 700;
    HarvestSettings dedupe;
    dedupe.dedupe = true;
    HarvestSettings all{true, true, true, true, 700, 0, true};
    const QList<ProbedPicture> chart{p("badge", 89000, {60, 60}), p("chart", 9000, {750, 420}),
                                     p("detail", 120000, {790, 1100}), p("unknown", 99000)};
    QTest::newRow("min width: the badge and the unknown size") << chart << qint64(0) << wide << 2 << 0;
    // "small" already fails the threshold of 1024 bytes and is not counted, though it is too
    // narrow as well. Only the badge, which passes the threshold, counts as too small.
    QTest::newRow("a picture below the threshold counts for no setting")
        << QList<ProbedPicture>{p("small", 100, {60, 60}), p("badge", 89000, {60, 60})} << qint64(1024) << wide << 1 << 0;
    const QList<ProbedPicture> twice{p("a", 10, {}, "d1"), p("b", 20, {}, "d2"), p("a", 10, {}, "d1"),
                                     p("c", 10, {}, "d1"), p("e", -1), p("f", -1), p("e", -1)};
    // Index 2 is a duplicate by address and index 3 by digest. The repeated failure at index 6
    // does not count, because the threshold of 0 drops it first.
    QTest::newRow("by address and by bytes") << twice << qint64(0) << dedupe << 0 << 2;
    // With the failures let through, index 6 adds a third duplicate by its address. Index 5 adds
    // none: its digest is empty like that of index 4.
    QTest::newRow("failures are duplicates by address only") << twice << qint64(-1024) << dedupe << 0 << 3;
    const QList<ProbedPicture> hidden{p("thumb", 10, {50, 50}, "t"), p("big", 10, {800, 800}, "b"),
                                      p("thumb", 10, {50, 50}, "t")};
    // The second thumb is a repetition and too small. The limit is applied first, so it counts
    // there: two too small and no duplicate.
    QTest::newRow("a picture too small is no duplicate") << hidden << qint64(0) << all << 2 << 0;
    QTest::newRow("nothing") << QList<ProbedPicture>{} << qint64(0) << all << 0 << 0;
}

// What the settings left out, counted for the harvest's count box; the positions as SelectPictures.
void HarvestTest::selectionCounts()
{
    QFETCH(QList<ProbedPicture>, pictures);
    QFETCH(qint64, threshold);
    QFETCH(HarvestSettings, settings);
    const PictureSelection selection = ChoosePictures(pictures, threshold, settings);
    // Both functions have to agree on the positions; a rule changed in one of them alone fails
    // here.
    QCOMPARE(selection.kept, SelectPictures(pictures, threshold, settings));
    // QTEST compares with the column of that name directly, without a QFETCH before it.
    QTEST(selection.tooSmall, "tooSmall");
    QTEST(selection.duplicates, "duplicates");
}

// ---- WebP to JPEG ----

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::optional<qint64> StatusBytes(QByteArrayView name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read whole and then split. A line matches if it starts with the name and a colon follows, so
    // a longer field with the same beginning is passed over; the length check keeps the index
    // inside the line.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name) && line.size() > name.size() && line[name.size()] == ':') {
            bool ok = false;
            // The value is given in kB, as in "2048 kB": trimmed and split at the blank it gives
            // 2048, which becomes 2,097,152 bytes. Text that is no number gives nothing, not 0.
            const qint64 kilobytes = line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? std::optional<qint64>(kilobytes * 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

// How far the process's peak resident memory rose above what it held before while the work ran;
// nothing where the system cannot reset the peak (Linux does, through /proc/self/clear_refs).
std::optional<qint64> PeakGrowth(const std::function<void()>& work)
{
#ifdef __GLIBC__
    // Memory that earlier work freed but the allocator kept would be used again without showing.
    malloc_trim(0);
#endif
    {
        // Writing 5 to this file sets the peak back to the present use. Unbuffered, so the write
        // reaches the system at once and a refusal shows in its return value.
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (!reset.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || reset.write("5", 1) != 1)
            return std::nullopt;
    }
    const std::optional<qint64> before = StatusBytes("VmRSS");
    const std::optional<qint64> resetPeak = StatusBytes("VmHWM");
    // Right after a reset the peak is about equal to the present use. If it is more than 1 MB
    // above, the reset had no effect and an old peak would be taken for that of the work.
    if (!before || !resetPeak || *resetPeak - *before > (1 << 20))
        return std::nullopt;
    work();
    const std::optional<qint64> peak = StatusBytes("VmHWM");
    if (!peak)
        return std::nullopt;
    // Measured from the use before the work, so what the test program itself held at that moment
    // does not count.
    return *peak - *before;
}

constexpr qint64 kMB = 1 << 20;

// The bytes of a 32-bit image of that size, as a decoder makes it.
constexpr qint64 FrameBytes(int width, int height)
{
    // Widened before the first multiplication, so that large sides do not overflow an int.
    // 5000×5000 gives 100,000,000 bytes.
    return qint64(width) * height * 4;
}

} // namespace

void HarvestTest::webpHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("animated");
    QTest::newRow("lossy") << pictures::Webp(790, 320) << true << QSize(790, 320) << false;
    QTest::newRow("lossy with transparency") << pictures::Encode(61, 47, "webp", 0, 80, true) << true << QSize(61, 47)
                                             << false;
    QTest::newRow("lossless") << pictures::OneColourWebp(5000, 3) << true << QSize(5000, 3) << false;
    // A lossless WebP stores each side less one in 14 bits, so 16,384 is the largest that fits;
    // the row catches a reader that forgets the one.
    QTest::newRow("lossless at its largest") << pictures::OneColourWebp(16384, 16384) << true << QSize(16384, 16384)
                                             << false;
    QTest::newRow("animation") << pictures::AnimatedWebp(120, 90) << true << QSize(120, 90) << true;
    QTest::newRow("animation of large frames") << pictures::OneColourAnimatedWebp(5000, 5000, 2) << true
                                               << QSize(5000, 5000) << true;
    // Exactly the number of bytes the header reader asks for, taken from the form with an
    // animation: a caller that reads no more of a file gets the full answer.
    QTest::newRow("only the header's bytes") << pictures::OneColourAnimatedWebp(300, 200, 2).left(kWebpHeaderBytes)
                                             << true << QSize(300, 200) << true;
    // After 12 bytes of container and 8 of chunk header just 4 bytes of the picture's own data are
    // left, and the size is not among them.
    QTest::newRow("cut before the size") << pictures::Webp(790, 320).left(24) << false << QSize() << false;
    // Byte 20 is the first of the lossless data and must be the signature 2F. With 2E there the
    // size bits that follow must not be used.
    QTest::newRow("lossless without its signature")
        << pictures::OneColourWebp(10, 10).replace(20, 1, "\x2E") << false << QSize() << false;
    QTest::newRow("png") << pictures::Png(10, 10) << false << QSize() << false;
    // Has the words RIFF and WEBP in their places but no known chunk after them, so the
    // container's marks alone are not enough.
    QTest::newRow("text") << QByteArray("RIFF....WEBP but not really") << false << QSize() << false;
}

void HarvestTest::webpHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QSize, size);
    QFETCH(bool, animated);
    const std::optional<WebpHeader> header = ReadWebpHeader(bytes);
    QCOMPARE(header.has_value(), read);
    // Where nothing was read there is nothing more to compare; the size and the flag in those rows
    // are only placeholders.
    if (header)
        QCOMPARE(*header, (WebpHeader{size, animated}));
}

void HarvestTest::webpToJpeg()
{
    const std::optional<QByteArray> jpeg = WebpToJpeg(pictures::Webp(300, 200, 3));
    QVERIFY(jpeg);
    // The three bytes open a JPEG file, so the result is of that type and not the WebP handed
    // back.
    QVERIFY(jpeg->startsWith("\xFF\xD8\xFF"));
    const QImage image = QImage::fromData(*jpeg, "jpeg");
    QCOMPARE(image.size(), QSize(300, 200));

    // Transparent parts become white, not black.
    const std::optional<QByteArray> clear = WebpToJpeg(pictures::Encode(40, 40, "webp", 0, 100, true));
    QVERIFY(clear);
    // The pixel lies in the middle of the 40×40 picture. JPEG is lossy, so nearly white is
    // accepted; black would give a lightness near 0.
    const QColor corner = QImage::fromData(*clear, "jpeg").pixelColor(20, 20);
    QVERIFY2(corner.lightness() > 245, qPrintable(corner.name()));

    // A half-transparent colour is laid on white as a browser shows it: (255, 64, 32) at alpha
    // 128 over white gives about (255, 159, 143).
    const std::optional<QByteArray> half = WebpToJpeg(pictures::OneColourWebp(40, 40, qRgba(255, 64, 32, 128)));
    QVERIFY(half);
    // The green comes from 64×128/255 + 255×127/255, about 32 + 127 = 159, and the blue from 16 +
    // 127 = 143. The 6 on either side leave room for the loss of the JPEG.
    const QColor blended = QImage::fromData(*half, "jpeg").pixelColor(20, 20);
    QVERIFY2(qAbs(blended.red() - 255) <= 6 && qAbs(blended.green() - 159) <= 6 && qAbs(blended.blue() - 143) <= 6,
             qPrintable(blended.name()));

    // Quality 95: a high-quality JPEG is larger than one of the quality Qt picks by default.
    const QImage source = QImage::fromData(pictures::Webp(300, 200, 3), "webp");
    // Filled with the same picture encoded without a quality set. The pixels being equal, the
    // difference in length comes from the encoding; the block closes the buffer before the length
    // is read.
    QByteArray plainJpeg;
    {
        QBuffer buffer(&plainJpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(source.convertToFormat(QImage::Format_RGB32));
    }
    QVERIFY(jpeg->size() > plainJpeg.size());
}

void HarvestTest::webpToJpegLeavesOthers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A JPEG holds one picture, so converting would lose the other frames; nothing is returned and
    // the caller keeps the original.
    QTest::newRow("animated webp keeps its frames") << pictures::AnimatedWebp(64, 64, 3);
    QTest::newRow("png") << pictures::Png(10, 10);
    QTest::newRow("text") << QByteArray("RIFF....WEBP but not really");
}

void HarvestTest::webpToJpegLeavesOthers()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!WebpToJpeg(bytes));
}

// A hostile picture names a huge size in a few bytes. A conversion decodes a still picture once
// and lays it on white in its own memory: a lossy picture costs one decoded picture, a lossless
// one the decoder's own full-size copy besides, and nothing more. An animation, or a picture of
// more than 100 megapixels, is refused from its header before anything is decoded.
void HarvestTest::webpToJpegMemory_data()
{
    QTest::addColumn<QByteArray>("webp");
    QTest::addColumn<QSize>("size");  // of the JPEG; invalid when nothing is converted
    QTest::addColumn<qint64>("budget");
    // One decoded picture takes 100,000,000 bytes. The budget allows two of them and 24 MB more,
    // so a third full copy would exceed it.
    QTest::newRow("lossless 5000×5000 in a few bytes")
        << pictures::OneColourWebp(5000, 5000) << QSize(5000, 5000) << 2 * FrameBytes(5000, 5000) + 24 * kMB;
    // One picture takes 10,240,000 bytes and 8/5 of that is 16,384,000. A second full copy would
    // need 20,480,000 and fail the row, while the encoder's smaller buffers fit.
    QTest::newRow("lossy") << pictures::Encode(1600, 1600, "webp", 1, 80) << QSize(1600, 1600)
                           << FrameBytes(1600, 1600) * 8 / 5;
    QTest::newRow("lossy with transparency") << pictures::Encode(1600, 1600, "webp", 0, 80, true) << QSize(1600, 1600)
                                             << FrameBytes(1600, 1600) * 8 / 5;
    // 10,001 × 10,000 is 100,010,000 pixels, just over the limit. A budget of 4 MB holds no
    // decoded picture of that size, so the refusal has to come before decoding.
    QTest::newRow("over 100 megapixels") << pictures::OneColourWebp(10001, 10000) << QSize() << 4 * kMB;
    // The frames stay below the pixel limit one by one; here it is the animation that is refused,
    // again without making a single frame.
    QTest::newRow("3000 frames of 5000×5000") << pictures::OneColourAnimatedWebp(5000, 5000, 3000) << QSize() << 4 * kMB;
}

void HarvestTest::webpToJpegMemory()
{
    QFETCH(QByteArray, webp);
    QFETCH(QSize, size);
    QFETCH(qint64, budget);
    std::optional<QByteArray> jpeg;
    // The result is kept outside the measured call, so that it can be checked afterwards.
    const std::optional<qint64> growth = PeakGrowth([&] { jpeg = WebpToJpeg(webp); });
    // Compared before the test may be skipped: whether the right pictures are converted is tested
    // also where the memory cannot be measured.
    QCOMPARE(jpeg.has_value(), size.isValid());
    if (jpeg)
        QCOMPARE(ReadPictureInfo(*jpeg), (PictureInfo{size, "jpeg"}));
    if (!growth)
        QSKIP("the peak of the process's memory cannot be measured here");
    QVERIFY2(*growth <= budget, qPrintable(QStringLiteral("%1 MB, budget %2 MB").arg(*growth / kMB).arg(budget / kMB)));
}

// A picture's size comes from its header, also of an animation whose reader would make its whole
// canvas first.
void HarvestTest::pictureInfoMemory_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QSize>("size");
    QTest::newRow("3000 frames of 5000×5000") << pictures::OneColourAnimatedWebp(5000, 5000, 3000) << QSize(5000, 5000);
    QTest::newRow("lossless 5000×5000") << pictures::OneColourWebp(5000, 5000) << QSize(5000, 5000);
    // A conversion refuses this picture, but its size is still reported, since reading the header
    // costs nothing that grows with the pixels.
    QTest::newRow("over 100 megapixels") << pictures::OneColourWebp(10001, 10000) << QSize(10001, 10000);
}

void HarvestTest::pictureInfoMemory()
{
    QFETCH(QByteArray, head);
    QFETCH(QSize, size);
    PictureInfo info;
    // The bytes are cut to the length of a probe first. That copy, at most 256 KB, falls into the
    // measured work and is small beside the 4 MB allowed.
    const std::optional<qint64> growth = PeakGrowth([&] { info = ReadPictureInfo(head.left(256 * 1024)); });
    QCOMPARE(info, (PictureInfo{size, "webp"}));
    if (!growth)
        QSKIP("the peak of the process's memory cannot be measured here");
    QVERIFY2(*growth <= 4 * kMB, qPrintable(QStringLiteral("%1 MB").arg(*growth / kMB)));
}

void HarvestTest::convertSavedWebp()
{
    QTemporaryDir dir;
    const QString webp = dir.filePath(QStringLiteral("3.webp"));
    {
        QFile file(webp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictures::Webp(120, 80));
    }
    // A file of the JPEG's name from an earlier save in the same second is replaced.
    {
        QFile old(dir.filePath(QStringLiteral("3.jpg")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The returned path is where the picture is now: the new JPEG after a conversion, the given
    // file otherwise. The caller has to go on with this path, because the WebP is gone.
    const QString converted = ConvertSavedWebp(webp).path;
    QCOMPARE(converted, dir.filePath(QStringLiteral("3.jpg")));
    QVERIFY(!QFile::exists(webp));
    QCOMPARE(QImage(converted, "jpeg").size(), QSize(120, 80));
    // Lists the whole folder, so a temporary file left behind by the conversion would be noticed
    // as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("3.jpg")});

    const QString animated = dir.filePath(QStringLiteral("4.webp"));
    {
        QFile file(animated);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictures::AnimatedWebp(30, 30));
    }
    // The second member keeps its default here: an animation is left alone without being reported
    // as too large.
    QCOMPARE(ConvertSavedWebp(animated), ConvertedWebp{animated});
    QVERIFY(QFile::exists(animated));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("4.jpg"))));
    // A file that is not there gives its own path back in the same way, with no flag and no new
    // file.
    QCOMPARE(ConvertSavedWebp(dir.filePath(QStringLiteral("missing.webp"))),
             ConvertedWebp{dir.filePath(QStringLiteral("missing.webp"))});

    // A picture too large to decode stays as it is, and says why.
    const QString huge = dir.filePath(QStringLiteral("5.webp"));
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictures::OneColourWebp(16384, 16384));
    }
    // 16,384 × 16,384 is over 268 million pixels, above the limit of 100 million. The flag is what
    // sets this case apart from an animation.
    QCOMPARE(ConvertSavedWebp(huge), (ConvertedWebp{huge, true}));
    // The file's content is compared with the picture made anew, so the refused file is unchanged
    // and not just present. If it cannot be opened, the empty array fails the comparison.
    QCOMPARE(pictures::OneColourWebp(16384, 16384), [&] {
        QFile file(huge);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("5.jpg"))));
}

void HarvestTest::convertSavedWebpLimit_data()
{
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<bool>("converted");

    // The limit includes its own value; the next row is one byte longer and must be left alone, so
    // together they fix the comparison exactly.
    QTest::newRow("a file of the picture limit exactly is converted") << kPictureBodyLimit << true;
    QTest::newRow("a file one byte past the picture limit stays unread") << kPictureBodyLimit + 1 << false;
}

// A WebP that trailing bytes make as large as the row says: the decoder reads the picture and
// ignores the rest, so only the limit can keep such a file from being read whole.
void HarvestTest::convertSavedWebpLimit()
{
    QFETCH(qint64, fileBytes);
    QFETCH(bool, converted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString webp = dir.filePath(QStringLiteral("5.webp"));
    {
        const QByteArray picture = pictures::Webp(60, 40);
        QFile file(webp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(picture), picture.size());
        // Makes the file longer than the picture written into it; the size in the file system then
        // reaches the limit while the picture stays small.
        QVERIFY(file.resize(fileBytes));
    }
    const QString jpeg = dir.filePath(QStringLiteral("5.jpg"));
    QCOMPARE(ConvertSavedWebp(webp).path, converted ? jpeg : webp);
    // Exactly one of the two files exists afterwards: the WebP is removed only when the JPEG has
    // taken its place.
    QCOMPARE(QFile::exists(webp), !converted);
    QCOMPARE(QFile::exists(jpeg), converted);
    if (converted)
        QCOMPARE(QImage(jpeg, "jpeg").size(), QSize(60, 40));
}

// Only pictures saved as WebP are converted; failures and other types stay as they are.
void HarvestTest::convertOnlySavedWebps()
{
    QTemporaryDir dir;
    // A QVERIFY in a lambda returns from the lambda alone, so a failed write is reported but the
    // test goes on. The file is closed when the lambda ends.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("1.webp"), pictures::Webp(40, 30));
    write(QStringLiteral("2.png"), pictures::Png(20, 20));
    write(QStringLiteral("3.webp"), pictures::Webp(10, 10));
    // 12,000 × 9000 is 108 million pixels, over the limit for a conversion, so this one is
    // counted.
    write(QStringLiteral("4.webp"), pictures::OneColourWebp(12000, 9000));
    write(QStringLiteral("5.webp"), pictures::OneColourAnimatedWebp(12000, 9000, 2));
    // The count of pictures too large to convert goes to the closing message; an animation stays
    // for being one, whatever its size.
    QCOMPARE(ConvertSavedWebps({{SaveStatus::Saved, dir.filePath(QStringLiteral("1.webp"))},
                                {SaveStatus::Saved, dir.filePath(QStringLiteral("2.png"))},
                                {SaveStatus::NotPicture, dir.filePath(QStringLiteral("3.webp"))},
                                {SaveStatus::Saved, dir.filePath(QStringLiteral("4.webp"))},
                                {SaveStatus::Saved, dir.filePath(QStringLiteral("5.webp"))}}),
             1);
    // The first picture alone has changed its name. "3.webp" is a real WebP and small enough, but
    // its status is not Saved, so the status decides and not the content.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.png"), QStringLiteral("3.webp"),
                          QStringLiteral("4.webp"), QStringLiteral("5.webp")}));
}

// ---- The preview panes' Referer ----

void HarvestTest::refererValue_data()
{
    // Each row gives the page shown, the picture asked for and the value to send. An empty value
    // means that no address is told.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("request");  // the picture the pane asks for
    QTest::addColumn<QByteArray>("referer");
    QTest::newRow("http page, a picture of its own host")
        << "http://item.taobao.com/item.htm?id=1" << "http://item.taobao.com/a.jpg"
        << QByteArray("http://item.taobao.com/item.htm?id=1");
    QTest::newRow("https page without its fragment")
        << "https://detail.tmall.com/item.htm?id=2#detail" << "https://detail.tmall.com/a.jpg"
        << QByteArray("https://detail.tmall.com/item.htm?id=2");
    // To another host only scheme and host are told; the path and the query, here with a token,
    // stay back.
    QTest::newRow("a picture of another host: the page's origin")
        << "https://detail.tmall.com/item.htm?id=2&token=SECRET" << "https://img.alicdn.com/a.jpg"
        << QByteArray("https://detail.tmall.com/");
    // Going from https to http tells nothing at all, not even the origin, as the request would
    // travel unencrypted.
    QTest::newRow("a picture over http from an https page: none")
        << "https://detail.tmall.com/item.htm?id=2" << "http://img.alicdn.com/a.jpg" << QByteArray();
    // A header takes ASCII, so the two characters go out as their UTF-8 bytes, three each,
    // percent-encoded.
    QTest::newRow("non-ASCII path is percent-encoded") << "http://h/宝贝.htm" << "http://h/a.jpg"
                                                       << QByteArray("http://h/%E5%AE%9D%E8%B4%9D.htm");
    // The same plain http picture for the rows below, so that in them the page's address alone
    // decides.
    const QString picture = QStringLiteral("http://h/a.jpg");
    QTest::newRow("javascript") << "javascript:alert(1)" << picture << QByteArray();
    QTest::newRow("file") << "file:///etc/passwd" << picture << QByteArray();
    QTest::newRow("data") << "data:text/html,hi" << picture << QByteArray();
    QTest::newRow("qrc home page") << "qrc:/pages/home.html" << picture << QByteArray();
    QTest::newRow("ftp") << "ftp://h/a" << picture << QByteArray();
    // A line break in the value could start a second header line, so the whole address is refused
    // and not merely cut at the break.
    QTest::newRow("header injection") << "http://h/a\r\nCookie: x=1" << picture << QByteArray();
    QTest::newRow("blank inside") << "http://h/a b" << picture << QByteArray();
    // The address would hand the user's name and password to the picture's host, so nothing is
    // told.
    QTest::newRow("user and password") << "http://user:pass@h/a" << picture << QByteArray();
    QTest::newRow("no host") << "http:///a" << picture << QByteArray();
    QTest::newRow("empty") << "" << picture << QByteArray();
    QTest::newRow("a request that is not http") << "http://h/page" << "ftp://h/a.jpg" << QByteArray();
}

void HarvestTest::refererValue()
{
    QFETCH(QString, page);
    QFETCH(QString, request);
    QFETCH(QByteArray, referer);
    PreviewReferer interceptor;
    // An earlier page is set first, so that a refused address must also clear it: with
    // "javascript:alert(1)" the answer has to be empty and not the page before.
    interceptor.setPage(QStringLiteral("http://earlier/page"));
    interceptor.setPage(page);
    QCOMPARE(interceptor.refererFor(QUrl(request)), referer);
}

void HarvestTest::refererByPolicies_data()
{
    // The policies are flags and travel through the table as an int, where 0 means that the page
    // sets none.
    QTest::addColumn<int>("pagePolicies");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("referer");

    const QString guarded = QStringLiteral("https://shop.example/pic/guarded.jpg");
    const QByteArray full = "https://shop.example/item.htm?id=42";
    QTest::newRow("none of its own: the full address to its own host") << 0 << "https://shop.example/pic/a.jpg" << full;
    QTest::newRow("the page's no-referrer") << int(ReferrerPolicy::NoReferrer) << "https://shop.example/pic/a.jpg"
                                            << QByteArray();
    QTest::newRow("the page's strict-origin") << int(ReferrerPolicy::StrictOrigin) << "https://shop.example/pic/a.jpg"
                                              << QByteArray("https://shop.example/");
    // The page itself sets nothing. The policy belongs to this one address, and the first row
    // shows that another picture of the same host still gets the full address.
    QTest::newRow("an element's no-referrer on its picture") << 0 << guarded << QByteArray();
    // The host differs in case and %67 is the letter g, so this is the same picture written
    // otherwise. Comparing the two texts as they stand would miss the policy.
    QTest::newRow("an element's no-referrer, its address written otherwise")
        << 0 << "https://SHOP.example/pic/%67uarded.jpg" << QByteArray();
}

// The panes tell for each picture what the downloads tell for it.
void HarvestTest::refererByPolicies()
{
    QFETCH(int, pagePolicies);
    QFETCH(QString, request);
    QFETCH(QByteArray, referer);
    PictureSource source(QStringLiteral("https://shop.example/item.htm?id=42"), ReferrerPolicies::fromInt(pagePolicies));
    // Registered for the one guarded address in every row; whether it applies depends on the
    // request alone.
    source.addAddressPolicies(QStringLiteral("https://shop.example/pic/guarded.jpg"), ReferrerPolicy::NoReferrer);
    PreviewReferer interceptor;
    interceptor.setSource(source);
    QCOMPARE(interceptor.refererFor(QUrl(request)), referer);
}

void HarvestTest::pageReferrerPolicies_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("policies");

    const int noReferrer = int(ReferrerPolicy::NoReferrer);
    QTest::newRow("none") << "<html><head><title>t</title></head></html>" << QByteArray() << 0;
    QTest::newRow("a meta") << R"(<meta name="referrer" content="no-referrer">)" << QByteArray() << noReferrer;
    // "never" is an old word for no-referrer. The row also needs tag, attribute names and values
    // to be matched in any case and in either order.
    QTest::newRow("a meta in capitals, content first") << R"(<META CONTENT="never" NAME="Referrer">)" << QByteArray()
                                                       << noReferrer;
    QTest::newRow("a meta of another name") << R"(<meta name="description" content="no-referrer">)" << QByteArray() << 0;
    QTest::newRow("an unknown meta value") << R"(<meta name="referrer" content="made-up">)" << QByteArray() << 0;
    // The text in the script looks like a meta but is not an element, so a plain search through
    // the page would go wrong here.
    QTest::newRow("a meta inside a script is no meta")
        << R"(<script>var s = '<meta name="referrer" content="no-referrer">';</script>)" << QByteArray() << 0;
    // A header may list several values for browsers that do not know them all. The last known one
    // counts, so "origin" leaves no trace in the result.
    QTest::newRow("the header") << "" << QByteArray("origin, no-referrer") << noReferrer;
    // Header and meta do not replace each other: both flags are in the result, so whoever applies
    // them sees every policy the page stated.
    QTest::newRow("header and meta")
        << R"(<meta name="referrer" content="same-origin">)" << QByteArray("strict-origin")
        << int((ReferrerPolicies(ReferrerPolicy::SameOrigin) | ReferrerPolicy::StrictOrigin).toInt());
    // Two metas are joined in the same way. Their attributes stand without quotes, which HTML
    // allows.
    QTest::newRow("two metas") << R"(<meta name=referrer content=origin><meta name=referrer content=no-referrer>)"
                               << QByteArray() << int((ReferrerPolicies(ReferrerPolicy::Origin) | ReferrerPolicy::NoReferrer).toInt());
}

void HarvestTest::pageReferrerPolicies()
{
    QFETCH(QString, html);
    QFETCH(QByteArray, header);
    QFETCH(int, policies);
    QCOMPARE(int(PageReferrerPolicies(html, header).toInt()), policies);
}

// ---- The item command's rules ----

void HarvestTest::loginOrVerificationPage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("login");
    // Upper-case tag, single quotes and other attributes before the type: the field has to be
    // found however the page writes it.
    QTest::newRow("a password field") << R"(<form><input name="u"><INPUT class="x" type='Password' name="p"></form>)" << true;
    QTest::newRow("a password field without quotes") << "<input type=password>" << true;
    QTest::newRow("the login page's words") << "<title>淘宝网 - 淘！我喜欢</title><body>请登录</body>" << true;
    QTest::newRow("a slider to drag") << "<div id=\"nc\">请按住滑块，拖动到最右边</div>" << true;
    QTest::newRow("a code to type") << "<label>验证码</label>" << true;
    // The address stands in a script and no login field or word is on the page, so the text has to
    // be searched and not just its elements.
    QTest::newRow("a verification address") << "<script>location='https://sec.taobao.com/query.htm/punish?x=1'</script>"
                                            << true;
    QTest::newRow("a redirect to the login page") << "<a href=\"https://login.tmall.com/?redirectURL=x\">go</a>" << true;
    QTest::newRow("an item page") << "<title>女装-淘宝网</title><ul id=\"J_UlThumb\"><li><img src=\"a.jpg\"></li></ul>"
                                  << false;
    // "password" occurs in the name but not as the type. Looking for the bare word would take this
    // page for a login.
    QTest::newRow("a text field is no password field") << "<input type=\"text\" name=\"password-hint\">" << false;
    QTest::newRow("an empty page") << "" << false;
}

void HarvestTest::loginOrVerificationPage()
{
    QFETCH(QString, html);
    QFETCH(bool, login);
    QCOMPARE(IsLoginOrVerificationPage(html), login);
}

void HarvestTest::sameItemPage_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("same");
    QTest::newRow("same address") << "https://item.taobao.com/item.htm?id=5" << "https://item.taobao.com/item.htm?id=5" << true;
    // Scheme, case of the host and the extra spm parameter differ, while host, path and id agree;
    // that is enough for the same item.
    QTest::newRow("http and https, host case, extra query")
        << "https://Item.Taobao.com/item.htm?spm=a1&id=5" << "http://item.taobao.com/item.htm?id=5" << true;
    QTest::newRow("another item on the same path")
        << "https://item.taobao.com/item.htm?id=6" << "https://item.taobao.com/item.htm?id=5" << false;
    QTest::newRow("another path") << "https://item.taobao.com/login.htm?id=5" << "https://item.taobao.com/item.htm?id=5" << false;
    QTest::newRow("another host") << "https://login.taobao.com/item.htm?id=5" << "https://item.taobao.com/item.htm?id=5" << false;
    QTest::newRow("no page shown") << "" << "https://item.taobao.com/item.htm?id=5" << false;
    // The two addresses are equal, and still the answer is no: a page that is not from the web is
    // not accepted as an item page.
    QTest::newRow("a local page") << "file:///item.htm?id=5" << "file:///item.htm?id=5" << false;
    // Without an id on either side, host and path decide.
    QTest::newRow("neither has an id") << "http://h/a.htm" << "http://h/a.htm" << true;
    QTest::newRow("typed address with blanks around") << "http://h/a.htm" << "  http://h/a.htm " << true;
}

void HarvestTest::sameItemPage()
{
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(bool, same);
    QCOMPARE(ShowsSameItemPage(shown, typed), same);
}

// The item command's reading of a page: its title, the marketplace the title or the address names,
// the pictures by that marketplace's rules, and the marked blocks for the buffers.
void HarvestTest::readItemPage()
{
    // The address has no scheme and ends in a rendition suffix. Both readings are expected to add
    // "http:" and cut "_60x60.jpg" off.
    const QString strip = QStringLiteral("<li><img src=\"//img.alicdn.com/i1/a.jpg_60x60.jpg\"></li>");
    // Built from the marketplace's own markers, so the page follows them if they change.
    const QString html = QStringLiteral("<html><head><title>连衣裙-淘宝网</title></head><body><ul ") + Taobao().stripStart
        + strip + QStringLiteral("</ul>") + Taobao().stripEnd + QStringLiteral("</script></body></html>");
    for (const ItemReading reading : {ItemReading::FixedMarkers, ItemReading::RealStructure}) {
        const ItemPage page = ReadItemPage(html, QStringLiteral("https://item.taobao.com/item.htm?id=1"), reading);
        QCOMPARE(page.title, QStringLiteral("连衣裙-淘宝网"));
        // Compares addresses of objects: the page points to the one Taobao() object rather than
        // holding a copy, and null means that no marketplace was named.
        QCOMPARE(page.market, &Taobao());
        QCOMPARE(page.pictures.mainPictures, QStringList{QStringLiteral("http://img.alicdn.com/i1/a.jpg")});
        QVERIFY(page.pictures.colourPictures.isEmpty());
        QCOMPARE(MarkedBlocks(html, page.market), GetBetween(html, Taobao().stripStart, Taobao().stripEnd));

        // A page of no marketplace: no pictures and no blocks, though the markup has the markers.
        const QString other = QString(html).replace(QStringLiteral("淘宝网"), QStringLiteral("别的网"));
        // The title no longer names a marketplace and neither does the address, so even the
        // reading that looks at the address finds none.
        const ItemPage elsewhere = ReadItemPage(other, QStringLiteral("http://127.0.0.1/item.htm?id=1"), reading);
        QCOMPARE(elsewhere.market, nullptr);
        QVERIFY(elsewhere.pictures.mainPictures.isEmpty() && elsewhere.pictures.colourPictures.isEmpty());
        QCOMPARE(MarkedBlocks(other, elsewhere.market), QString());
    }
}

void HarvestTest::readItemPageBothWays_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("address");
    // Each reading has its own market and its own rows, so a row can state where the two differ on
    // the same page.
    QTest::addColumn<QString>("fixedMarket");  // "taobao", "tmall" or empty
    QTest::addColumn<QStringList>("fixedRows");
    QTest::addColumn<QString>("realMarket");
    QTest::addColumn<QStringList>("realRows");

    const QString item = QStringLiteral("https://item.taobao.com/item.htm?id=1");
    // The number stands in twice and arg() replaces both places: 3 gives ".../i3/picture3.jpg". A
    // picture can thus be told by its number in the rows below.
    const QString pic = QStringLiteral("//img.alicdn.com/imgextra/i%1/picture%1.jpg");
    const auto img = [&](int n) { return QStringLiteral("<li><img src=\"") + pic.arg(n) + QStringLiteral("\"></li>"); };
    // The address as the list shows it: the same picture with the scheme added that img() leaves
    // out.
    const auto row = [&](int n) { return QStringLiteral("http:") + pic.arg(n); };
    const QString tmallStrip = Tmall().stripStart + img(1) + img(2) + QStringLiteral("</ul>");
    const QString taobaoStrip = QStringLiteral("<ul ") + Taobao().stripStart + img(3) + img(4) + QStringLiteral("</ul><script>");

    // The Tmall strip with pictures 1 and 2 comes first, the Taobao strip with 3 and 4 after it.
    // With both names in the title Taobao wins; its markers lead to 3 and 4, while the real
    // structure reads the first strip on the page.
    QTest::newRow("a title naming both, markup with both strips: the Taobao strip; the real structure takes the first")
        << "<title>连衣裙-淘宝网 天猫</title>" + tmallStrip + taobaoStrip << item << "taobao"
        << QStringList{row(3), row(4)} << "taobao" << QStringList{row(1), row(2)};

    QString fourBeforeScript = "<title>连衣裙-淘宝网</title><ul " + Taobao().stripStart + img(1) + img(2)
        + "<script type=\"text/javascript\">var a;</script>" + img(3) + "</ul>" + img(4) + "<script>var b;</script>";
    // The block by markers ends at a script tag without attributes, so the first script, which has
    // a type, does not end it and pictures 3 and 4 are included. The real structure gives 1 and 2
    // only.
    QTest::newRow("the Taobao strip runs to the bare <script>: four pictures; the real structure stops early")
        << fourBeforeScript << item << "taobao" << QStringList{row(1), row(2), row(3), row(4)} << "taobao"
        << QStringList{row(1), row(2)};

    // The markers are those of Tmall, but the fixed reading goes by the title alone, finds no
    // market and so no pictures. The other one takes the market from the host.
    QTest::newRow("a title naming neither: the address names a market only for the real structure")
        << "<title>宝贝详情</title>" + tmallStrip << QStringLiteral("https://detail.tmall.com/item.htm?id=1") << ""
        << QStringList() << "tmall" << QStringList{row(1), row(2)};

    // The picture's address is found in a script's list and not in an img element, so only the
    // reading by structure gets it.
    QTest::newRow("the title but neither block: an empty list; the real structure reads the embedded list")
        << "<title>连衣裙-淘宝网</title><script>g_config={auctionImages:['" + pic.arg(5) + "']}</script>" << item
        << "taobao" << QStringList() << "taobao" << QStringList{row(5)};

    const QString rendition = QStringLiteral("//img.alicdn.com/imgextra/i6/picture6.png_60x60q90.jpg");
    // The suffix comes after ".png" and ends in ".jpg". The fixed reading only adds the scheme to
    // it, the other cuts it off and gives the original's address.
    QTest::newRow("a PNG's rendition stays as written; the real structure lists the original")
        << "<title>x-天猫</title>" + Tmall().stripStart + "<img src=\"" + rendition + "\"></ul>" << item << "tmall"
        << QStringList{"http:" + rendition} << "tmall" << QStringList{QStringLiteral("http://img.alicdn.com/imgextra/i6/picture6.png")};

    // Today's page as the browsing pane holds it after its script ran: classes carry a module
    // prefix and a hash, thumbnails a rendition suffix, and a size group has no pictures.
    const QString rendered = "<title>碎花连衣裙-淘宝网</title><div class=\"PicGallery--thumbnails--9xQ\">"
        "<div class=\"PicGallery--thumbnail--1a2b\"><img class=\"PicGallery--thumbnailPic--1spSzep\" src=\""
        + pic.arg(1) + "_110x10000Q75.jpg_.webp\"></div><div class=\"PicGallery--thumbnail--1a2b\">"
        "<img class=\"PicGallery--thumbnailPic--1spSzep\" src=\"" + pic.arg(2) + "_q50.jpg_.webp\"></div></div>"
        "<div class=\"SkuContent--skuItem--3Nb\"><div class=\"SkuContent--valueItem--1Z7bPZn\" title=\"蓝色\">"
        "<img class=\"SkuContent--valueItemImg--2Qe\" src=\"" + pic.arg(7) + "_60x60q90.jpg\"><span>蓝色</span></div></div>"
        "<div class=\"SkuContent--skuItem--3Nb\"><div class=\"SkuContent--valueItem--1Z7bPZn\"><span>XL</span></div></div>";
    // The gallery gives 1 and 2 without their suffixes, then the colour gives 7. The size "XL" has
    // no picture and adds no row.
    QTest::newRow("a rendered page of today: nothing by the markers; the real structure reads its gallery and colours")
        << rendered << item << "taobao" << QStringList() << "taobao" << QStringList{row(1), row(2), row(7)};
}

// The item command's two readings of the same page: the fixed markers by default, the page's real
// structure with the setting.
void HarvestTest::readItemPageBothWays()
{
    QFETCH(QString, html);
    QFETCH(QString, address);
    QFETCH(QString, fixedMarket);
    QFETCH(QStringList, fixedRows);
    QFETCH(QString, realMarket);
    QFETCH(QStringList, realRows);
    // An empty name stands for no marketplace, "taobao" for Taobao and every other text for Tmall,
    // so a mistyped name in the table would be taken for Tmall.
    const auto marketOf = [](const QString& name) -> const Marketplace* {
        return name.isEmpty() ? nullptr : name == u"taobao" ? &Taobao() : &Tmall();
    };

    const ItemPage fixed = ReadItemPage(html, address, ItemReading::FixedMarkers);
    QCOMPARE(fixed.market, marketOf(fixedMarket));
    // Main pictures first, then colours, joined into one list: the table fixes the order of all
    // rows but not which of the two lists a picture came from.
    QCOMPARE(fixed.pictures.mainPictures + fixed.pictures.colourPictures, fixedRows);
    const ItemPage real = ReadItemPage(html, address, ItemReading::RealStructure);
    QCOMPARE(real.market, marketOf(realMarket));
    QCOMPARE(real.pictures.mainPictures + real.pictures.colourPictures, realRows);
}

void HarvestTest::batchReportCells_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("written");

    // Written without quotes: they are added only where the content calls for them, as the next
    // rows show.
    QTest::newRow("plain") << QStringLiteral("卫衣") << QByteArray("卫衣");
    QTest::newRow("a comma is quoted") << QStringLiteral("卫衣,女") << QByteArray("\"卫衣,女\"");
    QTest::newRow("quotes are doubled") << QStringLiteral("5\"屏") << QByteArray("\"5\"\"屏\"");
    QTest::newRow("a line break stays inside its cell") << QStringLiteral("一\n二") << QByteArray("\"一\n二\"");
    // Two rules at once: an apostrophe in front keeps a spreadsheet from running the text, and the
    // quotes inside make the cell quoted with each of them doubled. The apostrophe stands inside
    // the outer quotes.
    QTest::newRow("a formula never runs") << QStringLiteral("=HYPERLINK(\"http://x\")")
                                          << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
    QTest::newRow("nor one that starts with a sign") << QStringLiteral("+1+1") << QByteArray("'+1+1");
    QTest::newRow("nor an at") << QStringLiteral("@SUM(A1)") << QByteArray("'@SUM(A1)");
    QTest::newRow("nor a minus") << QStringLiteral("-2+3") << QByteArray("'-2+3");
    // Some readers trim a bare cell, so blanks at the ends are reason enough for quotes.
    QTest::newRow("blanks at the ends are kept") << QStringLiteral(" 空格 ") << QByteArray("\" 空格 \"");
}

// A title from a page written into the report and read back: the cell as a spreadsheet sees it,
// and the same title again.
void HarvestTest::batchReportCells()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, written);
    // The fields follow the order of the header line checked below; only the title varies, so a
    // failure points to how that cell was written.
    const ReportRow row{QStringLiteral("1"), QStringLiteral("https://item.taobao.com/item.htm?id=1"), title,
                        QStringLiteral("完成"), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("10"),
                        QStringLiteral("1"), QStringLiteral("卫衣_1"), QString()};
    const QByteArray text = ReportText({row});
    // The three bytes at the start mark the text as UTF-8, without which a spreadsheet may read
    // the Chinese headings in another encoding.
    QVERIFY(text.startsWith("\xEF\xBB\xBF序号,地址,标题,状态,主图,颜色图,详情图,视频,文件夹,原因\r\n"));
    // Searched together with the cells on both sides, so a missing or extra quote or comma around
    // the title fails as well.
    QVERIFY2(text.contains(",https://item.taobao.com/item.htm?id=1," + written + ",完成,"), text.constData());
    QVERIFY(text.endsWith("\r\n"));
    // Reading undoes both the quotes and the added apostrophe; otherwise a run over an old report
    // would change its titles.
    QCOMPARE(ReadReport(text), QList<ReportRow>{row});
}

// A run again over the same folder updates the rows of its items and adds the new ones after them;
// a file that is no report of ours gives no rows.
void HarvestTest::batchReportRerun()
{
    // The number in the first column is left empty, because MergedReport is what numbers the rows.
    const auto row = [](const char* address, const char* state) {
        return ReportRow{QString(), QString::fromUtf8(address), QStringLiteral("t"), QString::fromUtf8(state),
                         QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("f"), QString()};
    };
    const QList<ReportRow> first = MergedReport({}, {row("a", "失败: 超时"), row("b", "完成")});
    QCOMPARE(first[0][0], QStringLiteral("1"));
    QCOMPARE(first[1][0], QStringLiteral("2"));
    const QList<ReportRow> earlier = ReadReport(ReportText(first));
    // The second merge starts from rows that went through the file's text, as they do in a real
    // run, so this equality is its precondition.
    QCOMPARE(earlier, first);
    // The address is the key. "a" is known and keeps its first place with the new state, "b" was
    // not run again and stays, and "c" comes last as number 3 although it was given first.
    const QList<ReportRow> again = MergedReport(earlier, {row("c", "完成"), row("a", "完成")});
    QCOMPARE(again.size(), 3);
    QCOMPARE(again[0][1], QStringLiteral("a"));
    QCOMPARE(again[0][3], QStringLiteral("完成"));
    QCOMPARE(again[1][1], QStringLiteral("b"));
    QCOMPARE(again[2][1], QStringLiteral("c"));
    QCOMPARE(again[2][0], QStringLiteral("3"));

    // The header line decides: a table with other columns gives no rows, so its lines are not
    // mistaken for items. An empty file does the same.
    QCOMPARE(ReadReport("name,age\r\nx,1\r\n"), QList<ReportRow>());
    QCOMPARE(ReadReport(QByteArray()), QList<ReportRow>());
    // A row cut short by a hand edit is brought to the columns' count.
    QCOMPARE(ReadReport(ReportText({}) + "1,a\r\n").front().size(), kReportColumns.size());
}

// Runs the slots with an application object, which the dialog tests need. The moc include has to
// follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(HarvestTest)
#include "test_harvest.moc"
