// A page whose own script never returns: the real browser gives up its questions instead of
// waiting, a scroll step gives up at once, and the real window tells the user instead of holding.

#include "main_window.h"
#include "browser.h"
#include "e2e_support.h"
#include "fakes.h"
#include "real_window_services.h"
#include "test_server.h"
#include "webengine_browser.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>

namespace {

// Once loaded, the page's script tells the server that it starts and then loops for ever. The
// loop starts in the same task as the request, so every question asked after the server saw the
// request waits behind it.
const std::string kBusyPage =
    "<!DOCTYPE html><html><head><title>busy</title></head><body><img src=\"/a.png\">"
    "<div style=\"height: 5000px\"></div><script>"
    "window.addEventListener('load', function () { setTimeout(function () {"
    "  var request = new XMLHttpRequest(); request.open('GET', '/started', false); request.send();"
    "  for (;;) {}"
    "}, 0); });"
    "</script></body></html>";

void ServeBusyPage(TestServer& server)
{
    server.serveBytes("/busy.html", kBusyPage, "text/html");
    server.serveBytes("/a.png", PngOfSize(4, 4), "image/png");
    server.serveBytes("/started", "", "text/plain");
}

} // namespace

class BusyPageTest : public QObject {
    Q_OBJECT

private slots:
    void scrollStepGivesUp();
    void readingGivesUp();
    void busyPageInTheRealWindow();
};

void BusyPageTest::scrollStepGivesUp()
{
    TestServer server;
    ServeBusyPage(server);
    QWebEngineProfile profile;  // a renderer of its own: the busy one is shared with no other test
    QWidget host;
    host.resize(800, 600);
    WebEngineBrowser::Options options;
    options.profile = &profile;
    // Far beyond the test's own time limit: only the short wait of a scroll step and of asking
    // the kind of document briefly lets these calls return.
    options.scriptTimeoutMs = 3'600'000;
    {
        WebEngineBrowser browser(&host, options);
        browser.widget()->resize(800, 600);
        host.show();
        browser.Navigate(server.url(QStringLiteral("/busy.html")));
        QTRY_COMPARE_WITH_TIMEOUT(server.hits("/started"), 1, 30000);

        QVERIFY_THROWS_EXCEPTION(PageNotResponding, browser.scrollBy(0, 500));
        QVERIFY_THROWS_EXCEPTION(PageNotResponding, browser.documentKindBriefly());
        QVERIFY_THROWS_EXCEPTION(PageNotResponding, browser.scrollBy(0, 500));
    }
}

void BusyPageTest::readingGivesUp()
{
    TestServer server;
    ServeBusyPage(server);
    QWebEngineProfile profile;
    QWidget host;
    WebEngineBrowser::Options options;
    options.profile = &profile;
    options.scriptTimeoutMs = 1000;
    {
        WebEngineBrowser browser(&host, options);
        host.show();
        browser.Navigate(server.url(QStringLiteral("/busy.html")));
        QTRY_COMPARE_WITH_TIMEOUT(server.hits("/started"), 1, 30000);

        // No answer is never read as "no pictures" or "no markup".
        QVERIFY_THROWS_EXCEPTION(PageNotResponding, browser.imageCount());
        QVERIFY_THROWS_EXCEPTION(PageNotResponding, browser.images());
        QVERIFY_THROWS_EXCEPTION(PageNotResponding, browser.images(ImageQuery{true, true}));
        QVERIFY_THROWS_EXCEPTION(PageNotResponding, browser.documentHtml());
        // The address is the browser's own knowledge: it needs no answer from the page.
        QCOMPARE(browser.currentAddress(), server.url(QStringLiteral("/busy.html")));
    }
}

void BusyPageTest::busyPageInTheRealWindow()
{
    TestServer server;
    ServeBusyPage(server);
    QWebEngineProfile profile;
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    RealWindowServices real(&profile);
    {
        MainWindow window(real.services);
        window.show();
        window.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(server.url(QStringLiteral("/busy.html")));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openAddressButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(server.hits("/started"), 1, 30000);

        // Automatic scrolling on the busy page: each step gives up quietly and the timer goes on.
        auto* scrollTimer = window.findChild<QTimer*>(QStringLiteral("scrollTimer"));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("autoScrollButton")), Qt::LeftButton);
        QVERIFY(scrollTimer->isActive());
        QVERIFY(real.dialogs.shown.isEmpty());

        // The harvest says that the page does not answer, in the informational box.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("harvestButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.commandRunning(), 30000);
        QCOMPARE(real.dialogs.shown.size(), 1);
        const MessageBoxRequest box = real.dialogs.shown.front();
        QCOMPARE(box.title, QStringLiteral("提示信息"));
        QCOMPARE(box.text, QStringLiteral("页面没有响应，请稍后再试。"));
        QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
        QCOMPARE(box.icon, MessageBoxRequest::Icon::None);
        QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("pictureList"))->rowCount(), 0);

        QVERIFY(scrollTimer->isActive());
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("stopScrollButton")), Qt::LeftButton);
        QVERIFY(!scrollTimer->isActive());
    }
}

QTEST_MAIN(BusyPageTest)
#include "test_busy_page.moc"
