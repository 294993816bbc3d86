// The window says what happened: why the item command found nothing, which harvest settings are
// in force and what they did, and where pictures may be missing.

#include "main_window.h"
#include "ansi_codepage.h"
#include "fake_browser.h"
#include "fakes.h"
#include "harvest_settings.h"
#include "pictures.h"
#include "settings_dialog.h"
#include "test_server.h"
#include "window_fixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Construction clears the stored harvest settings, so a test that needs some of its own must save
// them after making the Fixture; saved earlier they would be wiped. The tests below then expect
// the next command to go by what was saved, although the window is already up.
struct Fixture : WindowFixture {
    Fixture() : WindowFixture(/*freshSettings=*/true) {}

    // Ends the run through find's qFatal when no such table exists, so callers use the result
    // without a null check.
    QTableWidget* list() const { return find<QTableWidget>("pictureList"); }
    void setRows(const QStringList& addresses) const
    {
        // The row count has to be set first, since QTableWidget ignores an item set at a row it
        // does not have. It also cuts off rows left from a longer list.
        QTableWidget* pictureList = list();
        pictureList->setRowCount(int(addresses.size()));
        for (int row = 0; row < addresses.size(); ++row) {
            // The number is padded to two digits: row 0 becomes 第 01 张, row 11 becomes 第 12 张. The
            // table owns the items.
            pictureList->setItem(row, 0, new QTableWidgetItem(QStringLiteral("第 %1 张").arg(row + 1, 2, 10, QChar(u'0'))));
            pictureList->setItem(row, 1, new QTableWidgetItem(addresses[row]));
        }
    }
    void harvest(const QStringList& addresses, int waitingLazy) const
    {
        QList<ImageElement> images;
        for (const QString& address : addresses)
            images.append({QString(), address});
        // The document is replaced whole, so waitingLazy has to be set after this line; set
        // before, it would go with the old document.
        browsingPane()->document = FakeBrowser::Document::Of(images);
        browsingPane()->document->waitingLazy = waitingLazy;
        // With 0 KB as the lower limit, no picture is left out for its size, and the closing
        // message names that limit.
        find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
        click("harvestButton");
    }
    // Opens 采集设置, presses the button of that name, then OK.
    void chooseInSettings(const char* button) const
    {
        // The action is taken by its place: the settings dialog must stay the first entry of the
        // menu. The trigger returns with the dialog open, which is why the dialog can then be
        // looked up as a child of the window.
        find<QMenu>("settingsMenu")->actions().front()->trigger();
        auto* dialog = window->findChild<HarvestSettingsDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The dialog may go only after OK has returned, so the event loop runs until the window no
        // longer has it. A later lookup then cannot hit the old dialog.
        QTRY_VERIFY(!window->findChild<HarvestSettingsDialog*>());
    }
};

// A Taobao item page whose two main pictures and one colour picture are on the picture host
// ("//127.0.0.1:port").
QString TaobaoItemPage(const QString& pictureHost)
{
    // The picture addresses carry no scheme, and each ends in a size suffix such as _60x60q90.jpg.
    // The item command has to supply http: and cut the suffix off to reach the full picture.
    QString page = QStringLiteral("<html><head><title>连衣裙-淘宝网</title></head><body>\r\n"
                                  "<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">");
    for (int i = 1; i <= 2; ++i)
        page += QStringLiteral("<li><img src=\"%1/item/thumb%2_abcdefghij.jpg_60x60q90.jpg\" /></li>").arg(pictureHost).arg(i);
    page += QStringLiteral("</ul><script>var thumbs;</script>\r\n");
    // One colour with a background picture; with the two thumbnails above, the page yields three
    // rows, the number the tests count on.
    page += QStringLiteral("<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \"><dd><a href=\"#\" "
                           "style=\"background:url(%1/item/colour_red_0123456.jpg_30x30.jpg) center no-repeat;\">"
                           "<span>红色</span></a></dd></dl></body></html>\r\n")
                .arg(pictureHost);
    return page;
}

} // namespace

// Qt Test runs the private slots in order, initTestCase first, and runs a slot once for each row
// of the _data slot that bears its name. All of them share this one object and its settings
// folder, so settings saved by one test are still there for the next unless its fixture clears
// them.
class WindowMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void itemCommandTellsWhy_data();
    void itemCommandTellsWhy();
    void itemPicturesThatCouldNotBeFetched();
    void itemRowsHintAtTheRealStructure_data();
    void itemRowsHintAtTheRealStructure();

    void saveOfJpegRowsSaysWhy();

    void settingsMarkFollowsTheSettings();
    void waitingLazyPicturesTold_data();
    void waitingLazyPicturesTold();

