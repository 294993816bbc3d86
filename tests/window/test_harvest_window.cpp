// The harvest, the save and the item command in the real window, with fake browsers and dialogs
// and real downloads from a shop page served on 127.0.0.1: which pictures are listed with which
// settings, their pixel sizes, the Referer that every request carries, the names of saved files,
// and the item command on item pages in GBK and UTF-8.

#include "main_window.h"
#include "ansi_codepage.h"
#include "fake_browser.h"
#include "fakes.h"
#include "harvest_settings.h"
#include "item_site.h"
#include "network.h"
#include "picture_type.h"
#include "pictures.h"
#include "settings_dialog.h"
#include "shop_page.h"
#include "test_server.h"
#include "transfer_limits.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableWidget>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Makes the settings usable as a column type in the data tables of the tests:
// harvestEachSettingAlone passes whole HarvestSettings values through addColumn and reads them
// back with QFETCH.
Q_DECLARE_METATYPE(HarvestSettings)

namespace {

// A file that cannot be opened gives the same empty array as a file without content. The callers
// therefore compare with known bytes, or look for a text that must be there, so that a missing
// file fails the check.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removing the group name removes every key below it, and sync writes the removal out at once, so
// that a reader opened later finds no harvest settings. The rows named "no settings file" depend
// on this state.
void ClearSettings()
{
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"), QStringLiteral("dudeda"));
    file.remove(QStringLiteral("harvest"));
    file.sync();
}

// The values are given by position, so a field added to or moved within HarvestSettings changes
// their meaning without an error. The fifth, 700, is the minimum width that the closing message of
// the harvest names.
const HarvestSettings kAllOn{true, true, true, true, 700, 0, true, true, true};

// A fresh window in a fresh working folder, with fakes around it.
struct Fixture : WindowFixture {
    QTableWidget* list() const { return find<QTableWidget>("pictureList"); }
    QString path(const QString& name) const { return window->workingFolder() + u'/' + name; }
    // A cell that does not exist reads as "<no cell>" and one without text as an empty string,
    // because the tests expect empty size cells for failed pictures and must not mistake a missing
    // cell for one. Column 0 is the caption, 1 the address, 2 the weight or the mark of an item
    // picture, 3 the pixel size.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < list()->rowCount(); ++row)
            texts.append(list()->item(row, c) ? list()->item(row, c)->text() : QStringLiteral("<no cell>"));
        return texts;
    }

    // The browsing pane shows the shop page.
    void showShop(const ShopPage& shop) const
    {
        // The document offers the same page in three ways: the picture elements by their own
        // addresses, by their real ones, and the backgrounds apart. Which of them end up in the
        // list depends on the settings, so one shop serves the tests with and without settings.
        FakeBrowser::Document document;
        for (const QString& path : shop.shownPaths())
            document.images.append({QString(), shop.url(path)});
        for (const QString& path : shop.realPaths())
            document.realImages.append({QString(), shop.url(path)});
        for (const QString& path : shop.backgroundPaths())
            document.backgrounds.append(shop.url(path));
        // This address is what the requests must carry as Referer and what the window must name as
        // the source of its list.
        document.address = shop.pageAddress();
        browsingPane()->document = document;
    }
    void harvest(const QString& threshold) const
    {
        // The threshold counts in KB and a picture must lie strictly above it. With "0" a failed
        // picture, which shows as -1B, is left out; with "-1" the limit is -1024 bytes, so failed
        // and empty pictures keep their rows. The callers read the list straight after the click,
        // so the harvest has to be over when it returns.
        find<QLineEdit>("minimumSizeEdit")->setText(threshold);
        click("harvestButton");
    }
    // Saves the list into a new folder below the target and gives the folder made.
    QDir save(const QTemporaryDir& target)
    {
        // The fake dialog answers with this folder, so it must be set before the click.
        dialogs.folder = target.path();
        click("saveButton");
        // The save makes a folder of its own inside the chosen one. Only a target with exactly one
        // folder in it tells which one that is, so each call needs a fresh temporary folder.
        const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return made.size() == 1 ? QDir(target.filePath(made.front())) : QDir();
    }
};

// Turns the server paths of the expected lists into full addresses. They hold the port of the shop
// given, so it must be the same shop that the browsing pane shows.
QStringList Urls(ShopPage& shop, const QStringList& paths)
{
    QStringList urls;
    for (const QString& path : paths)
        urls.append(shop.url(path));
    return urls;
}

} // namespace

// Each test builds its own window and servers; what the tests share is the settings file. A test
// that wants settings writes them with SaveHarvestSettings, and the test after it starts without
// them because init runs before each test function and again before each row of its data.
class HarvestWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void settingsMenuOpensTheDialog();
    void settingsDialogCancelKeepsTheFile();
    void settingsDialogRecommends();

    void harvestWithEverySetting();
    void harvestWithoutSettings_data();
    void harvestWithoutSettings();
    void harvestEachSettingAlone_data();
    void harvestEachSettingAlone();
    void harvestTellsFailedProbes();
    void eachFailureReasonReachesTheMessages();
    void harvestOfBackgroundsOnly();
    void harvestKeepsReferrerPolicies();
    void itemCommandKeepsPagePolicy_data();
    void itemCommandKeepsPagePolicy();
    void cellsShowTheirWholeTextAsTooltip();

    void saveNamesFilesByRealType_data();
    void saveNamesFilesByRealType();
    void saveTellsEachKindOfProblem_data();
    void saveTellsEachKindOfProblem();
    void saveNamesFilesByAddress_data();
    void saveNamesFilesByAddress();
    void saveByAddressConvertsWebps();

    void itemCommand_data();
    void itemCommand();
    void itemCommandOnMarketplacePages_data();
    void itemCommandOnMarketplacePages();
    void itemCommandOnOffer_data();
    void itemCommandOnOffer();
    void itemCommandBothWays_data();
    void itemCommandBothWays();
    void itemCommandReadsTheLoggedInPage_data();
    void itemCommandReadsTheLoggedInPage();
    void itemHintLineIsOnePlainLine();

private:
    // Lives as long as the test object, so the settings file stays in place through all the tests
    // and is removed with the folder afterwards.
    QTemporaryDir settingsFolder_;
};

void HarvestWindowTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Test programs run side by side, and test mode gives them all one settings file: this one
    // keeps its own.
    QVERIFY(settingsFolder_.isValid());
    // The path applies to QSettings objects made from here on, not to existing ones. Setting it
    // here works because initTestCase runs before the first init, which already opens the file.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

void HarvestWindowTest::init()
{
    ClearSettings();
}

// ---- The settings ----

void HarvestWindowTest::settingsMenuOpensTheDialog()
{
    Fixture f;
    QStringList menus;
    for (QAction* action : f.window->menuBar()->actions())
        menus.append(action->text());
    // The settings entry must stand directly to the right of the contact entry. If both were
    // missing, the comparison would be -1 with 0 and would fail as well.
    QCOMPARE(menus.indexOf(QStringLiteral("设置(&S)")), menus.indexOf(QStringLiteral("联系我们(&P)")) + 1);
    auto* menu = f.find<QMenu>("settingsMenu");
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().front()->text(), QStringLiteral("采集设置…"));

    // The dialog is modal, yet the trigger returns while it is open; otherwise the clicks below
    // could never be made. The test finds it as a child of the window.
    menu->actions().front()->trigger();
    auto* dialog = f.window->findChild<HarvestSettingsDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    // init has emptied the settings, so the dialog must open with the default values.
    QCOMPARE(dialog->settings(), HarvestSettings{});
    dialog->findChild<QCheckBox*>(QStringLiteral("originals"))->setChecked(true);
    dialog->findChild<QCheckBox*>(QStringLiteral("dedupe"))->setChecked(true);
    dialog->findChild<QSpinBox*>(QStringLiteral("minWidth"))->setValue(700);
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // The closed dialog is deleted by way of the event loop, so the check waits for it. If the old
    // one were still there, the findChild after the second opening could return it instead of the
    // new one.
    QTRY_VERIFY(!f.window->findChild<HarvestSettingsDialog*>());  // closed and gone

    // The first, fourth and fifth values are the two boxes checked and the width entered above.
    // Two fields fewer are given than in kAllOn, and those keep their defaults, since the dialog
    // was not asked to change them.
    const HarvestSettings chosen{true, false, false, true, 700, 0, false};
    QCOMPARE(LoadHarvestSettings(), chosen);
    // The next opening shows what was chosen.
    menu->actions().front()->trigger();
    QCOMPARE(f.window->findChild<HarvestSettingsDialog*>()->settings(), chosen);
}

void HarvestWindowTest::settingsDialogCancelKeepsTheFile()
{
    // Starts from a file that differs from the defaults, so that the checked backgrounds box
    // proves that the dialog read the file, and the last comparison proves that Cancel did not put
    // the defaults in its place.
    SaveHarvestSettings(HarvestSettings{false, false, true, false, 0, 0, false});
    Fixture f;
    f.find<QMenu>("settingsMenu")->actions().front()->trigger();
    auto* dialog = f.window->findChild<HarvestSettingsDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("backgrounds"))->isChecked());
    // Gives Cancel a change to throw away; without it the test would pass even if Cancel stored
    // the dialog's state.
    dialog->findChild<QCheckBox*>(QStringLiteral("webpToJpg"))->setChecked(true);
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!f.window->findChild<HarvestSettingsDialog*>());
    QCOMPARE(LoadHarvestSettings(), (HarvestSettings{false, false, true, false, 0, 0, false}));
}

