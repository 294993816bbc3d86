// The real WebEngine browser: what only it can show, and the harvest from end to end in the
// real window, against pages served on 127.0.0.1.

#include "main_window.h"
#include "fakes.h"
#include "real_window_services.h"
#include "test_server.h"
#include "webengine_browser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// The picture at namedPath, if any, carries a name attribute.
std::string PicturePage(const std::vector<std::pair<std::string, int>>& pictures, int height,
                        const std::string& namedPath = {})
{
    std::string page = "<!DOCTYPE html><html><head><title>t</title></head><body>";
    // Pictures stand in the page in the order given, which the harvest test relies on when it
    // checks the rows. Only the path is written here; the bytes behind it have to be served
    // separately. Width and height are fixed at 50, so the layout does not depend on the one-pixel
    // files.
    for (const auto& [path, size] : pictures)
        page += std::string("<img ") + (path == namedPath ? "name=\"logo\" " : "") + "src=\"" + path
                + "\" width=\"50\" height=\"50\">";
    // The empty block gives the page its length. With 5000 in a view 600 high there are at least
    // 4400 pixels to scroll, so positions such as 700 and 900 can be reached exactly.
    page += "<div style=\"height:" + std::to_string(height) + "px\"></div></body></html>";
    return page;
}

// A valid GIF of one pixel, padded after its trailer to the size asked for.
std::string GifOfSize(int size)
{
    // The length is passed explicitly because the bytes contain zeros: built from the bare
    // literal, the string would end after 7 bytes. 19 and 16 are the byte counts of the two
    // literal lines, 35 together.
    std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                    19 + 16);
    // The padding changes only the byte count, which the harvest goes by, and not the picture. A
    // size below 35 would cut into the GIF itself; the smallest used here is 100.
    gif.resize(size_t(size), '\0');
    return gif;
}

// Waits for the next loadFinished, so it has to be called straight after Navigate, before events
// are processed: a signal emitted earlier is not seen. The result says that loading ended within
// the time, not that it succeeded, since the signal's own argument is not looked at.
bool WaitForLoad(QWebEngineView* view, int timeoutMs = 30000)
{
    QSignalSpy loaded(view->page(), &QWebEnginePage::loadFinished);
    return loaded.wait(timeoutMs);
}

} // namespace

// Each test builds its own server and its own browser or window. What they share is the process:
// the two window tests change the current folder and the standard paths for whatever runs after
// them.
class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void browserScrollsARealPage();
    void backBringsThePageBackWhereItWas();
    void browserReadsPicturesAndKinds();
    void newWindowLinkOpensInSamePane();
    void harvestInTheRealWindow();
    void helpPageAndBackInTheRealWindow();
};

void EndToEndTest::browserScrollsARealPage()
{
    TestServer server;
    server.serveBytes("/long.html", PicturePage({}, 5000), "text/html");
    QWidget host;
    host.resize(800, 600);
    WebEngineBrowser browser(&host, {});
    browser.widget()->resize(800, 600);
    host.show();
    // Before the first navigation there is no document, and the kind has to say so rather than
    // report an empty HTML page.
    QCOMPARE(browser.documentKind(), Browser::DocumentKind::None);

    browser.Navigate(server.url(QStringLiteral("/long.html")));
    QVERIFY(WaitForLoad(static_cast<WebEngineBrowser&>(browser).view()));
    QCOMPARE(browser.documentKind(), Browser::DocumentKind::Html);

    // The script's answer comes back asynchronously, so a local event loop runs until the callback
    // has stored it. The callback holds y and loop by reference, so the lambda must not return
    // before it has run.
    const auto scrollY = [&browser] {
        QVariant y;
        QEventLoop loop;
        static_cast<WebEngineBrowser&>(browser).view()->page()->runJavaScript(
            QStringLiteral("window.scrollY"), [&](const QVariant& v) { y = v; loop.quit(); });
        loop.exec();
        return y.toInt();
    };
    browser.scrollBy(0, 500);
    // Scrolling takes effect in the engine's own time, hence the retries. The next step shows that
    // scrollBy is relative: 500 - 200 = 300.
    QTRY_COMPARE(scrollY(), 500);
    browser.scrollBy(0, -200);
    QTRY_COMPARE(scrollY(), 300);
    browser.scrollBy(0, 100000);  // at the end it stops, without error
    const int bottom = scrollY();
    // The end depends on the layout, so it is measured and not calculated. Being beyond 300 proves
    // that the oversized step was cut to the end of the page and not ignored.
    QVERIFY(bottom > 300);
    browser.scrollBy(0, 500);
    QTRY_COMPARE(scrollY(), bottom);
}

