// The page's own questions in the real browser: a silent pane leaves a page that asks before it
// is left, and still answers an ordinary confirmation with no.

#include "e2e_support.h"
#include "test_server.h"
#include "webengine_browser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {

// A page that asks before it is left, as forms and editors do; the question is asked only once
// the user has touched the page.
const std::string kAskingPage =
    "<!DOCTYPE html><html><head><title>asking</title></head><body style=\"margin: 0\">"
    "<div style=\"width: 400px; height: 300px\">a form</div><script>"
    "window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = 'unsaved'; });"
    "document.addEventListener('mousedown', function () { document.title = 'touched'; });"
    "</script></body></html>";

} // namespace

class LeavePageTest : public QObject {
    Q_OBJECT

private slots:
    void silentPaneLeavesAskingPage_data();
    void silentPaneLeavesAskingPage();
    void silentPaneSaysNoToConfirm();
};

void LeavePageTest::silentPaneLeavesAskingPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("engine's own words") << QString();
    QTest::newRow("engine's words translated") << QStringLiteral("zh_CN");
}

void LeavePageTest::silentPaneLeavesAskingPage()
{
    QFETCH(QString, language);
    // The engine words its question in the language of the installed translation.
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QLocale(language), QStringLiteral("qtwebengine"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QVERIFY(QCoreApplication::translate("QWebEnginePage", "Are you sure you want to leave this page? Changes that "
                                                              "you made may not be saved.")
                    .startsWith(QStringLiteral("Are")) == false);
    }
    TestServer server;
    server.serveBytes("/asking.html", kAskingPage, "text/html");
    server.serveBytes("/next.html", "<html><head><title>next</title></head><body>next</body></html>", "text/html");
    QWidget host;
    host.resize(400, 300);
    WebEngineBrowser browser(&host, {});
    browser.widget()->resize(400, 300);
    browser.setSilent(true);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    browser.Navigate(server.url(QStringLiteral("/asking.html")));
    QVERIFY(WaitForLoad(browser.view()));
    QTRY_VERIFY(browser.view()->focusProxy() != nullptr);
    // A click that comes before the page takes input is lost: click again until the page saw one.
    QElapsedTimer clicking;
    clicking.start();
    const auto touched = [&browser] { return browser.view()->title() == QStringLiteral("touched"); };
    while (!touched() && clicking.elapsed() < 20000) {
        QTest::mouseClick(browser.view()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
        if (QTest::qWaitFor(touched, 1000))
            break;
    }
    QCOMPARE(browser.view()->title(), QStringLiteral("touched"));

    browser.Navigate(server.url(QStringLiteral("/next.html")));
    QTRY_COMPARE_WITH_TIMEOUT(browser.view()->url(), QUrl(server.url(QStringLiteral("/next.html"))), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(browser.view()->title(), QStringLiteral("next"), 20000);
}

void LeavePageTest::silentPaneSaysNoToConfirm()
{
    TestServer server;
    server.serveBytes("/plain.html", "<html><body>plain</body></html>", "text/html");
    QWidget host;
    WebEngineBrowser browser(&host, {});
    host.show();
    browser.Navigate(server.url(QStringLiteral("/plain.html")));
    QVERIFY(WaitForLoad(browser.view()));

    // Not silent, the question reaches the user, who says yes.
    int boxes = 0;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, &answerer, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->button(QMessageBox::Ok)->click();
        }
    });
    answerer.start(50);
    QCOMPARE(RunScript(browser.view()->page(), QStringLiteral("confirm('Delete it?')")), QVariant(true));
    QCOMPARE(boxes, 1);

    // Silent, it is answered with no and no box comes.
    browser.setSilent(true);
    QCOMPARE(RunScript(browser.view()->page(), QStringLiteral("confirm('Delete it?')")), QVariant(false));
    QCOMPARE(boxes, 1);
}

QTEST_MAIN(LeavePageTest)
#include "test_leave_page.moc"
