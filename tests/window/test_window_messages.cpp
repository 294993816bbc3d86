// The window says what happened: why the item command found nothing, which harvest settings are
// in force and what they did, and where pictures may be missing.

#include "main_window.h"
#include "fake_browser.h"
#include "fakes.h"
#include "harvest_settings.h"
#include "settings_dialog.h"
#include "test_server.h"
#include "window_fixture.h"

#include <QAction>
#include <QDialogButtonBox>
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

struct Fixture : WindowFixture {
    Fixture() : WindowFixture(/*freshSettings=*/true) {}

    QTableWidget* list() const { return find<QTableWidget>("pictureList"); }
    void setRows(const QStringList& addresses) const
    {
        QTableWidget* pictureList = list();
        pictureList->setRowCount(int(addresses.size()));
        for (int row = 0; row < addresses.size(); ++row) {
            pictureList->setItem(row, 0, new QTableWidgetItem(QStringLiteral("第 %1 张").arg(row + 1, 2, 10, QChar(u'0'))));
            pictureList->setItem(row, 1, new QTableWidgetItem(addresses[row]));
        }
    }
    void harvest(const QStringList& addresses, int waitingLazy) const
    {
        QList<ImageElement> images;
        for (const QString& address : addresses)
            images.append({QString(), address});
        browsingPane()->document = FakeBrowser::Document::Of(images);
        browsingPane()->document->waitingLazy = waitingLazy;
        find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
        click("harvestButton");
    }
    // Opens 采集设置, presses the button of that name, then OK.
    void chooseInSettings(const char* button) const
    {
        find<QMenu>("settingsMenu")->actions().front()->trigger();
        auto* dialog = window->findChild<HarvestSettingsDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<HarvestSettingsDialog*>());
    }
};

} // namespace

class WindowMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void itemCommandTellsWhy_data();
    void itemCommandTellsWhy();

    void settingsMarkFollowsTheSettings();
    void waitingLazyPicturesTold_data();
    void waitingLazyPicturesTold();

private:
    QTemporaryDir settingsFolder_;
};

void WindowMessagesTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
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
    QTest::newRow("a refused port") << QString() << QString()
                                    << QStringLiteral("无法连接宝贝页面所在的服务器（") << QStringLiteral("请检查宝贝地址和网络连接。");
    QTest::newRow("a 404 from the server")
        << "/gone.htm" << QString() << QStringLiteral("服务器答复 404（找不到该页面），没有给出宝贝页面，") + none
        << QStringLiteral("请检查宝贝地址。");
    QTest::newRow("a page of neither marketplace")
        << "/item.htm" << "<html><head><title>我的小店</title></head><body><img src=\"/a.jpg\"></body></html>"
        << QStringLiteral("这不是淘宝或天猫的宝贝页面，") + none
        << QStringLiteral("宝贝地址形如 https://item.taobao.com/item.htm?id=123456789012 或 https://detail.tmall.com/item.htm?id=123456789012");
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
    const QString address =
        path.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/item.htm?id=1").arg(RefusingPort()) : server.url(path);

    Fixture f;
    f.setRows({QStringLiteral("http://127.0.0.1:1/earlier.jpg")});
    f.find<QLineEdit>("addressEdit")->setText(address);
    f.click("itemPicturesButton");

    QCOMPARE(f.dialogs.shown.size(), 1);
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

// ---- The settings in force ----

void WindowMessagesTest::settingsMarkFollowsTheSettings()
{
    {
        Fixture f;
        auto* mark = f.find<QLabel>("stat1Settings");
        QVERIFY(mark->isHidden());
        f.chooseInSettings("recommended");
        QVERIFY(!mark->isHidden());
        QCOMPARE(mark->text(), QStringLiteral("采集设置已启用"));
    }
    {
        // A window that starts with settings on shows the mark; 恢复默认 turns every one off.
        HarvestSettings wide;
        wide.minWidth = 700;
        SaveHarvestSettings(wide);
        WindowFixture restarted;  // with the settings file as it stands
        auto* mark = restarted.find<QLabel>("stat1Settings");
        QVERIFY(!mark->isHidden());
        restarted.find<QMenu>("settingsMenu")->actions().front()->trigger();
        auto* dialog = restarted.window->findChild<HarvestSettingsDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("defaults")), Qt::LeftButton);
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
    const QString count = QStringLiteral("成功解析大于 0 KB, 的图片为 1 张！");
    QTest::newRow("pictures waiting") << 3 << false
                                      << QStringList{count, QStringLiteral("页面中还有 3 张延迟加载的图片未出现，"
                                                                           "可先自动滚屏或在采集设置中开启读取延迟加载图片。")};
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
    server.serveBytes("/a.jpg", std::string(3000, 'a'));
    Fixture f;
    SaveHarvestSettings(settings);
    f.harvest({server.url(QStringLiteral("/a.jpg"))}, waiting);
    QCOMPARE(f.list()->rowCount(), 1);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text.split(u'\n'), lines);
}

QTEST_MAIN(WindowMessagesTest)
#include "test_window_messages.moc"
