// The item links of a shop's list that its script builds, read from the real WebEngine page as
// rendered, with the marketplace's host names answered by the marketplace proxy on 127.0.0.1: the
// proxy itself for the program's transfers (http and https), the links of the page, and
// 采集本页宝贝链接 in the real window.

#include "main_window.h"
#include "item_batch_dialog.h"
#include "item_list_site.h"
#include "item_page_browser.h"
#include "marketplace_proxy.h"
#include "network.h"
#include "page_item_links.h"
#include "real_window_services.h"
#include "web_page.h"
#include "webengine_browser.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// The application's proxy for the scope (the program's transfers and WebEngine follow it); none after it.
class ApplicationProxyScope {
public:
    explicit ApplicationProxyScope(const QNetworkProxy& proxy) { QNetworkProxy::setApplicationProxy(proxy); }
    ~ApplicationProxyScope() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
    ApplicationProxyScope(const ApplicationProxyScope&) = delete;
    ApplicationProxyScope& operator=(const ApplicationProxyScope&) = delete;
};

// Whether the page's script has built both rounds of its list; false without an answer.
bool ListBuilt(QWebEnginePage* page)
{
    bool built = false;
    bool done = false;
    page->runJavaScript(QStringLiteral("document.body && document.body.getAttribute('data-rounds') === '2'"),
                        QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
                            built = value.toBool();
                            done = true;
                        });
    if (!QTest::qWaitFor([&done] { return done; }, 10000))
        return false;
    return built;
}

} // namespace

class ItemLinksTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void proxyAnswersTheMarketplacesOnly();
    void linksOfAListBuiltByScript_data();
    void linksOfAListBuiltByScript();
    void menuAndButtonOfTheWindow();

private:
    QTemporaryDir settingsFolder_;
    QTemporaryDir keys_;
};

void ItemLinksTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
    QVERIFY(keys_.isValid());
    if (!MakeMarketplaceKeys(keys_.path()))
        keys_.remove();
}

// The program's own transfers reach the marketplaces' names through the proxy: plain http as an
// absolute-form request, https through CONNECT with the marketplaces' certificate of the test
// authority. Any other host is refused, so nothing leaves this machine.
void ItemLinksTest::proxyAnswersTheMarketplacesOnly()
{
    if (!keys_.isValid())
        QSKIP("openssl is not installed");
    Network network;
    network.setTransferTimeoutMs(10000);
    network.setCaFileForTesting(keys_.filePath(QStringLiteral("ca.pem")));
    MarketplaceProxy proxy(keys_.path());
    proxy.page("detail.tmall.com", "/item.htm", "<html><title>天猫宝贝</title></html>");
    proxy.page("shop123.taobao.com", "/search.htm", "<html><title>店铺宝贝</title></html>");
    proxy.page("detail.1688.com", "/offer/630000000001.html", "<html><title>1688 商品</title></html>");
    {
        ApplicationProxyScope scope(proxy.proxy());
        const WebPage tmall = FetchWebPage(network, QStringLiteral("https://detail.tmall.com/item.htm?id=620000000001"));
        QVERIFY2(tmall.text.contains(QStringLiteral("天猫宝贝")), qPrintable(tmall.error));
        const WebPage shop = FetchWebPage(network, QStringLiteral("http://shop123.taobao.com/search.htm?spm=a1z10"));
        QVERIFY2(shop.text.contains(QStringLiteral("店铺宝贝")), qPrintable(shop.error));
        const WebPage offer = FetchWebPage(network, QStringLiteral("https://detail.1688.com/offer/630000000001.html"));
        QVERIFY2(offer.text.contains(QStringLiteral("1688 商品")), qPrintable(offer.error));
        const WebPage missing = FetchWebPage(network, QStringLiteral("https://item.taobao.com/item.htm?id=1"));
        QCOMPARE(missing.status, 404);
        const WebPage elsewhere = FetchWebPage(network, QStringLiteral("https://www.example.com/"));
        QVERIFY(elsewhere.text.isEmpty());
        const WebPage elsewherePlain = FetchWebPage(network, QStringLiteral("http://www.example.com/"));
        QCOMPARE(elsewherePlain.status, 403);
    }
    QCOMPARE(proxy.hits("detail.tmall.com", "/item.htm"), 1);
    QCOMPARE(proxy.hits("shop123.taobao.com", "/search.htm"), 1);
    QCOMPARE(proxy.refused(), (std::vector<std::string>{"www.example.com", "www.example.com"}));
}

// The list's links as the page shows them once its script has built it, each once, in page order,
// in canonical form; the page is read, never loaded again.
void ItemLinksTest::linksOfAListBuiltByScript_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("over http") << false;
    QTest::newRow("over https, through CONNECT") << true;
}