// 推荐设置 checks the recommended choices; OK keeps them, with the others as the user left them.
void HarvestWindowTest::settingsDialogRecommends()
{
    HarvestSettings before;
    // The minimum width is no part of the recommendation. The 300 must come through the button and
    // OK unchanged, which shows that the button adds its choices instead of replacing the settings
    // as a whole.
    before.minWidth = 300;
    SaveHarvestSettings(before);
    Fixture f;
    f.find<QMenu>("settingsMenu")->actions().front()->trigger();
    auto* dialog = f.window->findChild<HarvestSettingsDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("recommended")), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(LoadHarvestSettings(), before);  // nothing kept before OK
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!f.window->findChild<HarvestSettingsDialog*>());
    // Built from the earlier settings plus the five recommended boxes, so the comparison also
    // covers what the button must leave alone: backgrounds, WebP conversion and both minimum
    // sizes.
    HarvestSettings recommended = before;
    recommended.originals = true;
    recommended.lazyAddresses = true;
    recommended.dedupe = true;
    recommended.tolerantItemPages = true;
    recommended.saveByRealType = true;
    QCOMPARE(LoadHarvestSettings(), recommended);
}

// ---- The harvest ----

void HarvestWindowTest::harvestWithEverySetting()
{
    ShopPage shop;
    SaveHarvestSettings(kAllOn);
    Fixture f;
    f.showShop(shop);
    f.harvest(QStringLiteral("0"));

    // Every description picture, the main pictures at their original size, nothing twice, no
    // badge or logo, the hotlink-protected pictures present; the banner after the pictures.
    const QStringList wanted = Urls(shop, shop.wantedPaths());
    QCOMPARE(f.column(1), wanted);
    // The expected sizes are computed from the bytes the shop serves, in list order. A thumbnail
    // measured in place of its original, or a size put on the wrong row, would show here.
    QStringList pixels;
    for (const QString& path : shop.wantedPaths())
        pixels.append(QStringLiteral("%1×%2").arg(QImage::fromData(shop.bytes(path)).width())
                          .arg(QImage::fromData(shop.bytes(path)).height()));
    QCOMPARE(f.column(3), pixels);
    // A fixed number beside the computed ones: the first main picture must be the 800×800
    // original. It holds even if the shop's lists and its bytes changed together.
    QCOMPARE(f.column(3).front(), QStringLiteral("800×800"));
    QCOMPARE(f.find<QLabel>("pictureCountLabel")->text(), QString::number(wanted.size()));
    QCOMPARE(f.dialogs.shown.size(), 1);
    // The settings in force, and what they did: the five main pictures and the WebP rendition of a
    // detail listed as their originals, the second thumbnail of main1 and the copy of detail1
    // merged, the logo and the badge too narrow.
    const QString text = f.dialogs.shown.front().text;
    // The whole text is compared, so the order of the settings named and the three counts are part
    // of the promise. The counts are 6 thumbnails replaced (5 main pictures and 1 detail), 2
    // repetitions merged and 2 pictures too narrow.
    QVERIFY2(text == QStringLiteral("成功解析大于 0 KB, 的图片为 %1 张！\n").arg(wanted.size())
                 + QStringLiteral("已启用：取原图、读取延迟加载图片、采集背景图片、去除重复、最小宽度 700 px"
                                  "（6 张缩略图换成原图，合并 2 张重复，滤掉 2 张）"),
             qPrintable(text));

    // Every request carried the page as Referer; no thumbnail was asked for.
    const auto seen = shop.seen();
    // Without this check the loop below would pass over an empty list and prove nothing.
    QVERIFY(!seen.empty());
    for (const ShopPage::Seen& request : seen) {
        QCOMPARE(QString::fromStdString(request.referer), shop.pageAddress());
        // The addresses must be turned into those of the originals before the first request goes
        // out. Fetching a thumbnail and replacing it afterwards would leave its "_50x50" path
        // here.
        QVERIFY2(request.path.find("_50x50") == std::string::npos, request.path.c_str());
    }
    QCOMPARE(f.window->listSourcePage(), shop.pageAddress());

    // The gallery measured the guarded pictures too.
    const QString gallery = DecodeAnsi(ReadAll(f.path(QStringLiteral("Preview.html"))));
    // "-1B" is the mark of a picture that could not be fetched. The guarded pictures would carry
    // it if the gallery were measured without the Referer.
    QVERIFY(!gallery.contains(QStringLiteral("[ -1B ]")));
    QVERIFY(gallery.contains(shop.url(QStringLiteral("/guarded/detail13.jpg"))));
}

// A page of another origin than its pictures tells them only its origin; a picture whose element
// asks for no Referer gets none, in the probes, the gallery and the save alike.
void HarvestWindowTest::harvestKeepsReferrerPolicies()
{
    TestServer server;
    std::mutex mutex;
    // A set for each path gathers the Referers of the probes, the gallery and the save. One
    // request that differs from the others makes a second entry, and the comparison at the end
    // fails.
    std::map<std::string, std::set<std::string>> referers;  // by path
    for (const char* path : {"/open.jpg", "/private.jpg"}) {
        server.http().Get(path, [&](const httplib::Request& request, httplib::Response& response) {
            {
                // The handlers run on the server's threads while the test runs on its own, so
                // writing and reading the map both need the lock.
                std::lock_guard lock(mutex);
                // A missing header is noted as "(none)", which keeps it apart from a header that
                // was sent with an empty value.
                referers[request.path].insert(request.has_header("Referer") ? request.get_header_value("Referer")
                                                                           : std::string("(none)"));
            }
            response.set_content(pictures::Jpeg(300, 200).toStdString(), "image/jpeg");
        });
    }
    const QString page = QStringLiteral("http://localhost:%1/shop.htm?id=42&token=SECRET").arg(server.port());
    Fixture f;
    FakeBrowser::Document document;
    document.address = page;
    // The third value of an element is its own referrer policy. The first picture has none and
    // follows the rule for other origins; the second asks for no Referer and must override that
    // rule.
    document.images = {{QString(), server.url(QStringLiteral("/open.jpg"))},
                       {QString(), server.url(QStringLiteral("/private.jpg")), {QStringLiteral("no-referrer")}}};
    f.browsingPane()->document = document;
    f.harvest(QStringLiteral("0"));
    QCOMPARE(f.column(1), (QStringList{server.url(QStringLiteral("/open.jpg")), server.url(QStringLiteral("/private.jpg"))}));
    QTemporaryDir target;
    QCOMPARE(f.save(target).entryList(QDir::Files).size(), 2);

    std::lock_guard lock(mutex);
    const std::string origin = QStringLiteral("http://localhost:%1/").arg(server.port()).toStdString();
    QCOMPARE(referers["/open.jpg"], std::set<std::string>{origin});
    QCOMPARE(referers["/private.jpg"], std::set<std::string>{"(none)"});
}

void HarvestWindowTest::harvestWithoutSettings_data()
{
    // Thresholds in KB. 0 takes every picture that arrived with any bytes, and 50 splits the
    // shop's pictures into light and heavy ones.
    QTest::addColumn<QString>("threshold");
    QTest::newRow("threshold 0") << QStringLiteral("0");
    QTest::newRow("threshold 50") << QStringLiteral("50");
}

void HarvestWindowTest::harvestWithoutSettings()
{
    QFETCH(QString, threshold);
    ShopPage shop;
    // The settings file may exist after init without any harvest values in it, so either a missing
    // file or settings equal to the defaults will do as the starting point.
    QVERIFY(!QFile::exists(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"),
                                     QStringLiteral("dudeda")).fileName())
            || LoadHarvestSettings() == HarvestSettings{});
    Fixture f;
    f.showShop(shop);
    f.harvest(threshold);

    // The picture elements by their own addresses, every one strictly above the threshold, in page
    // order with every repetition: the list of old, with the pictures that failed only for want of
    // the Referer now among them.
    const std::int64_t bytes = threshold.toLongLong() * 1024;
    QStringList listed;
    QStringList pixels;
    for (const QString& path : shop.shownPaths()) {
        // The same rule as the window's: strictly more than the threshold times 1024. With 50 the
        // limit is 51200 bytes, and a picture of exactly 51200 bytes is not listed.
        if (shop.bytes(path).size() > bytes) {
            listed.append(shop.url(path));
            const QImage image = QImage::fromData(shop.bytes(path));
            pixels.append(QStringLiteral("%1×%2").arg(image.width()).arg(image.height()));
        }
    }
    QCOMPARE(f.column(1), listed);
    QCOMPARE(f.column(3), pixels);
    // Guarded pictures answer only to the right Referer. They are expected at both thresholds, so
    // each of them is also heavier than 50 KB.
    for (const QString& guarded : shop.guardedPaths())
        QVERIFY(listed.contains(shop.url(guarded)));
    if (threshold == u"0") {
        // The page repeats the spacer six times. Without the dedupe setting each repetition keeps
        // its own row.
        QCOMPARE(listed.count(shop.url(QStringLiteral("/img/spacer.gif"))), 6);
        QVERIFY(listed.contains(shop.url(QStringLiteral("/img/badge.gif"))));
        QVERIFY(listed.contains(shop.url(QStringLiteral("/img/chart1.png"))));
    } else {
        // Without a minimum size the heavy badge stays and the light size chart goes.
        QVERIFY(listed.contains(shop.url(QStringLiteral("/img/badge.gif"))));
        QVERIFY(!listed.contains(shop.url(QStringLiteral("/img/chart1.png"))));
    }
    // The text must end after the count: with no setting on, the message has no second line about
    // settings in force.
    QCOMPARE(f.dialogs.shown.front().text,
             QStringLiteral("成功解析大于 %1 KB, 的图片为 %2 张！").arg(threshold).arg(listed.size()));
    // No lazy address, background or original was asked for.
    for (const ShopPage::Seen& request : shop.seen()) {
        QVERIFY2(request.path != "/img/banner.jpg" && request.path != "/img/detail2.jpg"
                     && request.path != "/img/main2.jpg",
                 request.path.c_str());
    }
}

