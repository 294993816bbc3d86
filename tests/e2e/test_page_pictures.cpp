// Which addresses the real browser reads for a page's pictures under each query: lazy-loading
// attributes, srcset candidates, placeholders, data: addresses and CSS backgrounds, on a page
// served on 127.0.0.1.

#include "e2e_support.h"
#include "test_server.h"
#include "webengine_browser.h"

#include <QApplication>
#include <QMenu>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A picture as "name|path": the path is relative to the server ("/a.png"), or a whole address
// when it starts with a scheme.
using PictureList = QStringList;

// The page: every kind of picture element, and backgrounds before, between and after them so
// that their order shows. The base element makes relative addresses resolve under /sub/.
std::string PicturePage(int port)
{
    const std::string host = "127.0.0.1:" + std::to_string(port);
    return "<!DOCTYPE html><html><head><title>pictures</title><base href=\"/sub/\">"
           "<style>.banner { background-image: url(banner.png); height: 10px; }</style></head><body>"
           "<div style=\"background-image: url(/bg-first.png); height: 10px\"></div>"
           // An ordinary picture: its own address under every query.
           "<img name=\"plain\" src=\"/plain.png\">"
           // A loaded 1x1 placeholder with the real address in data-src.
           "<img src=\"/pixel.gif\" data-src=\"/lazy-src.png\">"
           // No address of its own: data-original, relative to the base.
           "<img data-original=\"lazy-original.png\">"
           // A data: placeholder with a protocol-relative lazy address.
           "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" data-ks-lazyload=\"//" + host + "/ks.png\">"
           // An empty address with data-lazy-src.
           "<img src=\"\" data-lazy-src=\"/lazy-lazy-src.png\">"
           // A blank address with data-lazyload.
           "<img src=\"  \" data-lazyload=\"/lazyload.png\">"
           // A real picture of its own: a lazy attribute beside it is not taken.
           "<img name=\"own\" src=\"/own.png\" data-src=\"/not-taken.png\">"
           // A srcset's largest candidate, not the small one the browser chose to show.
           "<img srcset=\"/set-small.png 100w, /set-large.png 800w\" sizes=\"40px\">"
           // A data: picture with no other address, and a lazy address of another scheme: left out.
           "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">"
           "<img data-src=\"javascript:alert(1)\">"
           "<div class=\"banner\"></div>"
           "<p style=\"background: url('/layer1.png'), linear-gradient(red, blue), url(&quot;/layer2.png&quot;)\">x</p>"
           "<p style=\"background-image: linear-gradient(red, blue)\">only a gradient</p>"
           "<p style=\"background-image: url(data:image/gif;base64,R0lGODlhAQABAAAAACw=)\">data background</p>"
           // Far below the view and loaded lazily by the browser: nothing shown yet, so the largest
           // candidate of its srcset.
           "<div style=\"height: 20000px\"></div>"
           "<img loading=\"lazy\" srcset=\"/far-1x.png 1x, /far-3x.png 3x, /far-2x.png 2x\" src=\"/far.png\">"
           "</body></html>";
}

const PictureList kDefault = {
    "plain|/plain.png",
    "|/pixel.gif",
    "|",
    "|data:image/gif;base64,R0lGODlhAQABAAAAACw=",
    "|/sub/",  // an empty src attribute reads as the base address
    "|/sub/",
    "own|/own.png",
    "|",  // a srcset alone leaves src empty
    "|data:image/gif;base64,R0lGODlhAQABAAAAACw=",
    "|",
    "|/far.png",
};
const PictureList kLazy = {
    "plain|/plain.png",
    "|/lazy-src.png",
    "|/sub/lazy-original.png",
    "|/ks.png",
    "|/lazy-lazy-src.png",
    "|/lazyload.png",
    "own|/own.png",
    "|/set-large.png",
    "|/far-3x.png",
};
const PictureList kBackgrounds = {
    "|/bg-first.png",
    "|/sub/banner.png",
    "|/layer1.png",
    "|/layer2.png",
};

} // namespace

class PagePicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void addressesPerQuery_data();
    void addressesPerQuery();
    void waitingLazyPicturesCounted();
    void referrerPoliciesPerPicture_data();
    void referrerPoliciesPerPicture();
    void pictureMenuOfPreviewPane();
    void browsingPaneKeepsEngineMenu();

private:
    std::unique_ptr<TestServer> server_;
};