void EndToEndTest::backBringsThePageBackWhereItWas()
{
    // A help page after a shop page: 后退 shows the shop page again, scrolled as it was; the
    // pane's menu offers 后退 and none of the engine's saves.
    TestServer server;
    // The 0 fills the size half of the pair, which the page does not use; the file's real size is
    // set where it is served.
    server.serveBytes("/shop.html", PicturePage({{"/p.gif", 0}}, 5000), "text/html");
    server.serveBytes("/p.gif", GifOfSize(100), "image/gif");
    QWidget host;
    host.resize(800, 600);
    WebEngineBrowser browser(&host, {});
    QWebEngineView* view = browser.view();
    view->resize(800, 600);
    host.show();
    const auto scrollY = [view] {
        QVariant y;
        QEventLoop loop;
        view->page()->runJavaScript(QStringLiteral("window.scrollY"), [&](const QVariant& v) { y = v; loop.quit(); });
        loop.exec();
        return y.toInt();
    };
    browser.Navigate(server.url(QStringLiteral("/shop.html")));
    QVERIFY(WaitForLoad(view));
    browser.scrollBy(0, 700);
    // The position must be reached before the page is left, as this is what going back has to
    // restore.
    QTRY_COMPARE(scrollY(), 700);
    browser.Navigate(QStringLiteral("qrc:/pages/tutorial.html"));
    QVERIFY(WaitForLoad(view));
    QCOMPARE(view->page()->action(QWebEnginePage::Back)->text(), QStringLiteral("后退"));

    browser.goBack();
    // The address is checked first, because a scroll position read too early could still belong to
    // the help page.
    QTRY_COMPARE(browser.currentAddress(), server.url(QStringLiteral("/shop.html")));
    QTRY_COMPARE(scrollY(), 700);

    // The menu on the picture: no save of the engine's.
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    QMenu* menu = nullptr;
    // The menu appears some time after the click, so every try clicks again, lets events run for
    // 200 ms and then looks for it.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        QTest::mouseClick(input, Qt::RightButton, {}, QPoint(25, 25 - 0));
        QTest::qWait(200);
        // A popup menu is a window of its own, so it is sought among the top-level widgets. The
        // object name is what justifies the cast, and the visibility check passes over a menu
        // already closed.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"browsingPaneMenu" && widget->isVisible())
                menu = static_cast<QMenu*>(widget);
        }
        return menu != nullptr;
    }()), 10000);
    // Actions are compared as objects, not by their text, so a save entry would be found under any
    // label or translation.
    for (const QWebEnginePage::WebAction saving : {QWebEnginePage::SavePage, QWebEnginePage::DownloadImageToDisk,
                                                   QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::DownloadMediaToDisk})
        QVERIFY(!menu->actions().contains(view->page()->action(saving)));
    QVERIFY(menu->actions().contains(view->page()->action(QWebEnginePage::Back)));
    menu->close();
}

void EndToEndTest::browserReadsPicturesAndKinds()
{
    TestServer server;
    // Four elements cover the cases: a named one with an absolute path, one with a relative path,
    // one without an address, and one added by script. The script adds its element after the
    // alert, so a blocking dialog would also keep the count at three.
    server.serveBytes("/pics.html",
                      "<html><body><img name=\"first\" src=\"/a.gif\"><img src=\"b.gif\"><img>"
                      "<script>alert('a page dialog'); document.body.appendChild(document.createElement('img')).src='/late.gif';</script>"
                      "</body></html>",
                      "text/html");
    server.serveBytes("/doc.xml", "<?xml version=\"1.0\"?><root><item/></root>", "application/xml");
    QWidget host;
    WebEngineBrowser browser(&host, {});
    browser.setSilent(true);  // the page's alert must not stop anything
    host.show();

    browser.Navigate(server.url(QStringLiteral("/pics.html")));
    QVERIFY(WaitForLoad(browser.view()));
    QCOMPARE(browser.imageCount(), 4);
    const QList<ImageElement> images = browser.images();
    QCOMPARE(images.size(), 4);
    QCOMPARE(images[0], (ImageElement{QStringLiteral("first"), server.url(QStringLiteral("/a.gif"))}));
    // The address is reported resolved against the page: b.gif becomes /b.gif on the server.
    QCOMPARE(images[1], (ImageElement{QString(), server.url(QStringLiteral("/b.gif"))}));
    // An element without src still counts and keeps its place, with an empty address and not the
    // page's own.
    QCOMPARE(images[2], (ImageElement{QString(), QString()}));
    QCOMPARE(images[3].src, server.url(QStringLiteral("/late.gif")));

    browser.Navigate(server.url(QStringLiteral("/doc.xml")));
    QVERIFY(WaitForLoad(browser.view()));
    // The engine displays XML as well, but only an HTML page may be reported as Html.
    QCOMPARE(browser.documentKind(), Browser::DocumentKind::Other);
}