void HarvestWindowTest::harvestEachSettingAlone_data()
{
    QTest::addColumn<HarvestSettings>("settings");
    QTest::addColumn<QStringList>("listed");  // paths

    // The rows hold paths and not addresses because the test function starts a shop of its own,
    // whose server has another port than this one.
    ShopPage shop;  // only for its lists of paths
    const QStringList shown = shop.shownPaths();
    HarvestSettings originals;
    originals.originals = true;
    QStringList rewritten;
    for (QString path : shown) {
        // Cuts at the first ".jpg_" and keeps the four characters of ".jpg":
        // "/img/detail7.jpg_q90.jpg_.webp" becomes "/img/detail7.jpg". A path without that mark
        // stays as it is, and repetitions stay too, since dedupe is off in this row.
        if (path.contains(QStringLiteral(".jpg_")))
            path = path.left(path.indexOf(QStringLiteral(".jpg_")) + 4);
        rewritten.append(path);
    }
    QTest::newRow("originals") << originals << rewritten;

    HarvestSettings lazy;
    lazy.lazyAddresses = true;
    // The real addresses take the place of the shown ones and are not added to them.
    QTest::newRow("lazy addresses") << lazy << shop.realPaths();

    HarvestSettings backgrounds;
    backgrounds.backgrounds = true;
    QTest::newRow("backgrounds after the pictures") << backgrounds << shown + shop.backgroundPaths();

    HarvestSettings dedupe;
    dedupe.dedupe = true;
    QStringList once = shown;
    once.removeAll(QStringLiteral("/img/spacer.gif"));
    // Of equal pictures the first keeps its place. Nine other pictures stand before the first
    // spacer, so the one that remains belongs at index 9.
    once.insert(9, QStringLiteral("/img/spacer.gif"));
    once.removeAll(QStringLiteral("/img/detail1_copy.jpg"));  // its bytes are those of no earlier picture
    once.append(QStringLiteral("/img/detail1_copy.jpg"));      // (detail1 itself is not shown)
    QTest::newRow("dedupe") << dedupe << once;

    HarvestSettings tall;
    // Only the height counts here, so the pictures keep the addresses the page shows, renditions
    // such as that of detail7 included. Low pictures like the spacer and the badge fall out.
    tall.minHeight = 700;
    QTest::newRow("minimum height") << tall
                                    << QStringList{"/img/detail7.jpg_q90.jpg_.webp", "/img/detail8.jpg",
                                                   "/img/DETAIL10.JPG", "/guarded/detail11.jpg",
                                                   "/guarded/detail12.jpg", "/guarded/detail13.jpg",
                                                   "/img/detail1_copy.jpg"};
}

void HarvestWindowTest::harvestEachSettingAlone()
{
    QFETCH(HarvestSettings, settings);
    QFETCH(QStringList, listed);
    ShopPage shop;
    SaveHarvestSettings(settings);
    Fixture f;
    f.showShop(shop);
    f.harvest(QStringLiteral("0"));
    QCOMPARE(f.column(1), Urls(shop, listed));
}

void HarvestWindowTest::harvestTellsFailedProbes()
{
    TestServer server;
    server.serveBytes("/a.jpg", pictures::Jpeg(30, 20).toStdString());
    Fixture f;
    // The server knows only /a.jpg; the other two addresses get its 404. Both failures must come
    // together under one reason in the message.
    f.browsingPane()->document = FakeBrowser::Document::Of(
        {{QString(), server.url(QStringLiteral("/a.jpg"))}, {QString(), server.url(QStringLiteral("/gone.jpg"))},
         {QString(), server.url(QStringLiteral("/gone2.jpg"))}});
    f.harvest(QStringLiteral("0"));
    QCOMPARE(f.column(1), QStringList{server.url(QStringLiteral("/a.jpg"))});
    QCOMPARE(f.column(3), QStringList{QStringLiteral("30×20")});
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("成功解析大于 0 KB, 的图片为 1 张！\n有 2 张图片下载失败（2 张 404）。"));
    QCOMPARE(f.dialogs.shown.front().buttons, MessageBoxRequest::Buttons::OkCancel);

    // A row whose bytes are no picture has an empty size cell.
    f.harvest(QStringLiteral("-1"));
    // At -1 KB the limit is -1024 bytes, and a failed picture counts as -1, which lies above it.
    // All three rows stay, and the two without a picture have an empty size, not a zero one.
    QCOMPARE(f.column(3), (QStringList{QStringLiteral("30×20"), QString(), QString()}));
    QCOMPARE(f.column(2).last(), QStringLiteral("-1B"));
}

// Pictures that fail in different ways: the harvest's and the save's closing messages count them
// by reason. The picture that arrives is fetched once for the harvest and the save together.
void HarvestWindowTest::eachFailureReasonReachesTheMessages()
{
    using namespace std::chrono_literals;
    TestServer server;
    server.serveBytes("/a.jpg", pictures::Jpeg(30, 20).toStdString());
    for (const char* path : {"/forbidden.jpg", "/forbidden2.jpg"})
        server.http().Get(path, [](const httplib::Request&, httplib::Response& response) { response.status = 403; });
    // Sleeps five times as long as the 300 ms timeout set below, so the request runs out of time
    // even on a slow machine.
    server.http().Get("/stall.jpg", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(1500ms);
        response.set_content(pictures::Jpeg(8, 8).toStdString(), "image/jpeg");
    });
    // Twice the 4096 bytes allowed below, so it fails for its size, whatever its content. The
    // small JPEG of /a.jpg stays under the limit.
    server.serveBytes("/large.jpg", std::string(8192, 'x'));
    Fixture f;
    // Both limits are lowered before the harvest makes its first request. With the usual ones the
    // test would need a longer wait and a far larger body.
    f.network.setTransferTimeoutMs(300);
    f.network.setBodyLimit(BodyKind::Picture, 4096);
    // Seven rows with one good picture and six failures of five kinds. The two 403 rows are kept
    // apart on purpose of the check: they stand second and sixth and must still be counted as one
    // reason.
    f.browsingPane()->document = FakeBrowser::Document::Of(
        {{QString(), server.url(QStringLiteral("/a.jpg"))},
         {QString(), server.url(QStringLiteral("/forbidden.jpg"))},
         {QString(), server.url(QStringLiteral("/missing.jpg"))},
         {QString(), server.url(QStringLiteral("/stall.jpg"))},
         {QString(), server.url(QStringLiteral("/large.jpg"))},
         {QString(), server.url(QStringLiteral("/forbidden2.jpg"))},
         {QString(), QStringLiteral("http://127.0.0.1:%1/closed.jpg").arg(RefusingPort())}});
    const QString reasons = QStringLiteral("（2 张 403，1 张 404，1 张超时，1 张过大，1 张无法连接）");

    // Every row stays, the failed ones too: the save tries them again.
    f.harvest(QStringLiteral("-1"));
    QCOMPARE(f.list()->rowCount(), 7);
    QCOMPARE(f.dialogs.shown.front().text,
             QStringLiteral("成功解析大于 -1 KB, 的图片为 7 张！\n有 6 张图片下载失败") + reasons + u'。');

    QTemporaryDir target;
    // Drops the harvest's message, so that front() below is the message of the save. The other
    // save tests do the same.
    f.dialogs.shown.clear();
    const QDir saved = f.save(target);
    // A saved file is named by the row it came from, counted from 1. The six failed rows must
    // leave no file behind, not even an empty one.
    QCOMPARE(saved.entryList(QDir::Files), QStringList{QStringLiteral("1.jpg")});
    QCOMPARE(ReadAll(saved.filePath(QStringLiteral("1.jpg"))), pictures::Jpeg(30, 20));
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("图片下载完成！\n有 6 张图片未能保存") + reasons
                                               + QStringLiteral("。\n已保存 1 张到 ")
                                               + QDir::toNativeSeparators(saved.path()));
    // One request for both steps: the save uses the bytes the harvest already fetched. The failed
    // rows have no such bytes and are asked for again.
    QCOMPARE(server.hits("/a.jpg"), 1);
}