private:
    // Lives as long as the test object, so the settings file outlasts each window, and a second
    // window can start from what was saved before it.
    QTemporaryDir settingsFolder_;
};

void WindowMessagesTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
    // The path applies only to QSettings objects made afterwards, so it has to be set before the
    // first window exists. From then on the user's own settings are neither read nor cleared.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

// ---- Why the item command found nothing ----

void WindowMessagesTest::itemCommandTellsWhy_data()
{
    QTest::addColumn<QString>("path");    // on the test server; empty: a port where nothing listens
    QTest::addColumn<QString>("markup");  // served at /item.htm
    QTest::addColumn<QString>("start");   // of the closing message
    QTest::addColumn<QString>("then");    // what the message goes on with

    const QString none = QStringLiteral("没有采集到主图及颜色图。");
    // Only the fixed beginning is given, because the text after the bracket is the transport's own
    // reason and may differ between systems.
    QTest::newRow("a refused port") << QString() << QString()
                                    << QStringLiteral("无法连接宝贝页面所在的服务器（") << QStringLiteral("请检查宝贝地址和网络连接。");
    QTest::newRow("a 404 from the server")
        << "/gone.htm" << QString() << QStringLiteral("服务器答复 404（找不到该页面），没有给出宝贝页面，") + none
        << QStringLiteral("请检查宝贝地址。");
    // The page does hold a picture, so the message must rest on the kind of page and not on a lack
    // of pictures.
    QTest::newRow("a page of neither marketplace")
        << "/item.htm" << "<html><head><title>我的小店</title></head><body><img src=\"/a.jpg\"></body></html>"
        << QStringLiteral("这不是淘宝或天猫的宝贝页面，") + none
        << QStringLiteral("宝贝地址形如 https://item.taobao.com/item.htm?id=123456789012 或 https://detail.tmall.com/item.htm?id=123456789012");
    // The title names the marketplace, yet the page must be told apart from an item page; the
    // password field is what marks it as a login form.
    QTest::newRow("a login page")
        << "/item.htm"
        << "<html><head><title>淘宝网 - 淘！我喜欢</title></head><body><form><input name=\"u\">"
           "<input type=\"password\" name=\"p\"></form></body></html>"
        << QStringLiteral("打开的是登录或验证页面，") + none
        << QStringLiteral("请先在浏览窗口中登录并打开该宝贝，并在采集设置中勾选“宝贝页面按实际结构读取”，再点击采集主图。");
}

void WindowMessagesTest::itemCommandTellsWhy()
{
    QFETCH(QString, path);
    QFETCH(QString, markup);
    QFETCH(QString, start);
    QFETCH(QString, then);
    TestServer server;
    server.serveBytes("/item.htm", markup.toUtf8().toStdString(), "text/html; charset=utf-8");
    // RefusingPort gives the case without any answer. The other rows go to the running server,
    // where only /item.htm is served, so /gone.htm gets its 404.
    const QString address =
        path.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/item.htm?id=1").arg(RefusingPort()) : server.url(path);

    Fixture f;
    // A row from before the command gives it something to empty and to bring back by undo; with an
    // empty list the last two checks would prove nothing.
    f.setRows({QStringLiteral("http://127.0.0.1:1/earlier.jpg")});
    f.find<QLineEdit>("addressEdit")->setText(address);
    f.click("itemPicturesButton");

    QCOMPARE(f.dialogs.shown.size(), 1);
    // One message of exactly two lines is expected: the reason, then the advice. The reason is
    // compared by its beginning and the advice in full.
    const QStringList lines = f.dialogs.shown.front().text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(start), qPrintable(lines[0]));
    QCOMPARE(lines[1], then);
    if (path.isEmpty()) {
        // The transport's reason stands between the brackets.
        const QString reason = lines[0].section(u'（', 1).section(u'）', 0, 0);
        QVERIFY2(!reason.isEmpty() && reason != u"未知原因", qPrintable(lines[0]));
    }
    // The command ended normally: the list is emptied, and that can be undone.
    QCOMPARE(f.list()->rowCount(), 0);
    QVERIFY(f.find<QAction>("actUndo")->isEnabled());
}