void EndToEndTest::newWindowLinkOpensInSamePane()
{
    TestServer server;
    server.serveBytes("/from.html", "<html><body><a id=\"l\" href=\"/to.html\" target=\"_blank\">go</a></body></html>", "text/html");
    server.serveBytes("/to.html", "<html><body>arrived<img src=\"/x.gif\"></body></html>", "text/html");
    QWidget host;
    host.resize(400, 300);
    WebEngineBrowser browser(&host, {});
    browser.widget()->resize(400, 300);
    host.show();
    browser.Navigate(server.url(QStringLiteral("/from.html")));
    QVERIFY(WaitForLoad(browser.view()));
    browser.view()->page()->runJavaScript(QStringLiteral("document.getElementById('l').click()"));
    // The address is read from the same browser's view that held the first page; had the link
    // opened elsewhere, this view would stay on from.html.
    QTRY_COMPARE_WITH_TIMEOUT(browser.view()->url(), QUrl(server.url(QStringLiteral("/to.html"))), 20000);
}

void EndToEndTest::helpPageAndBackInTheRealWindow()
{
    // The shop page, then 视频教程: ② there says it is the program's own page, and Alt+← in the pane
    // brings the shop page back where it was, one page back and no further.
    TestServer server;
    server.serveBytes("/shop.html", PicturePage({}, 5000), "text/html");
    // This and the current folder must be set before the window is built, so that it finds the
    // test's places from the start.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    // Declared before the window, so it is destroyed after it and the services outlast their user.
    RealWindowServices real;
    MainWindow window(real.services);
    window.show();
    window.activateWindow();
    // The key press further down depends on keyboard focus, which needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* pane = static_cast<WebEngineBrowser*>(window.browsingPane());
    QWebEngineView* view = pane->view();
    const auto scrollY = [view] {
        QVariant y;
        QEventLoop loop;
        view->page()->runJavaScript(QStringLiteral("window.scrollY"), [&](const QVariant& v) { y = v; loop.quit(); });
        loop.exec();
        return y.toInt();
    };
    // The home page must have arrived first. It also becomes the history entry behind the shop
    // page, which the last check needs.
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), QUrl(QStringLiteral("qrc:/pages/home.html")), 30000);
    const QUrl shop(server.url(QStringLiteral("/shop.html")));
    window.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(shop.toString());
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openAddressButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), shop, 30000);
    // The address changes before loading ends; scrolling a page not yet laid out to its full
    // height could stop short of 900.
    QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), 30000);
    pane->scrollBy(0, 900);
    QTRY_COMPARE(scrollY(), 900);

    window.findChild<QAction*>(QStringLiteral("actTutorial"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), QUrl(QStringLiteral("qrc:/pages/tutorial.html")), 30000);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("harvestButton")), Qt::LeftButton);
    // The message is recorded in the dialogs object, so the test can read it right after the
    // click.
    QCOMPARE(real.dialogs.shown.size(), 1);
    QCOMPARE(real.dialogs.shown.front().text, QStringLiteral("当前页面是程序的说明页面，没有可采集的图片。"));

    // The engine takes its input through a child widget that the view names as focus proxy; keys
    // sent to the view itself might not reach it.
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), shop, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 900, 15000);
    // If one key press were handled twice, the second step would lead to the home page. The pause
    // gives such a step time to show before the address is checked again.
    QTest::qWait(500);
    QCOMPARE(view->url(), shop);  // one step back, not two
}