void HarvestWindowTest::harvestOfBackgroundsOnly()
{
    TestServer server;
    server.serveBytes("/banner.png", pictures::Png(990, 300).toStdString());
    HarvestSettings backgrounds;
    backgrounds.backgrounds = true;
    SaveHarvestSettings(backgrounds);
    Fixture f;
    FakeBrowser::Document page;
    // The document has backgrounds and no picture elements at all. The harvest must not give up on
    // the empty element list before it has looked at the backgrounds.
    page.backgrounds = {server.url(QStringLiteral("/banner.png"))};
    f.browsingPane()->document = page;
    f.harvest(QStringLiteral("0"));
    QCOMPARE(f.column(1), QStringList{server.url(QStringLiteral("/banner.png"))});

    // Nothing at all on the page: nothing happens, as without the setting.
    f.browsingPane()->document = FakeBrowser::Document::Of({});
    f.dialogs.shown.clear();
    f.harvest(QStringLiteral("0"));
    // The row of the harvest before is still there: an empty page neither clears the list nor
    // shows a message.
    QCOMPARE(f.list()->rowCount(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void HarvestWindowTest::cellsShowTheirWholeTextAsTooltip()
{
    ShopPage shop;
    Fixture f;
    f.showShop(shop);
    f.harvest(QStringLiteral("0"));
    // Makes sure there are rows to look at; the loops below would pass over an empty list without
    // a single check.
    QVERIFY(f.list()->rowCount() > 10);
    // A check that fails inside the lambda leaves the lambda and not the test, but it is still
    // recorded and the test counts as failed.
    const auto everyCellTellsItsText = [&f] {
        for (int row = 0; row < f.list()->rowCount(); ++row) {
            for (int column = 0; column < 4; ++column) {
                const QTableWidgetItem* cell = f.list()->item(row, column);
                QVERIFY(cell);
                QCOMPARE(cell->toolTip(), cell->text());
            }
        }
    };
    everyCellTellsItsText();
    QCOMPARE(f.list()->horizontalHeaderItem(3)->text(), QStringLiteral("尺寸"));

    // A sort by caption keeps each row's size and tooltips.
    const QString badge = shop.url(QStringLiteral("/img/badge.gif"));
    // Stands for a click on the header of the size column. The rows move, so the badge is then
    // looked up by its address and its 60×60 must have moved with it.
    emit f.list()->horizontalHeader()->sectionClicked(3);
    everyCellTellsItsText();
    const int row = int(f.column(1).indexOf(badge));
    QCOMPARE(f.list()->item(row, 3)->text(), QStringLiteral("60×60"));
}

// ---- The save ----

void HarvestWindowTest::saveNamesFilesByRealType_data()
{
    QTest::addColumn<bool>("webpToJpg");
    QTest::newRow("WebP kept as WebP") << false;
    QTest::newRow("WebP saved as JPEG") << true;
}

void HarvestWindowTest::saveNamesFilesByRealType()
{
    QFETCH(bool, webpToJpg);
    ShopPage shop;
    // Starts with every setting on, so saving by real type is in force, and changes nothing but
    // the WebP conversion between the two rows of data.
    HarvestSettings settings = kAllOn;
    settings.webpToJpg = webpToJpg;
    SaveHarvestSettings(settings);
    Fixture f;
    f.showShop(shop);
    f.harvest(QStringLiteral("0"));
    const QStringList rows = f.column(1);
    QTemporaryDir target;
    f.dialogs.shown.clear();
    const QDir saved = f.save(target);

    // One file per row, named by position, its extension that of its bytes.
    QStringList names = saved.entryList(QDir::Files);
    QCOMPARE(names.size(), rows.size());
    for (const QString& name : names) {
        const QByteArray bytes = ReadAll(saved.filePath(name));
        // The extension found in the bytes must be the one in the name. Bytes of no known type
        // give "?", which can never equal a suffix with its dot, so such a file fails the check.
        QCOMPARE(PictureExtensionOfBytes(bytes).value_or(QStringLiteral("?")), u'.' + QFileInfo(name).suffix());
    }
    // File i+1 belongs to row i. Together with the equal counts above, a file for each number
    // means that no row is missing and none was saved twice.
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY2(!saved.entryList({QStringLiteral("%1.*").arg(i + 1)}).isEmpty(), qPrintable(rows[i]));

    // The WebP behind a .jpg name, and the hotlink-protected pictures.
    const int webpRow = int(rows.indexOf(shop.url(QStringLiteral("/img/detail8.jpg")))) + 1;
    // /img/detail8.jpg holds WebP bytes. Its file must be a .webp when WebP is kept and a .jpg
    // when it is converted; the name in the address decides nothing.
    const QString webpName = QStringLiteral("%1.%2").arg(webpRow).arg(webpToJpg ? u"jpg" : u"webp");
    QVERIFY2(saved.exists(webpName), qPrintable(names.join(u' ')));
    QCOMPARE(QImage(saved.filePath(webpName)).size(), QSize(750, 800));
    // Only the kept file can be compared byte for byte, since the conversion encodes the picture
    // anew. The pixel size above has to hold in both cases.
    if (!webpToJpg)
        QCOMPARE(ReadAll(saved.filePath(webpName)), shop.bytes(QStringLiteral("/img/detail8.jpg")));
    // Covers both directions at once: with conversion no .webp may be left, and without it there
    // must be at least one.
    QCOMPARE(saved.entryList({QStringLiteral("*.webp")}).isEmpty(), webpToJpg);
    for (const QString& guarded : shop.guardedPaths()) {
        const int row = int(rows.indexOf(shop.url(guarded))) + 1;
        QCOMPARE(ReadAll(saved.filePath(QStringLiteral("%1.jpg").arg(row))), shop.bytes(guarded));
    }
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("图片下载完成！\n已保存 %1 张到 %2")
                                               .arg(saved.entryList(QDir::Files).size())
                                               .arg(QDir::toNativeSeparators(saved.path())));
}

void HarvestWindowTest::saveTellsEachKindOfProblem_data()
{
    QTest::addColumn<bool>("byRealType");
    QTest::addColumn<QStringList>("files");
    // The GIF behind a .jpg address keeps the name its address gives, unless the real type is asked for.
    QTest::newRow("named by address") << false << QStringList{"1.png", "4.jpg"};
    QTest::newRow("named by real type") << true << QStringList{"1.png", "4.gif"};
}

// Six rows meet four ends: 1 and 4 are saved, 3 and 6 are not found, 2 holds a page and 5 holds
// nothing. The message must count 2 saved, 2 failed and 2 that are no picture, in either naming.
void HarvestWindowTest::saveTellsEachKindOfProblem()
{
    QFETCH(bool, byRealType);
    QFETCH(QStringList, files);
    HarvestSettings settings;
    settings.saveByRealType = byRealType;
    SaveHarvestSettings(settings);
    TestServer server;
    server.serveBytes("/page.jpg", "<html>not found</html>", "text/html");
    // PNG bytes announced as JPEG. The file is named .png in both rows of data, so the announced
    // type has no say in the name.
    server.serveBytes("/real.png", pictures::Png(8, 8).toStdString(), "image/jpeg");
    server.serveBytes("/empty.jpg", std::string());
    server.http().Get("/guarded.jpg", [&server](const httplib::Request& request, httplib::Response& response) {
        // Answers with the picture only when the Referer is the shop page. A request without it
        // would turn this row into a 403 and change both the files and the message.
        if (request.get_header_value("Referer") != server.url(QStringLiteral("/shop.htm")).toStdString()) {
            response.status = 403;
            return;
        }
        response.set_content(pictures::Gif(4, 4).toStdString(), "image/gif");
    });
    Fixture f;
    FakeBrowser::Document page = FakeBrowser::Document::Of(
        {{QString(), server.url(QStringLiteral("/real.png"))}, {QString(), server.url(QStringLiteral("/page.jpg"))},
         {QString(), server.url(QStringLiteral("/gone.jpg"))}, {QString(), server.url(QStringLiteral("/guarded.jpg"))},
         {QString(), server.url(QStringLiteral("/empty.jpg"))}, {QString(), server.url(QStringLiteral("/gone2.gif"))}});
    // Has to be set by hand because Document::Of takes nothing but the elements; the guarded
    // picture needs this address as Referer.
    page.address = server.url(QStringLiteral("/shop.htm"));
    f.browsingPane()->document = page;
    f.harvest(QStringLiteral("-1"));
    QCOMPARE(f.list()->rowCount(), 6);
    QTemporaryDir target;
    f.dialogs.shown.clear();
    const QDir saved = f.save(target);
    QCOMPARE(saved.entryList(QDir::Files, QDir::Name), files);
    // An empty answer counts among the addresses that are no picture, not among the failed
    // downloads, since it arrived without an error.
    QCOMPARE(f.dialogs.shown.front().text,
             QStringLiteral("图片下载完成！\n有 2 张图片未能保存（2 张 404）。\n有 2 个地址不是图片，已跳过。\n已保存 2 张到 ")
                 + QDir::toNativeSeparators(saved.path()));
    // The folder made by the save is opened exactly once, and it is the new folder, not the one
    // the user chose.
    QCOMPARE(f.shell.opened, QList<QUrl>{QUrl::fromLocalFile(saved.path())});
}

void HarvestWindowTest::saveNamesFilesByAddress_data()
{
    QTest::addColumn<bool>("byRealType");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");
    // Rows 1-2 are PNGs, 3-4 JPEGs whose addresses name no jpg, 5 a page, 6 a GIF, 7 gone, 8 a JPEG.
    QTest::newRow("no settings file: the address names the file, rows 3-4 skipped")
        << false << QStringList{"1.jpg", "2.jpg", "6.gif", "8.jpg"}
        << QStringLiteral("图片下载完成！\n有 1 张图片未能保存（1 张 404）。\n有 2 张图片的地址中没有 jpg、gif 或 png，按规则未保存（开启「按实际格式保存全部图片」可全部保存）。\n有 1 个地址不是图片，已跳过。");
    QTest::newRow("by real type: every picture, named by its bytes")
        << true << QStringList{"1.png", "2.png", "3.jpg", "4.jpg", "6.gif", "8.jpg"}
        << QStringLiteral("图片下载完成！\n有 1 张图片未能保存（1 张 404）。\n有 1 个地址不是图片，已跳过。");
}

void HarvestWindowTest::saveNamesFilesByAddress()
{
    QFETCH(bool, byRealType);
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    // For the other row nothing is written at all, so it tests the state without a settings file
    // and not just a setting that is off.
    if (byRealType) {
        HarvestSettings settings;
        settings.saveByRealType = true;
        SaveHarvestSettings(settings);
    }
    TestServer server;
    const QByteArray png = pictures::Png(8, 8);
    const QByteArray jpeg = pictures::Jpeg(8, 8);
    const QByteArray gif = pictures::Gif(8, 8);
    server.serveBytes("/a.png", png.toStdString(), "image/png");
    server.serveBytes("/b.jpg", png.toStdString(), "image/jpeg");
    server.serveBytes("/c.jpeg", jpeg.toStdString(), "image/jpeg");
    server.serveBytes("/d.JPG", jpeg.toStdString(), "image/jpeg");
    server.serveBytes("/e.jpg", "<html>not found</html>", "text/html");
    server.serveBytes("/f.gif", gif.toStdString(), "image/gif");
    server.serveBytes("/h.jpg", jpeg.toStdString(), "image/jpeg");
    // By address, the whole address is searched, query included: "/a.png?v=.jpg" gives 1.jpg
    // although it names png as well. "/c.jpeg" holds no jpg, and "/d.JPG" has it in capitals,
    // which does not count, so rows 3 and 4 are skipped and reported.
    const QStringList paths{"/a.png?v=.jpg", "/b.jpg", "/c.jpeg", "/d.JPG", "/e.jpg", "/f.gif", "/gone.jpg", "/h.jpg"};
    QList<ImageElement> elements;
    for (const QString& path : paths)
        elements.append({QString(), server.url(path)});
    Fixture f;
    f.browsingPane()->document = FakeBrowser::Document::Of(elements);
    f.harvest(QStringLiteral("-1"));
    QCOMPARE(f.list()->rowCount(), 8);
    QTemporaryDir target;
    f.dialogs.shown.clear();
    const QDir saved = f.save(target);
    QCOMPARE(saved.entryList(QDir::Files, QDir::Name), files);
    // By address 8 rows less 1 failed, 2 without a usable name and 1 that is a page leave 4 files.
    // By real type the 2 unnamed ones are saved too, which makes 6.
    QCOMPARE(f.dialogs.shown.front().text, message + QStringLiteral("\n已保存 %1 张到 ").arg(files.size())
                                               + QDir::toNativeSeparators(saved.path()));
    // A file holds its row's bytes whatever its name says.
    QCOMPARE(ReadAll(saved.filePath(files[0])), png);
    // Row 2 is a PNG behind a .jpg address. Even when it is saved as 2.jpg its bytes must stay as
    // they came; only the name follows the address.
    QCOMPARE(ReadAll(saved.filePath(files[1])), png);
    QCOMPARE(ReadAll(saved.filePath(files.last())), jpeg);
}

// A WebP picture saved under the name its address gives is converted too, and ends as a .jpg.
void HarvestWindowTest::saveByAddressConvertsWebps()
{
    HarvestSettings settings;
    settings.webpToJpg = true;
    SaveHarvestSettings(settings);
    TestServer server;
    const QByteArray jpeg = pictures::Jpeg(8, 8);
    server.serveBytes("/w.jpg", pictures::Webp(30, 20).toStdString(), "image/webp");
    // The address names png and the bytes are WebP. After the conversion neither may show in the
    // name: the second file has to be 2.jpg.
    server.serveBytes("/v.png", pictures::Webp(40, 10).toStdString(), "image/webp");
    server.serveBytes("/j.jpg", jpeg.toStdString(), "image/jpeg");
    Fixture f;
    f.browsingPane()->document = FakeBrowser::Document::Of({{QString(), server.url(QStringLiteral("/w.jpg"))},
                                                   {QString(), server.url(QStringLiteral("/v.png"))},
                                                   {QString(), server.url(QStringLiteral("/j.jpg"))}});
    f.harvest(QStringLiteral("-1"));
    QTemporaryDir target;
    f.dialogs.shown.clear();
    const QDir saved = f.save(target);
    QCOMPARE(saved.entryList(QDir::Files, QDir::Name), (QStringList{"1.jpg", "2.jpg", "3.jpg"}));
    for (const auto& [name, size] : {std::pair{"1.jpg", QSize(30, 20)}, std::pair{"2.jpg", QSize(40, 10)}}) {
        const QByteArray bytes = ReadAll(saved.filePath(QString::fromLatin1(name)));
        QCOMPARE(PictureExtensionOfBytes(bytes), std::optional<QString>(QStringLiteral(".jpg")));
        // The conversion keeps the pixel size. The two pictures differ in size, so mixed-up rows
        // would be noticed too.
        QCOMPARE(QImage::fromData(bytes).size(), size);
    }
    // A picture that is a JPEG already must pass through untouched; encoding it again would change
    // its bytes.
    QCOMPARE(ReadAll(saved.filePath(QStringLiteral("3.jpg"))), jpeg);
    QCOMPARE(f.dialogs.shown.front().text,
             QStringLiteral("图片下载完成！\n已保存 3 张到 ") + QDir::toNativeSeparators(saved.path()));
}

// ---- The item command ----

namespace {

// A Taobao item page as the marketplace wrote it in GBK: thumbnails with data-src beside a WebP
// src, colour pictures as backgrounds. %1 is the picture host.
const char* const kTaobaoItem = R"(<!DOCTYPE html><html><head><meta charset="gbk">
<title>2017夏季新款纯棉短袖T恤女-淘宝网</title></head><body>
<ul id="J_UlThumb" class="tb-thumb tb-clearfix">
<li><img data-src="//%1/imgextra/i4/TB2a_!!1.jpg_50x50.jpg" src="//%1/imgextra/i4/TB2a_!!1.jpg_50x50.jpg_.webp"></li>
<li><img data-src="//%1/imgextra/i1/TB2b_!!1.jpg_50x50.jpg" src="//%1/imgextra/i1/TB2b_!!1.jpg_50x50.jpg_.webp"></li>
</ul><script>KISSY.config({});</script>
<dl class="J_Prop tb-prop tb-clear  J_Prop_Color ">
<dd><ul><li title="白色"><a style="background:url(//%1/imgextra/i3/TB2w_!!1.jpg_30x30.jpg) center no-repeat;"><span>白色</span></a></li>
<li title="军绿色"><a><span>军绿色</span></a></li></ul></dd></dl></body></html>)";

// A Tmall item page in UTF-8: a blank before the strip's closing class quote, PNG colour
// originals shown as JPEG renditions.
const char* const kTmallItem = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>北欧风陶瓷马克杯-tmall.com天猫</title></head><body>
<ul id="J_UlThumb" class="tb-thumb tm-clear "><li><a><img src="//%1/imgextra/i1/O1CN01mugA_!!2-item_pic.jpg_60x60q90.jpg"></a></li></ul>
<dl class="tb-prop tm-sale-prop tm-clear tm-img-prop "><dd><ul>
<li><a style="background:url(//%1/imgextra/i2/O1CN01cupBlack_!!2-item_pic.png_40x40q90.jpg) center no-repeat;"><span>黑色</span></a></li>
</ul></dd></dl></body></html>)";

// Gives the bytes a server would send for the page. The encoder writes no byte-order mark of its
// own, so the row that wants one puts U+FEFF at the front of its text.
QByteArray Encoded(const QString& text, const char* encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace

void HarvestWindowTest::itemCommandKeepsPagePolicy_data()
{
    QTest::addColumn<QString>("meta");
    QTest::addColumn<QByteArray>("header");  // Referrer-Policy
    QTest::addColumn<QString>("referer");    // what each picture request carries; {item}: the page

    QTest::newRow("no policy: the page") << QString() << QByteArray() << "{item}";
    // The header lists two policies and the last one counts. A reader that took the first would
    // send the page address and fail this row.
    QTest::newRow("the answer's no-referrer header") << QString() << QByteArray("unsafe-url, no-referrer") << "(none)";
    QTest::newRow("a meta no-referrer") << R"(<meta name="referrer" content="no-referrer">)" << QByteArray() << "(none)";
    QTest::newRow("a looser meta changes nothing") << R"(<meta name="referrer" content="unsafe-url">)" << QByteArray()
                                                   << "{item}";
}

// The item page's own policy binds the requests for its pictures: the gallery's and the save's.
void HarvestWindowTest::itemCommandKeepsPagePolicy()
{
    QFETCH(QString, meta);
    QFETCH(QByteArray, header);
    QFETCH(QString, referer);
    // The colour picture stands as a background, which the reading of the page's structure finds.
    HarvestSettings realStructure;
    realStructure.tolerantItemPages = true;
    SaveHarvestSettings(realStructure);
    TestServer server;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString item = server.url(QStringLiteral("/item.htm?id=553"));
    // The host goes into the page's text first, and the meta element is then put in front of it,
    // so the row's markup is never searched for a %1.
    const std::string markup = (meta + QString::fromUtf8(kTmallItem).arg(host)).toUtf8().toStdString();
    server.http().Get("/item.htm", [&](const httplib::Request&, httplib::Response& response) {
        // Rows without a policy must send no header at all, so that they test its absence and not
        // an empty value.
        if (!header.isEmpty())
            response.set_header("Referrer-Policy", header.toStdString());
        response.set_content(markup, "text/html; charset=utf-8");
    });
    std::mutex mutex;
    std::set<std::string> referers;
    // The path is a pattern that takes every picture of the page, so one set gathers the Referers
    // of the strip's picture and the colour picture alike.
    server.http().Get(R"(/imgextra/.*)", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            referers.insert(request.has_header("Referer") ? request.get_header_value("Referer") : "(none)");
        }
        response.set_content(pictures::Jpeg(800, 800).toStdString(), "image/jpeg");
    });

    // Tmall's strip with a blank before its class's closing quote is read by the real structure.
    HarvestSettings settings;
    settings.tolerantItemPages = true;
    SaveHarvestSettings(settings);
    Fixture f;
    f.find<QLineEdit>("addressEdit")->setText(item);
    f.click("itemPicturesButton");
    // One picture from the strip and one from the colour's background. Fewer would mean that the
    // policy is tested on part of the requests only.
    QCOMPARE(f.column(1).size(), 2);
    QTemporaryDir target;
    QCOMPARE(f.save(target).entryList(QDir::Files).size(), 2);
    std::lock_guard lock(mutex);
    // The set must hold this one entry, so every picture request agreed on it. The item address is
    // put in here because the server's port is not known yet when the data rows are made.
    QCOMPARE(referers, std::set<std::string>{QString(referer).replace(QStringLiteral("{item}"), item).toStdString()});
}

