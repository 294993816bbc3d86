// How a whole-item batch paces itself: items under way share the host's room without false
// time-outs, a pause holds the next item back, a marketplace that answers 429 or with its check
// page slows the batch to one item at a time, and a batch's own cancel leaves other transfers
// running.

#include "batch_pacing.h"
#include "batch_report.h"
#include "cancel_scope.h"
#include "batch_texts.h"
#include "item_batch.h"
#include "collect_now.h"
#include "network.h"
#include "test_server.h"
#include "transfer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

Q_DECLARE_METATYPE(SlowDown)

namespace {

// A shop's items on one HTTP/1.1 host, as a marketplace page lists them: /item/<n>.htm?id=<n>
// names its main pictures /pic/<n>-<i>.jpg in reduced form (_50x50.jpg). The pictures of items in
// dripping arrive steadily for 2.5 s, never still for a second; the others after delayMs. An item
// in tooMany answers 429, one in checked the marketplace's slider page.
class Shop {
public:
    explicit Shop(int pictures = 2) : server_(32), pictures_(pictures)
    {
        server_.http().Get(R"(/item/(\d+)\.htm)", [this](const httplib::Request& request, httplib::Response& response) {
            const int item = std::stoi(request.matches[1]);
            std::lock_guard lock(mutex_);
            if (tooMany.count(item)) {
                response.status = 429;
                response.set_content("<html><body>Too Many Requests</body></html>", "text/html");
                return;
            }
            if (checked.count(item)) {
                response.set_content("<html><head><title>验证码拦截</title></head><body><div id=\"nocaptcha\">"
                                     "<span class=\"nc-lang-cnt\">请按住滑块，拖动到最右边</span></div>"
                                     "<script>var url='/_____tmd_____/punish?x5secdata=xx';</script></body></html>",
                                     "text/html; charset=utf-8");
                return;
            }
            response.set_content(page(item).toStdString(), "text/html; charset=utf-8");
        });
        server_.http().Get(R"(/pic/(\d+)-(\d+)\.jpg)", [this](const httplib::Request& request, httplib::Response& response) {
            const int item = std::stoi(request.matches[1]);
            const std::string body = "\xFF\xD8\xFF\xE0" + std::string(request.path) + std::string(20000, 'x');
            bool drips = false;
            {
                std::lock_guard lock(mutex_);
                drips = dripping.count(item) > 0;
            }
            if (!drips) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                response.set_content(body, "image/jpeg");
                return;
            }
            response.set_content_provider(body.size(), "image/jpeg", [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                const std::size_t step = std::min<std::size_t>(body.size() - offset, body.size() / 10 + 1);
                return sink.write(body.data() + offset, step);
            });
        });
    }

    QString item(int n) const { return server_.url(QStringLiteral("/item/%1.htm?id=%1").arg(n)); }
    QStringList items(int count) const
    {
        QStringList addresses;
        for (int n = 0; n < count; ++n)
            addresses.append(item(n));
        return addresses;
    }
    // How many requests for a picture of the item reached the shop.
    int pictureRequests(int item)
    {
        int count = 0;
        for (int i = 0; i < pictures_; ++i)
            count += server_.hits(QStringLiteral("/pic/%1-%2.jpg").arg(item).arg(i).toStdString());
        return count;
    }

    std::mutex mutex_;
    std::set<int> dripping;
    std::set<int> tooMany;
    std::set<int> checked;
    std::atomic<int> delayMs = 0;

private:
    QString page(int item) const
    {
        QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>店铺宝贝 %1-淘宝网</title>"
                                      "</head><body><div class=\"tb-gallery\"><ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">")
                           .arg(item);
        for (int i = 0; i < pictures_; ++i)
            html += QStringLiteral("<li><div class=\"tb-pic tb-s50\"><a href=\"#\"><img data-src=\"%1/pic/%2-%3.jpg_50x50.jpg\">"
                                   "</a></div></li>")
                        .arg(server_.url(QString()).mid(5))
                        .arg(item)
                        .arg(i);
        return html + QStringLiteral("</ul></div></body></html>");
    }

    TestServer server_;
    const int pictures_;
};

// Which items were under way when each item began, from the batch's observer.
struct UnderWay {
    std::set<int> now;
    QList<int> atStart;  // for each item, how many others were under way as it began
    QList<qint64> began; // when each item began, in ms since the batch started
    QElapsedTimer clock;

    ItemBatchObserver observer()
    {
        clock.start();
        ItemBatchObserver watching;
        watching.started = [this](int index) {
            atStart.append(int(now.size()));
            began.append(clock.elapsed());
            now.insert(index);
        };
        watching.whole = [this](int index, const CollectedItem&) { now.erase(index); };
        return watching;
    }
};

} // namespace