// Before, the item command congratulated on a list of which not one picture came, and the gallery
// showed "[ -1B ]" under each.
void WindowMessagesTest::itemPicturesThatCouldNotBeFetched()
{
    TestServer server;
    // The page comes from the running server but its pictures point to a port that refuses, so
    // reading the page works and each of the three downloads fails.
    const QString host = QStringLiteral("//127.0.0.1:%1").arg(RefusingPort());
    server.serveBytes("/item.htm", TaobaoItemPage(host).toUtf8().toStdString(), "text/html; charset=utf-8");
    Fixture f;
    f.find<QLineEdit>("addressEdit")->setText(server.url(QStringLiteral("/item.htm")));
    f.click("itemPicturesButton");

    // Failed downloads do not take rows away: the addresses stay listed, and the message gives the
    // same count for the listed and for the failed pictures.
    QCOMPARE(f.list()->rowCount(), 3);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text.split(u'\n'),
             (QStringList{QStringLiteral("列出了宝贝的 3 张主图及颜色图，但一张也没有下载到。"),
                          QStringLiteral("有 3 张图片下载失败（3 张无法连接）。")}));
    QFile preview(f.window->workingFolder() + QStringLiteral("/Preview.html"));
    QVERIFY(preview.open(QIODevice::ReadOnly));
    // The gallery file is written in the ANSI code page, so its bytes are decoded before Chinese
    // text is searched for.
    const QString gallery = DecodeAnsi(preview.readAll());
    QVERIFY2(gallery.contains(QStringLiteral("第 3 张 [ 下载失败 ]")), qPrintable(gallery));
    QVERIFY(!gallery.contains(QStringLiteral("-1")));
}

void WindowMessagesTest::itemRowsHintAtTheRealStructure_data()
{
    QTest::addColumn<bool>("realStructure");
    QTest::addColumn<int>("side");  // of the served pictures, in pixels
    QTest::addColumn<bool>("hint");
    // The hint needs both conditions: fixed markers in use and small pictures. Each of the other
    // two rows changes one of them and expects the hint to go.
    QTest::newRow("small pictures read by fixed markers") << false << 60 << true;
    QTest::newRow("large pictures read by fixed markers") << false << 400 << false;
    QTest::newRow("small pictures read by the real structure") << true << 60 << false;
}

void WindowMessagesTest::itemRowsHintAtTheRealStructure()
{
    QFETCH(bool, realStructure);
    QFETCH(int, side);
    QFETCH(bool, hint);
    TestServer server;
    const QString host = QStringLiteral("//127.0.0.1:%1").arg(server.port());
    server.serveBytes("/item.htm", TaobaoItemPage(host).toUtf8().toStdString(), "text/html; charset=utf-8");
    const std::string picture = pictures::Jpeg(side, side).toStdString();
    // The pattern takes any name under /item/ that ends in .jpg, with or without a size suffix, so
    // the command gets a picture whichever form it asks for. The bytes are captured by copy
    // because the handler runs later, when requests come in.
    server.http().Get(R"(/item/(.+)\.jpg)", [picture](const httplib::Request&, httplib::Response& response) {
        response.set_content(picture, "image/jpeg");
    });
    Fixture f;  // with settings of its own
    HarvestSettings settings;
    settings.tolerantItemPages = realStructure;
    SaveHarvestSettings(settings);
    f.find<QLineEdit>("addressEdit")->setText(server.url(QStringLiteral("/item.htm")));
    f.click("itemPicturesButton");

    // The congratulation comes in all three cases; the hint is at most one further line, and the
    // comparison of the whole list also catches a line too many.
    QStringList lines{QStringLiteral("恭喜采集到宝贝的主图及颜色主图！")};
    if (hint)
        lines.append(QStringLiteral("这个页面按实际结构读取可得到更完整的结果（设置 › 采集设置… › 宝贝页面按实际结构读取）。"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text.split(u'\n'), lines);
    // A hint, not a change: the rows are those that the fixed markers found.
    QCOMPARE(f.list()->rowCount(), 3);
    // The page's thumb1_abcdefghij.jpg_60x60q90.jpg is listed without its suffix and with http: in
    // front of the // address.
    QCOMPARE(f.list()->item(0, 1)->text(), QStringLiteral("http:%1/item/thumb1_abcdefghij.jpg").arg(host));
}

// ---- What a save did ----

// Before, rows whose addresses end in .jpeg or .JPG were counted as "不是图片", and the save left
// its empty KmImg folder behind.
void WindowMessagesTest::saveOfJpegRowsSaysWhy()
{
    TestServer server;
    // Both addresses serve real JPEG data, so nothing fails to download: the rows are passed over
    // for their addresses alone. ".jpeg" does not contain "jpg", and "JPG" does not count because
    // case matters.
    server.serveBytes("/a.jpeg", pictures::Jpeg(8, 8).toStdString(), "image/jpeg");
    server.serveBytes("/B.JPG", pictures::Jpeg(8, 8).toStdString(), "image/jpeg");
    QTemporaryDir target;
    Fixture f;
    f.dialogs.folder = target.path();
    f.setRows({server.url(QStringLiteral("/a.jpeg")), server.url(QStringLiteral("/B.JPG"))});
    f.click("saveButton");

    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text.split(u'\n'),
             (QStringList{QStringLiteral("图片下载完成！"),
                          QStringLiteral("有 2 张图片的地址中没有 jpg、gif 或 png，按规则未保存（开启「按实际格式保存全部图片」可全部保存）。"),
                          QStringLiteral("没有保存任何图片。")}));
    // The listing leaves out only . and .., so a leftover empty folder would show up here. As
    // nothing was saved, the shell must not have been asked to open anything either.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    QVERIFY(f.shell.opened.isEmpty());

    // A folder of the user's own beside it stays, empty or not.
    QVERIFY(QDir(target.path()).mkdir(QStringLiteral("mine")));
    f.dialogs.shown.clear();
    f.click("saveButton");
    // The same save again, now beside a folder that was there before: removing the empty folder
    // must touch only the one the save made itself.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("mine")});
}