void HarvestWindowTest::itemCommand_data()
{
    QTest::addColumn<QString>("markup");      // %1: the picture host
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");    // paths

    // The order is that of the list: first the strip, then the colours. The thumbnails' endings
    // are gone, as "TB2a_!!1.jpg_50x50.jpg" becomes "TB2a_!!1.jpg", and the second colour adds no
    // row because it has no background picture.
    const QStringList taobao{"/imgextra/i4/TB2a_!!1.jpg", "/imgextra/i1/TB2b_!!1.jpg", "/imgextra/i3/TB2w_!!1.jpg"};
    // The colour picture is shown as "cupBlack_!!2-item_pic.png_40x40q90.jpg", whose original is
    // the .png. Cutting at the last .jpg, or expecting .jpg throughout, would give an address that
    // does not exist.
    const QStringList tmall{"/imgextra/i1/O1CN01mugA_!!2-item_pic.jpg", "/imgextra/i2/O1CN01cupBlack_!!2-item_pic.png"};
    QTest::newRow("taobao in GBK, declared in the answer")
        << QString::fromUtf8(kTaobaoItem) << QByteArray("GBK") << QByteArray("text/html; charset=GBK")
        << QStringLiteral("2017夏季新款纯棉短袖T恤女-淘宝网") << taobao;
    QTest::newRow("taobao in GBK, declared in the page only")
        << QString::fromUtf8(kTaobaoItem) << QByteArray("GBK") << QByteArray("text/html")
        << QStringLiteral("2017夏季新款纯棉短袖T恤女-淘宝网") << taobao;
    QTest::newRow("tmall in UTF-8")
        << QString::fromUtf8(kTmallItem) << QByteArray("UTF-8") << QByteArray("text/html; charset=utf-8")
        << QStringLiteral("北欧风陶瓷马克杯-tmall.com天猫") << tmall;
    QTest::newRow("tmall in UTF-8 with a byte-order mark, nothing declared")
        << QStringLiteral("\uFEFF") + QString::fromUtf8(kTmallItem) << QByteArray("UTF-8") << QByteArray("text/html")
        << QStringLiteral("北欧风陶瓷马克杯-tmall.com天猫") << tmall;
}