void PagePicturesTest::initTestCase()
{
    server_ = std::make_unique<TestServer>();
    server_->serveBytes("/pictures.html", PicturePage(server_->port()), "text/html");
    server_->serveBytes("/pixel.gif", GifOfSize(43), "image/gif");
    for (const char* path : {"/plain.png", "/own.png", "/set-small.png", "/set-large.png", "/far.png", "/far-1x.png",
                             "/far-2x.png", "/far-3x.png", "/bg-first.png", "/sub/banner.png", "/layer1.png",
                             "/layer2.png"})
        server_->serveBytes(path, PngOfSize(8, 6), "image/png");
    // The page's policy, then each element's own.
    server_->serveBytes("/policies.html",
                        "<!DOCTYPE html><html><head><meta name=\"Referrer\" content=\"origin\"></head><body>"
                        "<img src=\"/plain.png\">"
                        "<img src=\"/own.png\" referrerpolicy=\"no-referrer\">"
                        "<img src=\"/far.png\" rel=\"preload NoReferrer\">"
                        "<img src=\"/layer1.png\" referrerpolicy=\"\">"
                        "<div style=\"background-image: url(/layer2.png); height: 10px\"></div>"
                        "</body></html>",
                        "text/html");
}

void PagePicturesTest::addressesPerQuery_data()
{
    QTest::addColumn<bool>("lazyAddresses");
    QTest::addColumn<bool>("backgrounds");
    QTest::addColumn<PictureList>("expected");
    QTest::newRow("default: names and sources as the page holds them") << false << false << kDefault;
    QTest::newRow("real addresses") << true << false << kLazy;
    QTest::newRow("backgrounds after the pictures") << false << true << kDefault + kBackgrounds;
    QTest::newRow("real addresses and backgrounds") << true << true << kLazy + kBackgrounds;
}

void PagePicturesTest::addressesPerQuery()
{
    QFETCH(bool, lazyAddresses);
    QFETCH(bool, backgrounds);
    QFETCH(PictureList, expected);

    QWidget host;
    host.resize(800, 600);
    WebEngineBrowser browser(&host, {});
    browser.widget()->resize(800, 600);
    host.show();
    browser.Navigate(server_->url(QStringLiteral("/pictures.html")));
    QVERIFY(WaitForLoad(browser.view()));

    const QString origin = server_->url(QString());
    PictureList expectedAddresses;
    for (const QString& picture : expected) {
        const QString name = picture.section(u'|', 0, 0);
        const QString address = picture.section(u'|', 1);
        expectedAddresses.append(name + u'|' + (address.startsWith(u'/') ? origin + address : address));
    }
    PictureList read;
    for (const ImageElement& picture : browser.images(ImageQuery{lazyAddresses, backgrounds}))
        read.append(picture.name + u'|' + picture.src);
    QCOMPARE(read, expectedAddresses);
}

// The pictures behind a placeholder, an empty or a data: address with a lazy-loading web address;
// not the picture of its own beside a lazy attribute, nor a lazy address of another scheme.
void PagePicturesTest::waitingLazyPicturesCounted()
{
    QWidget host;
    host.resize(800, 600);
    WebEngineBrowser browser(&host, {});
    browser.widget()->resize(800, 600);
    host.show();
    browser.Navigate(server_->url(QStringLiteral("/pictures.html")));
    QVERIFY(WaitForLoad(browser.view()));
    QCOMPARE(browser.waitingLazyPictures(), 5);
    browser.Navigate(server_->url(QStringLiteral("/policies.html")));
    QVERIFY(WaitForLoad(browser.view()));
    QCOMPARE(browser.waitingLazyPictures(), 0);
}

void PagePicturesTest::referrerPoliciesPerPicture_data()
{
    QTest::addColumn<bool>("lazyAddresses");
    QTest::newRow("as the page holds them") << false;
    QTest::newRow("real addresses") << true;
}

void PagePicturesTest::referrerPoliciesPerPicture()
{
    QFETCH(bool, lazyAddresses);
    QWidget host;
    host.resize(800, 600);
    WebEngineBrowser browser(&host, {});
    browser.widget()->resize(800, 600);
    host.show();
    browser.Navigate(server_->url(QStringLiteral("/policies.html")));
    QVERIFY(WaitForLoad(browser.view()));

    QStringList read;
    for (const ImageElement& picture : browser.images(ImageQuery{lazyAddresses, true}))
        read.append(QUrl(picture.src).path() + u'|' + picture.referrerPolicies.join(u','));
    QCOMPARE(read, (QStringList{"/plain.png|origin", "/own.png|origin,no-referrer", "/far.png|origin,no-referrer",
                                "/layer1.png|origin", "/layer2.png|origin"}));
}