class TestBatchPacing : public QObject {
    Q_OBJECT

private slots:
    void pacingWithin_data();
    void pacingWithin();
    void slowDownOf_data();
    void slowDownOf();
    void itemsUnderWayShareTheHostWithoutFalseTimeOuts();
    void aPauseHoldsTheNextItemBack();
    void aMarketplaceThatAsksToSlowDownGetsOneItemAtATime_data();
    void aMarketplaceThatAsksToSlowDownGetsOneItemAtATime();
    void theBatchsCancelLeavesOtherTransfersRunning();
};

void TestBatchPacing::pacingWithin_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<int>("pause");
    QTest::addColumn<int>("wantAtOnce");
    QTest::addColumn<int>("wantPause");
    QTest::newRow("defaults stand") << 3 << 0 << 3 << 0;
    QTest::newRow("the ends of the ranges stand") << 6 << 60 << 6 << 60;
    QTest::newRow("none at once is one") << 0 << 5 << 1 << 5;
    QTest::newRow("more than six is six") << 40 << 1 << 6 << 1;
    QTest::newRow("a pause below nothing is none") << 2 << -3 << 2 << 0;
    QTest::newRow("a pause over a minute is a minute") << 1 << 3600 << 1 << 60;
}

void TestBatchPacing::pacingWithin()
{
    QFETCH(int, atOnce);
    QFETCH(int, pause);
    QFETCH(int, wantAtOnce);
    QFETCH(int, wantPause);
    QCOMPARE(PacingWithin(atOnce, pause), (BatchPacing{wantAtOnce, wantPause}));
}

void TestBatchPacing::slowDownOf_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("page");
    QTest::addColumn<SlowDown>("want");
    QTest::newRow("429") << 429 << QString() << SlowDown::TooManyRequests;
    QTest::newRow("429 with a body") << 429 << QStringLiteral("<html>slow down</html>") << SlowDown::TooManyRequests;
    QTest::newRow("403 is an answer, no request to slow down") << 403 << QString() << SlowDown::None;
    QTest::newRow("a login page") << 200
                                  << QStringLiteral("<title>淘宝网 - 登录</title><form action=\"https://login.taobao.com\">")
                                  << SlowDown::None;
    QTest::newRow("the punish address") << 200 << QStringLiteral("<script>location='/_____tmd_____/punish?x=1'</script>")
                                        << SlowDown::Verification;
    QTest::newRow("x5secdata in another case") << 200 << QStringLiteral("var d='X5SECDATA=abc'") << SlowDown::Verification;
    QTest::newRow("the slider's words") << 200 << QStringLiteral("<span>请按住滑块，拖动到最右边</span>")
                                        << SlowDown::Verification;
    QTest::newRow("sliding check") << 200 << QStringLiteral("<h1>滑动验证</h1>") << SlowDown::Verification;
    QTest::newRow("a shell page") << 200 << QStringLiteral("<div id=\"root\"></div><script src=\"app.js\"></script>")
                                  << SlowDown::None;
}

void TestBatchPacing::slowDownOf()
{
    QFETCH(int, status);
    QFETCH(QString, page);
    QFETCH(SlowDown, want);
    QCOMPARE(SlowDownOf(status, page), want);
}

// Before, each item's pictures filled six places of their own for the host, while curl lets six
// connections reach it in all: the other item's pictures waited inside curl with their stall clock
// running, and failed as 超时 though the server never saw them asked for. Three items under way,
// the first with six pictures that take 2.5 s each, with a stall limit of one second.
void TestBatchPacing::itemsUnderWayShareTheHostWithoutFalseTimeOuts()
{
    Shop shop(6);
    shop.dripping = {0};
    QTemporaryDir target;
    QTemporaryDir store;
    Network network(store.path());
    network.setTransferTimeoutMs(1000);
    network.setMinimumRate(0);
    const QList<CollectedItem> items = CollectItems({&network, {}}, shop.items(4), target.path(), {}, PacingWithin(3, 0));

    QCOMPARE(items.size(), 4);
    for (const CollectedItem& item : items) {
        QVERIFY2(item.complete(), qPrintable(CollectedItemLine(item)));
        QCOMPARE(CountOf(item.counts, ItemPart::Main), (PartCount{6, 6}));
    }
    for (int n = 0; n < 4; ++n)
        QCOMPARE(shop.pictureRequests(n), 6);
}

// Each item begins at least the pause after the one before it began, though there is room for
// more at once.
void TestBatchPacing::aPauseHoldsTheNextItemBack()
{
    Shop shop;
    QTemporaryDir target;
    QTemporaryDir store;
    Network network(store.path());
    UnderWay underWay;
    const QList<CollectedItem> items =
        CollectItems({&network, {}}, shop.items(3), target.path(), underWay.observer(), PacingWithin(3, 1));

    QCOMPARE(items.size(), 3);
    for (const CollectedItem& item : items)
        QVERIFY2(item.complete(), qPrintable(CollectedItemLine(item)));
    QCOMPARE(underWay.began.size(), 3);
    for (int i = 1; i < 3; ++i)
        QVERIFY2(underWay.began[i] - underWay.began[i - 1] >= 990, qPrintable(QString::number(underWay.began[i] - underWay.began[i - 1])));
}