void HarvestWindowTest::itemCommand()
{
    QFETCH(QString, markup);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    TestServer server;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString item = server.url(QStringLiteral("/item.htm?id=553"));
    server.serveBytes("/item.htm", Encoded(markup.arg(host), encoding.constData()).toStdString(),
                      contentType.toStdString());
    // The item's pictures are served only with the item page as Referer.
    std::mutex mutex;
    QStringList referers;
    server.http().Get(R"(/imgextra/.*)", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            referers.append(QString::fromStdString(request.get_header_value("Referer")));
        }
        // A request with any other Referer fails with 403, and the failure would show as -1B in
        // the gallery and as a missing file after the save.
        if (request.get_header_value("Referer") != item.toStdString()) {
            response.status = 403;
            return;
        }
        response.set_content(pictures::Jpeg(800, 800).toStdString(), "image/jpeg");
    });

    HarvestSettings realStructure;
    realStructure.tolerantItemPages = true;
    SaveHarvestSettings(realStructure);
    Fixture f;
    f.find<QLineEdit>("addressEdit")->setText(item);
    f.click("itemPicturesButton");

    // The title holds Chinese text, so it comes out right only if the page was decoded with the
    // right charset.
    QCOMPARE(f.find<QLabel>("hintLine")->text(), title);
    QStringList addresses, captions;
    for (int i = 0; i < rows.size(); ++i) {
        addresses.append(QStringLiteral("http://") + host + rows[i]);
        captions.append(QStringLiteral("第 %1 张").arg(i + 1));
    }
    QCOMPARE(f.column(1), addresses);
    QCOMPARE(f.column(0), captions);
    // Item pictures carry this mark in the column where harvested pictures show their weight.
    QCOMPARE(f.column(2), QStringList(rows.size(), QStringLiteral("主图")));
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("恭喜采集到宝贝的主图及颜色主图！"));
    QCOMPARE(f.window->listSourcePage(), item);

    // The gallery and the save send the item page as Referer.
    const QString gallery = DecodeAnsi(ReadAll(f.path(QStringLiteral("Preview.html"))));
    QVERIFY2(!gallery.contains(QStringLiteral("[ -1B ]")), qPrintable(gallery));
    QTemporaryDir target;
    const QDir saved = f.save(target);
    QCOMPARE(saved.entryList(QDir::Files).size(), rows.size());
    std::lock_guard lock(mutex);
    QVERIFY(!referers.isEmpty());
    // Every request noted by the handler must name the item page, the rejected ones included,
    // since the Referer is noted before the check.
    QCOMPARE(referers.count(item), referers.size());
}

void HarvestWindowTest::itemCommandOnMarketplacePages_data()
{
    QTest::addColumn<QString>("file");  // below the source folder
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QStringList>("rows");
    // The original addresses as the marketplace writes them. The test replaces their hosts by its
    // own server's, in the page and in this list by the same rule, so a list stays readable and
    // fits any port.
    const QStringList taobao{
        "http://gd4.alicdn.com/imgextra/i4/134583372/TB2aXbQj1J8puFjy1XbXXagqVXa_!!134583372.jpg",
        "http://gd1.alicdn.com/imgextra/i1/134583372/TB2kLmNjVXXXXcXXpXXXXXXXXXX_!!134583372.jpg",
        "http://gd3.alicdn.com/imgextra/i3/134583372/TB2pQ1kjVXXXXXXXpXXXXXXXXXX_!!134583372.jpg",
        "http://gd3.alicdn.com/imgextra/i3/134583372/TB2Ws8Qj1J8puFjy1XbXXagqVXa_!!134583372.jpg",
        "http://gd2.alicdn.com/imgextra/i2/134583372/TB2bLZAj1J8puFjy1XbXXagqVXa_!!134583372.jpg"};
    const QStringList tmall{"http://img.alicdn.com/imgextra/i1/2451234567/O1CN01mugA01_!!2451234567-0-item_pic.jpg",
                            "http://img.alicdn.com/imgextra/i2/2451234567/O1CN01mugB02_!!2451234567.jpg",
                            "http://img.alicdn.com/imgextra/i3/2451234567/O1CN01mugC03_!!2451234567.png",
                            "http://img.alicdn.com/imgextra/i2/2451234567/O1CN01cupBlack_!!2-item_pic.png",
                            "http://img.alicdn.com/imgextra/i3/2451234567/O1CN01cupWhite_!!2-item_pic.png",
                            "http://img.alicdn.com/imgextra/i4/2451234567/O1CN01cupRed01_!!2451234567.jpg"};
    QTest::newRow("taobao in GBK, told by the answer")
        << "tests/fixtures/item_pages/taobao_item.gbk.html" << QByteArray("text/html; charset=GBK") << taobao;
    QTest::newRow("taobao in GBK, told by the page") << "tests/fixtures/item_pages/taobao_item.gbk.html"
                                                    << QByteArray("text/html") << taobao;
    QTest::newRow("taobao in UTF-8") << "tests/scrape/fixtures/taobao_2017_lazy_thumbs.html"
                                     << QByteArray("text/html; charset=utf-8") << taobao;
    QTest::newRow("tmall in GBK, told by the page") << "tests/fixtures/item_pages/tmall_item.gbk.html"
                                                   << QByteArray("text/html") << tmall;
    QTest::newRow("tmall in UTF-8, told by nothing but its bytes")
        << "tests/scrape/fixtures/tmall_2018_png_colours.html" << QByteArray("text/html") << tmall;
}