// ---- The settings in force ----

void WindowMessagesTest::settingsMarkFollowsTheSettings()
{
    {
        // The inner block destroys this window before the next one starts, so the two never share
        // the settings file at the same time.
        Fixture f;
        auto* mark = f.find<QLabel>("stat1Settings");
        // isHidden tells the label's own state, whatever its parents show.
        QVERIFY(mark->isHidden());
        f.chooseInSettings("recommended");
        QVERIFY(!mark->isHidden());
        QCOMPARE(mark->text(), QStringLiteral("采集设置已启用"));
    }
    {
        // A window that starts with settings on shows the mark; 恢复默认 turns every one off.
        HarvestSettings wide;
        // A single setting away from its default is enough to bring up the mark.
        wide.minWidth = 700;
        SaveHarvestSettings(wide);
        // The plain WindowFixture keeps the stored settings, whereas Fixture would clear the ones
        // just saved. The dialog is therefore worked by hand here, which also leaves room for
        // checks between the button and OK.
        WindowFixture restarted;  // with the settings file as it stands
        auto* mark = restarted.find<QLabel>("stat1Settings");
        QVERIFY(!mark->isHidden());
        restarted.find<QMenu>("settingsMenu")->actions().front()->trigger();
        auto* dialog = restarted.window->findChild<HarvestSettingsDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("defaults")), Qt::LeftButton);
        // The button changes only what the dialog shows; the stored settings and the mark follow
        // after OK.
        QCOMPARE(dialog->settings(), HarvestSettings{});
        QCOMPARE(LoadHarvestSettings(), wide);  // nothing kept before OK
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!restarted.window->findChild<HarvestSettingsDialog*>());
        QCOMPARE(LoadHarvestSettings(), HarvestSettings{});
        QVERIFY(mark->isHidden());
    }
}

// ---- Pictures that may be missing ----

void WindowMessagesTest::waitingLazyPicturesTold_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("lazyAddresses");
    QTest::addColumn<QStringList>("lines");
    // Common to all rows: one picture is listed, whatever number is still waiting.
    const QString count = QStringLiteral("成功解析大于 0 KB, 的图片为 1 张！");
    QTest::newRow("pictures waiting") << 3 << false
                                      << QStringList{count, QStringLiteral("页面中还有 3 张延迟加载的图片未出现，"
                                                                           "可先自动滚屏或在采集设置中开启读取延迟加载图片。")};
    // With nothing waiting, the count must stand alone, with no line about 0 pictures.
    QTest::newRow("none waiting") << 0 << false << QStringList{count};
    // The setting reads their lazy-loading addresses: nothing is missing.
    QTest::newRow("the setting reads them") << 3 << true << QStringList{count, QStringLiteral("已启用：读取延迟加载图片")};
}

void WindowMessagesTest::waitingLazyPicturesTold()
{
    QFETCH(int, waiting);
    QFETCH(bool, lazyAddresses);
    QFETCH(QStringList, lines);
    HarvestSettings settings;
    settings.lazyAddresses = lazyAddresses;
    TestServer server;
    // These 3000 bytes are no real picture; it is enough that they arrive and exceed the limit of
    // 0 KB.
    server.serveBytes("/a.jpg", std::string(3000, 'a'));
    Fixture f;
    // Must follow the Fixture, whose constructor clears the settings.
    SaveHarvestSettings(settings);
    f.harvest({server.url(QStringLiteral("/a.jpg"))}, waiting);
    QCOMPARE(f.list()->rowCount(), 1);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text.split(u'\n'), lines);
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowMessagesTest)
#include "test_window_messages.moc"