void EndToEndTest::harvestInTheRealWindow()
{
    TestServer server;
    // The message below names 50 KB, or 51200 bytes, as the limit: 60000 and 80000 pass, 2000 and
    // 30000 do not. Large and small alternate, so the list also shows that skipped pictures leave
    // no gaps and the order is kept.
    const std::vector<std::pair<std::string, int>> pictures = {
        {"/small.gif", 2000}, {"/large1.gif", 60000}, {"/medium.gif", 30000}, {"/large2.gif", 80000}};
    for (const auto& [path, size] : pictures)
        server.serveBytes(path, GifOfSize(size), "image/gif", "max-age=3600");
    // A picture element with a name is listed by its own address: "logo" before it would make an
    // address that nothing can fetch.
    server.serveBytes("/shop.html", PicturePage(pictures, 2000, "/large2.gif"), "text/html");

    // The window's run folder and remembered choices go to the tests' own folders, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    RealWindowServices real;
    MainWindow window(real.services);
    window.show();
    auto* browsingPane = static_cast<WebEngineBrowser*>(window.browsingPane());
    auto* galleryPane = static_cast<WebEngineBrowser*>(window.galleryPane());

    // The built-in home page opens first, then the shop page typed into the address box.
    QTRY_COMPARE_WITH_TIMEOUT(browsingPane->view()->url(), QUrl(QStringLiteral("qrc:/pages/home.html")), 30000);
    window.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(server.url(QStringLiteral("/shop.html")));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openAddressButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(browsingPane->view()->url(), QUrl(server.url(QStringLiteral("/shop.html"))), 30000);
    // The harvest works on the elements in the page, so all four must be there before the button
    // is pressed.
    QTRY_COMPARE_WITH_TIMEOUT(browsingPane->imageCount(), 4, 30000);

    // Set up before the click, because the gallery may finish loading while the harvest is still
    // being waited for.
    QSignalSpy galleryLoaded(galleryPane->view()->page(), &QWebEnginePage::loadFinished);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("harvestButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.commandRunning(), 30000);

    auto* pictureList = window.findChild<QTableWidget*>(QStringLiteral("pictureList"));
    QCOMPARE(pictureList->rowCount(), 2);
    QCOMPARE(pictureList->item(0, 0)->text(), QStringLiteral("第 01 张"));
    QCOMPARE(pictureList->item(0, 1)->text(), server.url(QStringLiteral("/large1.gif")));
    // Sizes are rounded to the nearest KB: 60000 / 1024 is 58.6 and gives 59K, while 80000 / 1024
    // is 78.1 and gives 78K.
    QCOMPARE(pictureList->item(0, 2)->text(), QStringLiteral("59K"));
    QCOMPARE(pictureList->item(1, 1)->text(), server.url(QStringLiteral("/large2.gif")));
    QCOMPARE(pictureList->item(1, 2)->text(), QStringLiteral("78K"));
    QCOMPARE(real.dialogs.shown.size(), 1);
    QCOMPARE(real.dialogs.shown.front().text, QStringLiteral("成功解析大于 50 KB, 的图片为 2 张！"));

    // The gallery stands in the preview pane, its pictures loaded from the server.
    QCOMPARE(window.findChild<QTabWidget*>(QStringLiteral("paneTabs"))->currentIndex(), 1);
    // wait() notices only a signal that arrives from now on; the second half accepts one that the
    // spy has already recorded.
    QVERIFY(galleryLoaded.wait(30000) || !galleryLoaded.isEmpty());
    QCOMPARE(galleryPane->view()->url(), QUrl::fromLocalFile(window.workingFolder() + QStringLiteral("/Preview.html")));
    // A picture that failed to load is also complete, so only a natural width above 0 proves that
    // its bytes arrived and were decoded. The script runs in a world apart from the page's own
    // scripts.
    const auto loadedPictures = [galleryPane] {
        QVariant count;
        QEventLoop loop;
        galleryPane->view()->page()->runJavaScript(
            QStringLiteral("Array.prototype.filter.call(document.images, function (i) { return i.complete && i.naturalWidth > 0; }).length"),
            QWebEngineScript::ApplicationWorld, [&](const QVariant& v) { count = v; loop.quit(); });
        loop.exec();
        return count.toInt();
    };
    QTRY_COMPARE_WITH_TIMEOUT(loadedPictures(), 2, 30000);

    // The gallery declares no character set: the pane reads it in the ANSI code page.
    QVariant text;
    QEventLoop loop;
    galleryPane->view()->page()->runJavaScript(QStringLiteral("document.body.innerText"), QWebEngineScript::ApplicationWorld,
                                       [&](const QVariant& v) { text = v; loop.quit(); });
    loop.exec();
    // With the wrong character set the Chinese characters around the number would be garbled and
    // the text not found. On failure the whole page text is printed.
    QVERIFY2(text.toString().contains(QStringLiteral("第 1 张 [ 59K ]")), qPrintable(text.toString()));
}

// Supplies main() with a QApplication, which the widgets need, and runs the tests one after
// another in a single process.
QTEST_MAIN(EndToEndTest)
#include "test_e2e.moc"