void HarvestWindowTest::itemCommandOnMarketplacePages()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contentType);
    QFETCH(QStringList, rows);
    // The pages are found from the source folder given at build time, so the test does not depend
    // on the folder it is started in.
    QFile source(QStringLiteral(DUDEDA_SOURCE_DIR "/") + file);
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
    // The marketplace's picture hosts are this server: the page's bytes are rewritten as bytes,
    // whatever their encoding (host names are ASCII, which GBK leaves as it is).
    TestServer server;
    const QString here = QStringLiteral("//127.0.0.1:%1").arg(server.port());
    const QRegularExpression hosts(QStringLiteral("//[a-z0-9]+\\.alicdn\\.com"));
    // Latin-1 maps each byte to one character and back, so the GBK bytes of the page come out
    // unchanged while the ASCII host names are replaced. Decoding as GBK here would hide mistakes
    // in the window's own decoding.
    const QByteArray page = QString::fromLatin1(source.readAll()).replace(hosts, here).toLatin1();
    server.serveBytes("/item.htm", page.toStdString(), contentType.toStdString());
    server.http().Get(R"(/imgextra/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(pictures::Jpeg(800, 800).toStdString(), "image/jpeg");
    });

    HarvestSettings realStructure;
    realStructure.tolerantItemPages = true;
    SaveHarvestSettings(realStructure);
    Fixture f;
    f.find<QLineEdit>("addressEdit")->setText(server.url(QStringLiteral("/item.htm?id=553271234567")));
    f.click("itemPicturesButton");
    QStringList expected;
    for (QString row : rows)
        expected.append(row.replace(hosts, here));
    QCOMPARE(f.column(1), expected);
    QCOMPARE(f.column(2), QStringList(rows.size(), QStringLiteral("主图")));
    // The first address tells which marketplace the row is about: Taobao's pictures lie on gd
    // hosts, Tmall's on img. The title must end with the matching name, which again needs the
    // right charset.
    QVERIFY(f.find<QLabel>("hintLine")->text().endsWith(rows.front().contains(u"gd") ? u"淘宝网" : u"天猫"));
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("恭喜采集到宝贝的主图及颜色主图！"));
    const QString gallery = DecodeAnsi(ReadAll(f.path(QStringLiteral("Preview.html"))));
    // Neither the bare mark of an item picture nor that of a failed one may stand where the
    // gallery shows a weight. Counts are never negative, so a sum of 0 means that both are
    // missing.
    QCOMPARE(gallery.count(QStringLiteral("[ 主图 ]")) + gallery.count(QStringLiteral("[ -1B ]")), 0);
}

void HarvestWindowTest::itemCommandOnOffer_data()
{
    QTest::addColumn<bool>("rendered");
    QTest::addColumn<bool>("realStructure");
    QTest::addColumn<int>("found");
    QTest::newRow("the server's page: the script data") << false << true << 7;
    QTest::newRow("the rendered page: the same rows") << true << true << 7;
    QTest::newRow("the fixed markers know no 1688 offer") << false << false << 0;
}

// A 1688 offer read by its real structure: its main pictures, then its option pictures, at full
// size, with the offer as Referer.
void HarvestWindowTest::itemCommandOnOffer()
{
    QFETCH(bool, rendered);
    QFETCH(bool, realStructure);
    QFETCH(int, found);
    ItemSite site;
    site.serveOfferRendered(rendered);
    HarvestSettings settings;
    settings.tolerantItemPages = realStructure;
    SaveHarvestSettings(settings);
    Fixture f;
    f.find<QLineEdit>("addressEdit")->setText(site.offer1688());
    f.click("itemPicturesButton");

    QStringList rows;
    if (found > 0) {
        // %1 is the short name and %2 the type, both filled in one step: "C" gives
        // "O1CN01kettleC_!!2212345678-0-cib.png".
        const QString picture = site.url(QStringLiteral("/cbu01.alicdn.com/img/ibank/O1CN01kettle%1_!!2212345678-0-cib.%2"));
        // Four main pictures and three option pictures make the 7 of the data rows. C and Wht are
        // PNGs, so a reader that assumes .jpg for all would fail.
        for (const char* name : {"A", "B", "C", "D", "Blk", "Wht", "Mint"}) {
            const QString type = QByteArray(name) == "C" || QByteArray(name) == "Wht" ? QStringLiteral("png") : QStringLiteral("jpg");
            rows.append(picture.arg(QString::fromLatin1(name), type));
        }
    }
    QCOMPARE(f.column(1), rows);
    // The title is shown even when no picture was found, so this check stands before the early
    // return.
    QCOMPARE(f.find<QLabel>("hintLine")->text(), QStringLiteral("【厂家直销】304不锈钢电热水壶家用大容量 - 阿里巴巴"));
    if (found == 0) {
        QVERIFY(f.dialogs.shown.front().text != QStringLiteral("恭喜采集到宝贝的主图及颜色主图！"));
        // With an empty list there is nothing to save and no picture request to look at.
        return;
    }
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("恭喜采集到宝贝的主图及颜色主图！"));
    QTemporaryDir target;
    QCOMPARE(f.save(target).entryList(QDir::Files).size(), found);
    for (const ItemSite::Request& request : site.requests()) {
        // Looks only at paths that begin with the picture host's name; the request for the offer
        // page itself is not bound to this Referer.
        if (request.path.find("/cbu01.alicdn.com/") == 0)
            QCOMPARE(QString::fromStdString(request.referer), site.offer1688());
    }
}

namespace {

// A Taobao item page in GBK whose title names both marketplaces and whose markup holds both
// strips, Tmall's first: Taobao's holds four pictures before the bare <script>, one of them after
// a <script> with attributes and one after the strip's </ul>. %1 is the picture host.
const char* const kBothStrips = R"(<!DOCTYPE html><html><head><meta charset="gbk">
<title>纯棉短袖T恤女-淘宝网 天猫同款</title></head><body>
<ul id="J_UlThumb" class="tb-thumb tm-clear"><li><img src="//%1/imgextra/i9/tmallStrip_!!1.jpg"></li></ul>
<ul id="J_UlThumb" class="tb-thumb tb-clearfix">
<li><img src="//%1/imgextra/i1/taobaoOne_!!1.jpg"></li>
<li><img src="//%1/imgextra/i2/taobaoTwo_!!1.jpg"></li>
<script type="text/javascript">var thumbs = 4;</script>
<li><img src="//%1/imgextra/i3/taobaoThree_!!1.jpg"></li>
</ul><div><img src="//%1/imgextra/i4/taobaoFour_!!1.jpg"></div>
<script>KISSY.config({});</script>
<dl class="J_Prop tb-prop tb-clear  J_Prop_Color ">
<dd><a style="background:url(//%1/imgextra/i5/colourWhite_!!1.jpg_30x30.jpg) center no-repeat;"><span>白色</span></a></dd>
</dl></body></html>)";

} // namespace

void HarvestWindowTest::itemCommandBothWays_data()
{
    QTest::addColumn<bool>("realStructure");
    QTest::addColumn<QStringList>("rows");  // paths
    QTest::newRow("no settings file: the Taobao strip to the bare <script>, then the colour")
        << false
        << QStringList{"/imgextra/i1/taobaoOne_!!1.jpg", "/imgextra/i2/taobaoTwo_!!1.jpg",
                       "/imgextra/i3/taobaoThree_!!1.jpg", "/imgextra/i4/taobaoFour_!!1.jpg",
                       "/imgextra/i5/colourWhite_!!1.jpg"};
    // The real structure takes the first strip and stops at its </ul>, which gives 1 picture and
    // the colour. The fixed markers pass over that strip and read on to the bare <script>, which
    // gives 4 pictures and the colour.
    QTest::newRow("real structure: the first strip, then the colour")
        << true << QStringList{"/imgextra/i9/tmallStrip_!!1.jpg", "/imgextra/i5/colourWhite_!!1.jpg"};
}