namespace {

// A page like the previews: a picture at the top left, text below it.
const std::string kPreviewLikePage =
    "<html><body style=\"margin: 0\"><img src=\"/plain.png\" style=\"width: 100px; height: 100px; display: block\">"
    "<p style=\"margin: 0; font-size: 40px\">some text</p></body></html>";

QWidget* RightClickTarget(WebEngineBrowser& browser)
{
    return browser.view()->focusProxy() ? browser.view()->focusProxy() : browser.view();
}

// The engine answers a click by what it has laid out and painted, which may come a moment after
// loadFinished: until then a right click finds nothing. Right-clicks at the point until answered.
template <typename Answered>
bool RightClickUntil(WebEngineBrowser& browser, QPoint point, Answered answered)
{
    QDeadlineTimer deadline(20000);
    while (!answered() && !deadline.hasExpired()) {
        QTest::mouseClick(RightClickTarget(browser), Qt::RightButton, {}, point);
        for (int i = 0; i < 10 && !answered(); ++i)
            QTest::qWait(25);
    }
    return answered();
}

QMenu* EngineMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

} // namespace

void PagePicturesTest::pictureMenuOfPreviewPane()
{
    server_->serveBytes("/preview-like.html", kPreviewLikePage, "text/html");
    QWidget host;
    host.resize(400, 300);
    WebEngineBrowser::Options options;
    options.javascript = false;
    options.pictureMenu = true;
    WebEngineBrowser browser(&host, options);
    browser.widget()->resize(400, 300);
    // Warmed up ahead of its first page, as the window does, the pane stays empty until then.
    QSignalSpy began(&browser, &Browser::downloadBegin);
    browser.warmUp();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(browser.currentAddress(), QString());
    QCOMPARE(browser.documentKind(), Browser::DocumentKind::None);
    QCOMPARE(began.size(), 0);
    QSignalSpy asked(&browser, &Browser::pictureMenuRequested);
    browser.Navigate(server_->url(QStringLiteral("/preview-like.html")));
    QVERIFY(WaitForLoad(browser.view()));
    QTRY_VERIFY(browser.view()->focusProxy() != nullptr);

    // The picture is clicked until the engine has painted it and it asks for the menu.
    QVERIFY(RightClickUntil(browser, QPoint(50, 50), [&] { return !asked.isEmpty(); }));
    QTest::qWait(250);  // an answer to a click that crossed the first answer
    asked.clear();

    // A right click on the text, then on the picture: only the picture asks for the menu (the
    // engine answers clicks in order, so an answer to the text would come first).
    QTest::mouseClick(RightClickTarget(browser), Qt::RightButton, {}, QPoint(30, 125));
    QTest::mouseClick(RightClickTarget(browser), Qt::RightButton, {}, QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty(), 20000);
    QTest::qWait(250);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().at(0).toString(), server_->url(QStringLiteral("/plain.png")));
    QCOMPARE(asked.front().at(1).toPoint(), browser.view()->mapToGlobal(QPoint(50, 50)));
    // No menu of the engine's opens.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<QMenu*>(widget) && widget->isVisible()));
}

void PagePicturesTest::browsingPaneKeepsEngineMenu()
{
    server_->serveBytes("/browsing.html", kPreviewLikePage, "text/html");
    QWidget host;
    host.resize(400, 300);
    WebEngineBrowser browser(&host, {});
    browser.widget()->resize(400, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy asked(&browser, &Browser::pictureMenuRequested);
    browser.Navigate(server_->url(QStringLiteral("/browsing.html")));
    QVERIFY(WaitForLoad(browser.view()));
    QTRY_VERIFY(browser.view()->focusProxy() != nullptr);

    QVERIFY(RightClickUntil(browser, QPoint(50, 50), [] { return EngineMenu() != nullptr; }));
    QVERIFY(!EngineMenu()->actions().isEmpty());
    EngineMenu()->close();
    QCOMPARE(asked.size(), 0);
}

QTEST_MAIN(PagePicturesTest)
#include "test_page_pictures.moc"