void TestBatchPacing::aMarketplaceThatAsksToSlowDownGetsOneItemAtATime_data()
{
    QTest::addColumn<bool>("checkPage");
    QTest::addColumn<QString>("why");
    QTest::newRow("429") << false << QStringLiteral("网站要求放慢（429），此后每次只采集一个宝贝");
    QTest::newRow("check page") << true << QStringLiteral("网站要求验证，此后每次只采集一个宝贝");
}

// Three at once until the second item's page answers 429 (or the marketplace's check page):
// from then on each item begins only when none is under way, and the row, the line, the summary
// and the report say why.
void TestBatchPacing::aMarketplaceThatAsksToSlowDownGetsOneItemAtATime()
{
    QFETCH(bool, checkPage);
    QFETCH(QString, why);
    Shop shop;
    shop.delayMs = 150;
    (checkPage ? shop.checked : shop.tooMany) = {1};
    QTemporaryDir target;
    QTemporaryDir store;
    Network network(store.path());
    UnderWay underWay;
    const QStringList addresses = shop.items(8);
    const QList<CollectedItem> items =
        CollectItems({&network, {}}, addresses, target.path(), underWay.observer(), PacingWithin(3, 0));

    QCOMPARE(items.size(), 8);
    QVERIFY(!items[1].complete());
    QCOMPARE(items[1].slowDown, why);
    for (int n : {0, 2, 3, 4, 5, 6, 7}) {
        QVERIFY2(items[n].complete(), qPrintable(CollectedItemLine(items[n])));
        QVERIFY(items[n].slowDown.isEmpty());
    }
    // Before: more than one under way; after the slow-down was seen, none beside the one that begins.
    QCOMPARE(underWay.atStart.mid(0, 3), (QList<int>{0, 1, 2}));
    QCOMPARE(underWay.atStart.mid(4), (QList<int>{0, 0, 0, 0}));
    QVERIFY(CollectedItemLine(items[1]).contains(why));
    QVERIFY(BatchSummary(items, 8).contains(QStringLiteral("网站要求放慢，此后每次只采集了一个宝贝。")));
    QVERIFY(ReportRowOf(items[1]).last().contains(why));
    QVERIFY(!BatchSummary(items.mid(2), 6).contains(QStringLiteral("网站要求放慢")));
}

// The batch's cancel ends its items (cancelled, the rest not begun) while another command's
// transfers on the same network go on to their end.
void TestBatchPacing::theBatchsCancelLeavesOtherTransfersRunning()
{
    Shop shop(6);
    shop.dripping = {0, 9};
    QTemporaryDir target;
    QTemporaryDir store;
    Network network(store.path());
    network.setMinimumRate(0);
    // Another command's pictures, at the same host.
    QList<TransferResult> other(3);
    int otherEnded = 0;
    StreamHandlers handlers;
    handlers.result = [&other](qsizetype index, const TransferResult& result) { other[index] = result; };
    handlers.done = [](qsizetype, bool, const QByteArray&) {};
    QStringList pictures;
    for (int i = 0; i < 3; ++i)
        pictures.append(shop.item(0).section(u'/', 0, 2) + QStringLiteral("/pic/9-%1.jpg").arg(i));
    FetchOptions options;
    options.userAgent = QStringLiteral("Mozilla/5.0");
    const TransferStream otherCommand(network, pictures, options, handlers,
                                      [&otherEnded] { ++otherEnded; });

    CancelScope cancel;
    ItemCollectorServices services{&network, {}};
    services.cancel = &cancel;
    ItemBatchObserver observer;
    observer.listed = [&cancel](int, const CollectedItem&) { QTimer::singleShot(300, &cancel, &CancelScope::cancel); };
    const QList<CollectedItem> items = CollectItems(services, shop.items(5), target.path(), observer, PacingWithin(1, 0));

    QCOMPARE(items.size(), 1);
    QVERIFY(items[0].cancelled);
    QVERIFY(!network.cancelled());
    QCOMPARE(otherEnded, 0);
    QTRY_COMPARE_WITH_TIMEOUT(otherEnded, 1, 30000);
    for (const TransferResult& result : std::as_const(other))
        QVERIFY2(result.kind == TransferResult::Kind::Done, qPrintable(result.detail));
}

QTEST_GUILESS_MAIN(TestBatchPacing)
#include "test_batch_pacing.moc"