void HarvestWindowTest::itemCommandBothWays()
{
    QFETCH(bool, realStructure);
    QFETCH(QStringList, rows);
    if (realStructure) {
        HarvestSettings settings;
        settings.tolerantItemPages = true;
        SaveHarvestSettings(settings);
    }
    TestServer server;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // The answer names no charset, so the GBK can be learned only from the meta element in the
    // page.
    server.serveBytes("/item.htm", Encoded(QString::fromUtf8(kBothStrips).arg(host), "GBK").toStdString(), "text/html");
    server.http().Get(R"(/imgextra/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(pictures::Jpeg(100, 100).toStdString(), "image/jpeg");
    });
    Fixture f;
    f.find<QLineEdit>("addressEdit")->setText(server.url(QStringLiteral("/item.htm?id=553")));
    f.click("itemPicturesButton");

    // The charset is read from the page either way.
    QCOMPARE(f.find<QLabel>("hintLine")->text(), QStringLiteral("纯棉短袖T恤女-淘宝网 天猫同款"));
    QStringList addresses;
    for (const QString& path : rows)
        addresses.append(QStringLiteral("http://") + host + path);
    QCOMPARE(f.column(1), addresses);
    QCOMPARE(f.column(2), QStringList(rows.size(), QStringLiteral("主图")));
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("恭喜采集到宝贝的主图及颜色主图！"));
}

namespace {

// The item of kTaobaoItem as today's item pages show it once their script has run: classes with a
// module prefix and a hash, renditions for thumbnails, and a size group without pictures.
const char kRenderedTaobaoItem[] = R"(<html><head><title>2017夏季新款纯棉短袖T恤女-淘宝网</title></head><body>
<div class="PicGallery--thumbnails--2dGePMv">
<div class="PicGallery--thumbnail--1yVuOcX"><img class="PicGallery--thumbnailPic--1spSzep" src="//%1/imgextra/i4/TB2a_!!1.jpg_110x10000Q75.jpg_.webp"></div>
<div class="PicGallery--thumbnail--1yVuOcX"><img class="PicGallery--thumbnailPic--1spSzep" src="//%1/imgextra/i1/TB2b_!!1.jpg_q50.jpg_.webp"></div>
</div>
<div class="SkuContent--skuItem--3Nb1tMw"><div class="SkuContent--valueItem--1Z7bPZn" title="白色">
<img class="SkuContent--valueItemImg--GwBs3cd" src="//%1/imgextra/i3/TB2w_!!1.jpg_60x60q90.jpg"><span>白色</span></div></div>
<div class="SkuContent--skuItem--3Nb1tMw"><div class="SkuContent--valueItem--1Z7bPZn"><span>XL</span></div></div>
</body></html>)";

} // namespace

void HarvestWindowTest::itemCommandReadsTheLoggedInPage_data()
{
    // The address of the page in the browsing pane. The address typed is /item.htm?id=553 in every
    // row, so this column decides whether the pane shows the same item.
    QTest::addColumn<QString>("shownPath");
    QTest::addColumn<bool>("realStructure");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("rendered");  // the pane holds today's page as its script built it
    QTest::addColumn<bool>("busy");      // the pane gives no answer
    // The two addresses differ in spm and agree in id, and that must be enough to count as the
    // same item.
    QTest::newRow("the same item") << QStringLiteral("/item.htm?spm=a1&id=553") << true << true << false << false;
    QTest::newRow("the same item, built by its script") << QStringLiteral("/item.htm?id=553") << true << true << true << false;
    // Another id means another item. The pane's page must not be used for it, and the user gets
    // the message about the login page.
    QTest::newRow("another item") << QStringLiteral("/item.htm?id=554") << true << false << false << false;
    QTest::newRow("no settings file: the pane is left alone") << QStringLiteral("/item.htm?spm=a1&id=553") << false
                                                              << false << false << false;
    QTest::newRow("no settings file: a rendered pane is left alone too")
        << QStringLiteral("/item.htm?id=553") << false << false << true << false;
    QTest::newRow("the same item, its page busy: told so, nothing listed")
        << QStringLiteral("/item.htm?id=553") << true << false << false << true;
}

void HarvestWindowTest::itemCommandReadsTheLoggedInPage()
{
    QFETCH(QString, shownPath);
    QFETCH(bool, realStructure);
    QFETCH(bool, read);
    QFETCH(bool, rendered);
    QFETCH(bool, busy);
    if (realStructure) {
        HarvestSettings settings;
        settings.tolerantItemPages = true;
        SaveHarvestSettings(settings);
    }
    TestServer server;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // A fetch without the user's login gets a login page.
    server.serveBytes("/item.htm",
                      QStringLiteral("<html><head><title>淘宝网 - 淘！我喜欢</title></head><body>请登录</body></html>")
                          .toUtf8().toStdString(),
                      "text/html; charset=utf-8");
    server.http().Get(R"(/imgextra/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(pictures::Jpeg(100, 100).toStdString(), "image/jpeg");
    });
    Fixture f;
    FakeBrowser::Document shown;
    shown.address = server.url(shownPath);
    // Both markups hold the same three pictures, once as the server wrote them and once as the
    // page's script builds them. That is why the rows that read the pane can share one expected
    // list.
    shown.markup = QString::fromUtf8(rendered ? kRenderedTaobaoItem : kTaobaoItem).arg(host);
    f.browsingPane()->document = shown;
    // Kept before the command runs, to show afterwards that it took the pane's page as it stood
    // and did not move the user to another address.
    const QStringList navigations = f.browsingPane()->navigations;
    // Without the setting the pane is neither asked nor moved: any question would fail.
    f.browsingPane()->busy = !realStructure || busy;
    f.find<QLineEdit>("addressEdit")->setText(server.url(QStringLiteral("/item.htm?id=553")));
    f.click("itemPicturesButton");
    f.browsingPane()->busy = false;
    QCOMPARE(f.browsingPane()->navigations, navigations);

    if (busy) {
        // A pane that does not answer must lead to one message and an empty list, not to the
        // pictures or the title of the login page.
        QCOMPARE(f.list()->rowCount(), 0);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("页面没有响应，请稍后再试。"));
    } else if (read) {
        // The fetch brought only a login page, so these rows can come from nowhere but the pane.
        // Thumbnail endings such as "_110x10000Q75.jpg_.webp" are gone.
        QCOMPARE(f.column(1), (QStringList{QStringLiteral("http://%1/imgextra/i4/TB2a_!!1.jpg").arg(host),
                                           QStringLiteral("http://%1/imgextra/i1/TB2b_!!1.jpg").arg(host),
                                           QStringLiteral("http://%1/imgextra/i3/TB2w_!!1.jpg").arg(host)}));
        // The note behind the title tells the user that the pictures were read from the open page
        // and not from the one fetched.
        QCOMPARE(f.find<QLabel>("hintLine")->text(),
                 QStringLiteral("2017夏季新款纯棉短袖T恤女-淘宝网（已读取浏览窗口中打开的宝贝页面）"));
        QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("恭喜采集到宝贝的主图及颜色主图！"));
    } else {
        QCOMPARE(f.list()->rowCount(), 0);
        QCOMPARE(f.find<QLabel>("hintLine")->text(), QStringLiteral("淘宝网 - 淘！我喜欢"));
        // The login page is told as one; without the setting, the way to have the pane read.
        const QString text = f.dialogs.shown.front().text;
        QVERIFY2(text.startsWith(QStringLiteral("打开的是登录或验证页面，没有采集到主图及颜色图。\n"
                                                "请先在浏览窗口中登录并打开该宝贝")),
                 qPrintable(text));
        // The advice to turn the setting on appears exactly when it is off; for someone who has it
        // on already it would lead nowhere.
        QCOMPARE(text.contains(QStringLiteral("在采集设置中勾选“宝贝页面按实际结构读取”")), !realStructure);
    }
    // Holds in every row, also when the pictures came from the pane: the page text the window
    // keeps is that of the fetch.
    QCOMPARE(f.window->itemPageText().contains(QStringLiteral("请登录")), true);
}

void HarvestWindowTest::itemHintLineIsOnePlainLine()
{
    TestServer server;
    // The title has line breaks, indentation and an element inside it, and neither the answer nor
    // the page names the charset, so the text must be recognised from its bytes.
    server.serveBytes("/item.htm",
                      Encoded(QStringLiteral("<title>\r\n<b>女装</b>\r\n  连衣裙-淘宝网\r\n</title>"), "GB18030").toStdString(),
                      "text/html");
    Fixture f;
    f.find<QLineEdit>("addressEdit")->setText(server.url(QStringLiteral("/item.htm")));
    f.click("itemPicturesButton");
    auto* hint = f.find<QLabel>("hintLine");
    // One line, its markup shown as text.
    QVERIFY(!hint->text().contains(u'\n') && !hint->text().contains(u'\r'));
    // simplified makes single blanks of any blanks left, so the check binds the words and the tags
    // but not the exact spacing between them.
    QCOMPARE(hint->text().simplified(), QStringLiteral("<b>女装</b> 连衣裙-淘宝网"));
    // A label left to judge for itself would take the <b> for rich text and hide it. Plain text
    // shows a page's title as it was written.
    QCOMPARE(hint->textFormat(), Qt::PlainText);
}

// Starts the widget application that the window needs and runs the test slots. The moc file
// follows because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(HarvestWindowTest)
#include "test_harvest_window.moc"