void ItemLinksTest::linksOfAListBuiltByScript()
{
    QFETCH(bool, https);
    if (https && !keys_.isValid())
        QSKIP("openssl is not installed");
    MarketplaceProxy proxy(https ? keys_.path() : QString());
    ServeShopList(proxy);
    ApplicationProxyScope scope(proxy.proxy());
    QWebEngineProfile profile;  // off the record
    const std::unique_ptr<QWidget> holder = MakeUnseenPageHolder();
    WebEngineBrowser* page = MakeWindowBrowser(QStringLiteral("browsingPane"), holder.get(), &profile);
    holder->layout()->addWidget(page->widget());
    holder->show();
    // The engine keeps its own store of authorities: the marketplaces' certificate of the test
    // authority, and only it, is taken as the page's.
    const QList<QSslCertificate> ours =
        QSslCertificate::fromPath(keys_.filePath(QStringLiteral("marketplace.pem")), QSsl::Pem);
    QObject::connect(page->view()->page(), &QWebEnginePage::certificateError, page,
                     [&ours](QWebEngineCertificateError error) {
                         if (!ours.isEmpty() && !error.certificateChain().isEmpty()
                             && error.certificateChain().first() == ours.first())
                             error.acceptCertificate();
                         else
                             error.rejectCertificate();
                     });
    QSignalSpy loaded(page->view()->page(), &QWebEnginePage::loadFinished);
    QString address = ShopListAddress();
    if (https)
        address.replace(QStringLiteral("http://"), QStringLiteral("https://"));
    page->Navigate(address);
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(page->currentAddress(), address);

    SettledItemLinks links(*page, {});
    QSignalSpy finished(&links, &SettledItemLinks::finished);
    links.start();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toStringList(), ShopListLinks());
    QVERIFY(ListBuilt(page->view()->page()));
    QCOMPARE(proxy.hits("shop123.taobao.com", "/search.htm"), 1);
}

// 采集(&C) › 采集本页宝贝链接 opens the batch dialog with the pane's links after what was typed;
// the dialog's button again finds them all in the list and adds nothing; the pane stays on its
// page, never loaded again.
void ItemLinksTest::menuAndButtonOfTheWindow()
{
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    MarketplaceProxy proxy;
    ServeShopList(proxy);
    QWebEngineProfile profile;  // off the record
    RealWindowServices real(&profile);
    ApplicationProxyScope scope(proxy.proxy());
    MainWindow window(real.services);
    window.show();
    auto* pane = static_cast<WebEngineBrowser*>(window.browsingPane());
    QTRY_COMPARE_WITH_TIMEOUT(pane->view()->url(), QUrl(QStringLiteral("qrc:/pages/home.html")), 30000);
    window.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(ShopListAddress());
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openAddressButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(pane->view()->url(), QUrl(ShopListAddress()), 30000);
    // The user waits for the list to show, as the page shows it.
    QTRY_VERIFY_WITH_TIMEOUT(ListBuilt(pane->view()->page()), 30000);

    // What the user typed in the dialog before stays first.
    const QString typed = QStringLiteral("https://item.taobao.com/item.htm?id=610000000002&spm=typed");
    window.findChild<QAction*>(QStringLiteral("actItemBatch"))->trigger();
    auto* dialog = window.findChild<ItemBatchDialog*>(QStringLiteral("itemBatch"));
    QVERIFY(dialog);
    dialog->setAddressText(typed);
    static_cast<QDialog*>(dialog)->reject();
    QTRY_VERIFY(!window.findChild<ItemBatchDialog*>(QStringLiteral("itemBatch")));

    window.findChild<QAction*>(QStringLiteral("actItemLinks"))->trigger();
    dialog = window.findChild<ItemBatchDialog*>(QStringLiteral("itemBatch"));
    QVERIFY(dialog);
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("itemLinksNote"));
    QTRY_COMPARE_WITH_TIMEOUT(note->text(), QStringLiteral("找到 10 个宝贝链接，其中 1 个已在列表中"), 30000);
    QStringList expected = ShopListLinks();
    expected.removeAt(1);  // the one typed
    QCOMPARE(dialog->addressText(), typed + u'\n' + expected.join(u'\n'));

    note->clear();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("itemLinksOfPage")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(note->text(), QStringLiteral("找到 10 个宝贝链接，其中 10 个已在列表中"), 30000);
    QCOMPARE(dialog->addressText(), typed + u'\n' + expected.join(u'\n'));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("itemAddressNote"))->text(), QStringLiteral("10 个宝贝"));

    QCOMPARE(pane->view()->url(), QUrl(ShopListAddress()));
    QCOMPARE(proxy.hits("shop123.taobao.com", "/search.htm"), 1);
    static_cast<QDialog*>(dialog)->reject();
}

QTEST_MAIN(ItemLinksTest)
#include "test_item_links.moc"
