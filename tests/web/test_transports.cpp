// The transfer engine against real servers on 127.0.0.1: answers of every shape, proxies, TLS,
// redirects to other schemes, how many transfers run at once over HTTP/1.1 and HTTP/2, and the
// reason each failure ends with.

#include "cookie_jar.h"
#include "curl_transfer.h"
#include "host_queue.h"
#include "network.h"
#include "transfer.h"
#include "transfer_result.h"
#include "web_page.h"

#include "test_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using Kind = TransferResult::Kind;
Q_DECLARE_METATYPE(Kind)

namespace {

std::string Body(int seed, int size)
{
    std::string bytes(std::size_t(size), '\0');
    bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
    for (int i = 4; i < size; ++i)
        bytes[std::size_t(i)] = char((seed * 37 + i * 11 + i / 300) & 0xFF);
    return bytes;
}

// A deflate body (zlib's format, as Content-Encoding: deflate names it) and what it decodes to.
const QByteArray kPlain = QByteArray(5000, 'x') + "the end";
QByteArray Deflated()
{
    return qCompress(kPlain).mid(4);  // qCompress puts the length in front of the zlib stream
}

struct Shape {
    const char* name;
    const char* path;
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    QByteArray arrives;  // what a fetch that takes error statuses gives; null: it fails
    int cookies = 0;     // how many cookies the jar holds for the address afterwards
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> list = {
            {"fresh for an hour", "/a/max-age", 200, {{"Cache-Control", "max-age=3600"}}, Body(1, 70'000), {}},
            {"Expires and Last-Modified", "/a/expires", 200,
             {{"Expires", "Thu, 01 Dec 2044 16:00:00 GMT"}, {"Last-Modified", "Tue, 15 Nov 1994 12:45:26 GMT"}},
             Body(2, 3000), {}},
            {"no directives at all", "/a/plain", 200, {}, Body(3, 100), {}},
            {"no-store", "/a/no-store", 200, {{"Cache-Control", "no-store"}}, Body(4, 2000), {}},
            {"cookies set", "/a/cookies", 200,
             {{"Set-Cookie", "first=1; Path=/"}, {"Set-Cookie", "second=2; Max-Age=600"}}, Body(7, 1500), {}, 2},
            {"repeated headers and warnings", "/a/repeated", 200,
             {{"X-Tag", "one"}, {"X-Tag", "two"}, {"Warning", "110"}}, Body(8, 1500), {}},
            {"a redirect without a body", "/a/redirect", 301, {{"Location", "/a/max-age"}}, "", {}},
            {"a redirect that sets a cookie", "/a/redirect-cookie", 302,
             {{"Location", "/a/plain"}, {"Set-Cookie", "hop=1; Path=/"}}, "moved", {}, 1},
            {"a redirect with a body to a closed port", "/a/redirect-body", 302,
             {{"Location", "http://127.0.0.1:1/elsewhere.jpg"}}, "moved", {}},
            {"a redirect to a file address", "/a/redirect-file", 307, {{"Location", "file:///etc/passwd"}}, "moved", {}},
            {"a redirect to ftp", "/a/redirect-ftp", 302, {{"Location", "ftp://127.0.0.1/a.jpg"}}, "moved", {}},
            {"an empty body", "/a/empty", 200, {}, "", ""},
            {"a refusal", "/a/refused", 403, {}, "no", "no"},
            {"a server error", "/a/error", 500, {}, "broken", "broken"},
            {"an encoded body", "/a/deflate", 200, {{"Content-Encoding", "deflate"}}, Deflated().toStdString(), kPlain},
        };
        for (Shape& shape : list) {
            if (shape.arrives.isNull() && shape.status == 200)
                shape.arrives = QByteArray::fromStdString(shape.body);
        }
        list[6].arrives = QByteArray::fromStdString(list[0].body);  // the redirect's target
        list[7].arrives = QByteArray::fromStdString(list[2].body);
        return list;
    }();
    return shapes;
}

// Hands every query one proxy.
class FixedProxyFactory final : public QNetworkProxyFactory {
public:
    explicit FixedProxyFactory(QNetworkProxy proxy) : proxy_(std::move(proxy)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override { return {proxy_}; }

private:
    QNetworkProxy proxy_;
};

// Sets the application's proxy for the scope; the system's settings come back after it.
class ProxyScope {
public:
    explicit ProxyScope(const QNetworkProxy& proxy)
    {
        QNetworkProxyFactory::setApplicationProxyFactory(new FixedProxyFactory(proxy));
    }
    ~ProxyScope() { QNetworkProxyFactory::setUseSystemConfiguration(true); }
    ProxyScope(const ProxyScope&) = delete;
    ProxyScope& operator=(const ProxyScope&) = delete;
};

FetchOptions Options(bool errorStatusFails = true)
{
    FetchOptions options;
    options.userAgent = QStringLiteral("Mozilla/5.0");
    options.errorStatusFails = errorStatusFails;
    return options;
}

// Every address streamed at once: how each ended, and the bytes each handed over.
struct Streamed {
    QList<TransferResult> results;
    QList<QByteArray> bodies;
    QList<int> doneCount;
};

Streamed Stream(Network& network, const QStringList& addresses, const FetchOptions& options = Options(),
                const std::function<bool(qsizetype)>& take = {})
{
    Streamed streamed;
    streamed.results.resize(addresses.size());
    streamed.bodies.resize(addresses.size());
    streamed.doneCount.resize(addresses.size());
    StreamHandlers handlers;
    handlers.data = [&](qsizetype index, QByteArrayView bytes) {
        streamed.bodies[index] += bytes;
        return !take || take(index);
    };
    handlers.result = [&](qsizetype index, const TransferResult& result) { streamed.results[index] = result; };
    handlers.done = [&](qsizetype index, bool ok, const QByteArray&) {
        ++streamed.doneCount[index];
        QCOMPARE(ok, streamed.results[index].ok());
    };
    StreamAll(network, addresses, options, handlers);
    return streamed;
}

// A program on this machine, run for the test's scope; the tests skip where it is missing.
QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// tests/support/h2_server.js: a TLS server that speaks HTTP/2, serving a folder after a delay.
class H2Server {
public:
    H2Server(const QString& root, const QString& keys, int delayMs)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(Tool("node"), {QStringLiteral(DUDEDA_TEST_SUPPORT_DIR "/h2_server.js"),
                                      QStringLiteral("--root"), root,
                                      QStringLiteral("--key"), keys + QStringLiteral("/server.key"),
                                      QStringLiteral("--cert"), keys + QStringLiteral("/server.pem"),
                                      QStringLiteral("--delay-ms"), QString::number(delayMs)});
        while (port_ == 0 && process_.waitForReadyRead(30000)) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("PORT "))
                port_ = line.mid(5).toInt();
        }
    }
    ~H2Server()
    {
        process_.closeWriteChannel();  // it ends when its input closes
        if (!process_.waitForFinished(10000))
            process_.kill();
    }
    H2Server(const H2Server&) = delete;
    H2Server& operator=(const H2Server&) = delete;

    int port() const { return port_; }
    QString url(const QString& path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path); }

private:
    QProcess process_;
    int port_ = 0;
};

} // namespace

class TestTransports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void resultOfTransfer_data();
    void resultOfTransfer();

    void hostQueue();
    void batchesShareTheHostsRoom();
    void aBatchThatGoesLeavesNoRoomTaken();
    void aCommandsCancelEndsOnlyItsTransfers();

    void answerShapes_data();
    void answerShapes();

    void proxyHonoured();
    void refusingProxyNeverBypassed();

    void handlerEndsTransfers_data();
    void handlerEndsTransfers();

    void trustedAndUntrusted_data();
    void trustedAndUntrusted();

    void failureReasons_data();
    void failureReasons();
    void tooSlowOrTimedOut_data();
    void tooSlowOrTimedOut();
    void tooSlowRule_data();
    void tooSlowRule();

    void statusAndError_data();
    void statusAndError();

    void http1ConnectionsPerHost();
    void http2StreamsOnOneConnection();
    void http2StreamReset();

    void idleConnectionsLetOthersIn();

private:
    std::unique_ptr<TestServer> server_;
    QTemporaryDir dir_;
    QString keys_;  // make_test_ca.sh's output; empty without openssl
    std::atomic<int> inFlight_{0};
    std::atomic<int> mostInFlight_{0};
    std::mutex portsMutex_;
    std::set<int> ports_;  // the client ports that /slow/ requests came from
};

void TestTransports::initTestCase()
{
    QVERIFY(dir_.isValid());
    server_ = std::make_unique<TestServer>(16);
    // A connection serves every request of a batch: the connections counted are the ones opened.
    server_->http().set_keep_alive_max_count(1000);
    for (int i = 0; i < 3; ++i)
        server_->serveBytes("/big/" + std::to_string(i), Body(40 + i, 2'000'000), "image/jpeg");
    for (const Shape& shape : Shapes()) {
        server_->http().Get(shape.path, [&shape](const httplib::Request&, httplib::Response& response) {
            response.status = shape.status;
            for (const auto& [name, value] : shape.headers)
                response.set_header(name, value);
            response.set_content(shape.body, "image/jpeg");
        });
    }
    server_->http().Get("/stall", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        response.set_content(Body(9, 100), "image/jpeg");
    });
    // Sends 20,000 bytes in steps of 2,000 every 250 ms: 2.5 s long, but never still for a second,
    // nor slower than the least rate a transfer must keep.
    server_->http().Get(R"(/drip/(\d+))", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("image/jpeg", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= 20000) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const std::string step = Body(int(offset), 2000);
            return sink.write(step.data(), step.size());
        });
    });
    // Chunks of the size every 50 ms for 1.5 s: a trickle, or a steady answer, never quiet.
    server_->http().Get(R"(/every-50ms/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const std::size_t chunk = std::stoul(request.matches[1]);
        response.set_chunked_content_provider("image/jpeg", [chunk](size_t offset, httplib::DataSink& sink) {
            if (offset >= chunk * 30) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string bytes(chunk, 'x');
            return sink.write(bytes.data(), bytes.size());
        });
    });
    server_->http().Get(R"(/slow/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
        const int now = ++inFlight_;
        for (int most = mostInFlight_; now > most && !mostInFlight_.compare_exchange_weak(most, now);) {
        }
        {
            std::lock_guard lock(portsMutex_);
            ports_.insert(request.remote_port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        --inFlight_;
        response.set_content(Body(std::stoi(request.matches[1]), 500), "image/jpeg");
    });

    if (!Tool("openssl").isEmpty()) {
        keys_ = dir_.filePath(QStringLiteral("keys"));
        QProcess make;
        make.start(QStringLiteral("sh"), {QStringLiteral(DUDEDA_TEST_SUPPORT_DIR "/make_test_ca.sh"), keys_});
        QVERIFY(make.waitForFinished(120000));
        QCOMPARE(make.exitCode(), 0);
    }
}

void TestTransports::resultOfTransfer_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("stop");  // TransferStop
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("errorStatusFails");
    QTest::addColumn<Kind>("kind");

    const int none = int(TransferStop::None);
    QTest::newRow("a whole answer") << int(CURLE_OK) << none << 200 << true << Kind::Done;
    QTest::newRow("403 where error statuses fail") << int(CURLE_OK) << none << 403 << true << Kind::HttpStatus;
    QTest::newRow("403 where they are taken") << int(CURLE_OK) << none << 403 << false << Kind::Done;
    QTest::newRow("a 3xx without a place to go is an answer") << int(CURLE_OK) << none << 302 << true << Kind::Done;
    QTest::newRow("a name that does not resolve") << int(CURLE_COULDNT_RESOLVE_HOST) << none << 0 << true << Kind::Dns;
    QTest::newRow("a proxy that does not resolve") << int(CURLE_COULDNT_RESOLVE_PROXY) << none << 0 << true << Kind::Dns;
    QTest::newRow("a refused connection") << int(CURLE_COULDNT_CONNECT) << none << 0 << true << Kind::Connection;
    QTest::newRow("a send that failed") << int(CURLE_SEND_ERROR) << none << 0 << true << Kind::Connection;
    QTest::newRow("a receive that failed before an answer") << int(CURLE_RECV_ERROR) << none << 0 << true
                                                            << Kind::Connection;
    QTest::newRow("a receive that failed within an answer") << int(CURLE_RECV_ERROR) << none << 200 << true
                                                            << Kind::Interrupted;
    QTest::newRow("nothing came back") << int(CURLE_GOT_NOTHING) << none << 0 << true << Kind::Connection;
    QTest::newRow("an answer cut short") << int(CURLE_PARTIAL_FILE) << none << 200 << true << Kind::Interrupted;
    QTest::newRow("an HTTP/2 session reset") << int(CURLE_HTTP2) << none << 0 << true << Kind::Interrupted;
    QTest::newRow("an HTTP/2 stream reset before the answer") << int(CURLE_HTTP2_STREAM) << none << 0 << true
                                                              << Kind::Interrupted;
    QTest::newRow("an HTTP/2 stream reset within the answer") << int(CURLE_HTTP2_STREAM) << none << 200 << true
                                                              << Kind::Interrupted;
    QTest::newRow("a TLS handshake that failed") << int(CURLE_SSL_CONNECT_ERROR) << none << 0 << true << Kind::Tls;
    QTest::newRow("a certificate nobody vouches for") << int(CURLE_PEER_FAILED_VERIFICATION) << none << 0 << true
                                                      << Kind::Tls;
    QTest::newRow("a bad CA file") << int(CURLE_SSL_CACERT_BADFILE) << none << 0 << true << Kind::Tls;
    QTest::newRow("a time-out") << int(CURLE_OPERATION_TIMEDOUT) << none << 0 << true << Kind::TimedOut;
    QTest::newRow("another scheme") << int(CURLE_UNSUPPORTED_PROTOCOL) << none << 0 << true << Kind::Refused;
    QTest::newRow("too many redirects") << int(CURLE_TOO_MANY_REDIRECTS) << none << 301 << true << Kind::Refused;
    QTest::newRow("our size cap") << int(CURLE_WRITE_ERROR) << int(TransferStop::TooLarge) << 200 << true
                                  << Kind::TooLarge;
    QTest::newRow("a cancel") << int(CURLE_ABORTED_BY_CALLBACK) << int(TransferStop::Cancelled) << 200 << true
                              << Kind::Cancelled;
    QTest::newRow("a cancel after a whole answer still counts") << int(CURLE_OK) << int(TransferStop::Cancelled) << 200
                                                                << true << Kind::Cancelled;
    QTest::newRow("a receiver that gave up") << int(CURLE_WRITE_ERROR) << none << 200 << true << Kind::Cancelled;
}

void TestTransports::resultOfTransfer()
{
    QFETCH(int, code);
    QFETCH(int, stop);
    QFETCH(int, status);
    QFETCH(bool, errorStatusFails);
    QFETCH(Kind, kind);

    const QString words = QStringLiteral("curl's words");
    const TransferResult result = ResultOfTransfer(code, TransferStop(stop), status, errorStatusFails, words);
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.status, status);
    // A failure keeps curl's words; an answer, whole or an error status, needs none.
    QCOMPARE(result.detail.isEmpty(), kind == Kind::Done || kind == Kind::HttpStatus);
}

// Six at a time to a host until it shows HTTP/2, then a hundred; hosts do not share their room;
// a withdrawn transfer never starts, and one that ends at once in its start lets the next in.
void TestTransports::hostQueue()
{
    HostQueue queue;
    const QString a = HostQueue::KeyOf(QUrl(QStringLiteral("https://a.example/x.jpg")));
    const QString b = HostQueue::KeyOf(QUrl(QStringLiteral("https://a.example:8443/x.jpg")));
    QVERIFY(a != b);
    QCOMPARE(a, HostQueue::KeyOf(QUrl(QStringLiteral("HTTPS://a.example/y.jpg"))));
    QList<int> started;
    QList<HostQueue::Ticket> tickets;
    for (int i = 0; i < 200; ++i)
        tickets.append(queue.enqueue(a, [&started, i] { started.append(i); }));
    queue.enqueue(b, [&started] { started.append(500); });
    QCOMPARE(started, (QList<int>{0, 1, 2, 3, 4, 5, 500}));
    QVERIFY(!queue.withdraw(tickets[0]));  // started already
    QVERIFY(queue.withdraw(tickets[6]));
    queue.ended(a);
    QCOMPARE(started.last(), 7);
    QCOMPARE(queue.running(a), 6);
    // A start that ends its own transfer at once: the next ones follow, in order, without a stall.
    QList<int> quick;
    HostQueue other;
    for (int i = 0; i < 20; ++i)
        other.enqueue(a, [&other, &quick, a, i] {
            quick.append(i);
            other.ended(a);
        });
    QCOMPARE(quick.size(), 20);
    QCOMPARE(other.running(a), 0);
    // A page goes before the pictures that wait, after the pages that wait already.
    QList<int> order;
    HostQueue full;
    for (int i = 0; i < HostQueue::kHttp1Transfers; ++i)
        full.enqueue(a, [] {});
    full.enqueue(a, [&order] { order.append(1); });
    full.enqueue(a, [&order] { order.append(2); });
    full.enqueue(a, [&order] { order.append(10); }, /*urgent=*/true);
    full.enqueue(a, [&order] { order.append(11); }, /*urgent=*/true);
    for (int i = 0; i < 4; ++i)
        full.ended(a);
    QCOMPARE(order, (QList<int>{10, 11, 1, 2}));
    queue.sawHttp2(a);
    QCOMPARE(queue.running(a), HostQueue::kHttp2Transfers);
    QCOMPARE(started.size(), 1 + HostQueue::kHttp2Transfers + 1);  // b's, a's hundred and the withdrawn one left out
    QVERIFY(!started.contains(6));
}

// Two batches to one HTTP/1.1 host, more than six transfers in all, the first six answering
// slowly but steadily for longer than the stall limit: the others wait for room in the network's
// queue, not inside curl with their stall clocks running, so none of them times out.
void TestTransports::batchesShareTheHostsRoom()
{
    Network network;
    network.setTransferTimeoutMs(1000);
    const auto batch = [&](const QString& path, int count, QList<TransferResult>& results, int& ended) {
        QStringList addresses;
        for (int i = 0; i < count; ++i)
            addresses.append(server_->url(path.arg(i)));
        results = QList<TransferResult>(count);
        StreamHandlers handlers;
        handlers.result = [&results](qsizetype index, const TransferResult& result) { results[index] = result; };
        handlers.done = [](qsizetype, bool, const QByteArray&) {};
        return std::make_unique<TransferStream>(network, addresses, Options(), handlers, [&ended] { ++ended; });
    };
    QList<TransferResult> slow, quick, late;
    int ended = 0;
    const auto first = batch(QStringLiteral("/drip/%1"), 6, slow, ended);
    const auto second = batch(QStringLiteral("/slow/%1"), 4, quick, ended);
    const auto third = batch(QStringLiteral("/slow/%1"), 3, late, ended);
    QTRY_COMPARE_WITH_TIMEOUT(ended, 3, 30000);
    for (const QList<TransferResult>* results : {&slow, &quick, &late}) {
        for (const TransferResult& result : *results)
            QVERIFY2(result.kind == Kind::Done, qPrintable(result.detail));
    }
}

// Two commands stream from one host, each with its own cancel: cancelling the first ends its
// transfers, those running and those waiting for room, and leaves the second's to finish; the
// network itself is not cancelled.
void TestTransports::aCommandsCancelEndsOnlyItsTransfers()
{
    Network network;
    network.setTransferTimeoutMs(1000);
    CancelScope firstCancel;
    CancelScope secondCancel;
    const auto batch = [&](CancelScope& cancel, int count, QList<TransferResult>& results, int& ended) {
        QStringList addresses;
        for (int i = 0; i < count; ++i)
            addresses.append(server_->url(QStringLiteral("/drip/%1").arg(i)));
        results = QList<TransferResult>(count);
        StreamHandlers handlers;
        handlers.result = [&results](qsizetype index, const TransferResult& result) { results[index] = result; };
        handlers.done = [](qsizetype, bool, const QByteArray&) {};
        FetchOptions options = Options();
        options.cancel = &cancel;
        return std::make_unique<TransferStream>(network, addresses, options, handlers, [&ended] { ++ended; });
    };
    QList<TransferResult> first, second;
    int firstEnded = 0;
    int secondEnded = 0;
    const auto cancelled = batch(firstCancel, 5, first, firstEnded);
    const auto going = batch(secondCancel, 4, second, secondEnded);
    QTest::qWait(300);
    firstCancel.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(firstEnded, 1, 5000);
    QCOMPARE(secondEnded, 0);
    for (const TransferResult& result : std::as_const(first))
        QCOMPARE(result.kind, Kind::Cancelled);
    QVERIFY(!network.cancelled());
    QTRY_COMPARE_WITH_TIMEOUT(secondEnded, 1, 30000);
    for (const TransferResult& result : std::as_const(second))
        QVERIFY2(result.kind == Kind::Done, qPrintable(result.detail));
    // A cancelled command's next request fails at once, until its cancel is reset.
    QCOMPARE(Stream(network, {server_->url(QStringLiteral("/drip/0"))}).results.front().kind, Kind::Done);
    FetchOptions options = Options();
    options.cancel = &firstCancel;
    QCOMPARE(FetchAll(network, {server_->url(QStringLiteral("/drip/0"))}, options).front().result.kind, Kind::Cancelled);
}

// A batch that goes while its transfers wait gives its room to the next batch's.
void TestTransports::aBatchThatGoesLeavesNoRoomTaken()
{
    Network network;
    QStringList addresses;
    for (int i = 0; i < 10; ++i)
        addresses.append(server_->url(QStringLiteral("/slow/%1").arg(i)));
    StreamHandlers handlers;
    handlers.done = [](qsizetype, bool, const QByteArray&) {};
    auto going = std::make_unique<TransferStream>(network, addresses, Options(), handlers, [] {});
    going.reset();
    const Streamed streamed = Stream(network, addresses.mid(0, 8));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(streamed.results[i].kind, Kind::Done);
    const QString host = HostQueue::KeyOf(QUrl(addresses[0]));
    QCOMPARE(network.hostQueue().running(host), 0);
    QCOMPARE(network.hostQueue().waiting(host), 0);
}

void TestTransports::answerShapes_data()
{
    QTest::addColumn<int>("shape");
    for (std::size_t i = 0; i < Shapes().size(); ++i)
        QTest::newRow(Shapes()[i].name) << int(i);
}

// Each answer, fetched with error statuses taken: the bytes it gives and the cookies it leaves.
void TestTransports::answerShapes()
{
    QFETCH(int, shape);
    const Shape& s = Shapes()[std::size_t(shape)];
    Network network;
    const QString address = server_->url(QString::fromLatin1(s.path));
    const FetchResult result = FetchAll(network, {address}, Options(false)).front();
    QCOMPARE(result.ok, !s.arrives.isNull());
    QCOMPARE(result.body, result.ok ? s.arrives : QByteArray());
    QCOMPARE(network.cookieJar()->cookiesForUrl(QUrl(address)).size(), s.cookies);
}

// A proxy on 127.0.0.1 that answers absolute-form requests itself, for hosts that do not exist:
// pictures and pages both go through it, with the credentials it was given.
void TestTransports::proxyHonoured()
{
    httplib::Server proxy;
    std::mutex mutex;
    QStringList targets;
    QStringList authorizations;
    proxy.Get(R"(.*)", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            targets.append(QString::fromStdString(request.target));
            authorizations.append(QString::fromStdString(request.get_header_value("Proxy-Authorization")));
        }
        if (request.target.find("/page.htm") != std::string::npos)
            response.set_content("<html><title>through the proxy</title></html>", "text/html; charset=utf-8");
        else
            response.set_content(Body(70, 1234), "image/jpeg");
    });
    ServerThread running(proxy);
    QNetworkProxy through(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(running.port()));
    through.setUser(QStringLiteral("user"));
    through.setPassword(QStringLiteral("secret"));
    const QStringList pictures{QStringLiteral("http://pictures.example.invalid/a.jpg"),
                               QStringLiteral("http://pictures.example.invalid/b.jpg")};
    {
        Network network;  // the first network of a program turns to the system's proxies: the scope follows it
        ProxyScope scope(through);
        const Streamed streamed = Stream(network, pictures);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(streamed.results[i].kind, Kind::Done);
            QCOMPARE(streamed.bodies[i], QByteArray::fromStdString(Body(70, 1234)));
        }
        const WebPage page = FetchWebPage(network, QStringLiteral("http://pages.example.invalid/page.htm"));
        QVERIFY2(page.text.contains(QStringLiteral("through the proxy")), qPrintable(page.error));
    }  // its connections close, so the proxy can stop
    running.stop();

    targets.sort();
    QCOMPARE(targets, (QStringList{QStringLiteral("http://pages.example.invalid/page.htm"), pictures[0], pictures[1]}));
    const QString basic = QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("user:secret").toBase64());
    QCOMPARE(authorizations, QStringList(3, basic));
}

// A proxy that refuses: the transfer fails for want of it, and never looks up the host itself.
// Addresses on this machine go direct, whatever the proxy settings say.
void TestTransports::refusingProxyNeverBypassed()
{
    Network network;
    ProxyScope scope(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(RefusingPort())));
    const QString address = QStringLiteral("http://pictures.example.invalid/a.jpg");
    const Streamed streamed = Stream(network, {address});
    QCOMPARE(streamed.results[0].kind, Kind::Connection);
    const WebPage page = FetchWebPage(network, address);
    QCOMPARE(page.text, QString());
    QVERIFY(!page.error.isEmpty());
    const int hitsBefore = server_->hits("/a/plain");
    QCOMPARE(Stream(network, {server_->url(QStringLiteral("/a/plain"))}).results[0].kind, Kind::Done);
    QCOMPARE(server_->hits("/a/plain") - hitsBefore, 1);
}

void TestTransports::handlerEndsTransfers_data()
{
    QTest::addColumn<bool>("cancel");  // else the first address's handler gives up
    QTest::newRow("a handler gives its transfer up") << false;
    QTest::newRow("a handler cancels every transfer") << true;
}

// A handler that ends transfers while curl hands it bytes: the transfer ends failed once curl
// returns, and every address is done exactly once.
void TestTransports::handlerEndsTransfers()
{
    QFETCH(bool, cancel);

    Network network;
    QStringList addresses;
    for (int i = 0; i < 3; ++i)
        addresses.append(server_->url(QStringLiteral("/big/%1").arg(i)));
    const Streamed streamed = Stream(network, addresses, Options(), [&](qsizetype index) {
        if (cancel) {
            network.cancelTransfers();
            return true;
        }
        return index != 0;
    });

    QCOMPARE(streamed.doneCount, (QList<int>{1, 1, 1}));
    if (cancel) {
        QVERIFY(network.cancelled());
        for (const TransferResult& result : streamed.results)
            QCOMPARE(result.kind, Kind::Cancelled);
        // Until the cancel is cleared, every transfer fails at once.
        QCOMPARE(Stream(network, {addresses[0]}).results[0].kind, Kind::Cancelled);
        network.clearCancel();
        QCOMPARE(Stream(network, {addresses[0]}).results[0].kind, Kind::Done);
        return;
    }
    QCOMPARE(streamed.results[0].kind, Kind::Cancelled);
    QCOMPARE(streamed.results[1].kind, Kind::Done);
    QCOMPARE(streamed.results[2].kind, Kind::Done);
    QCOMPARE(streamed.bodies[1].size(), 2'000'000);
}

void TestTransports::trustedAndUntrusted_data()
{
    QTest::addColumn<QString>("certificate");  // of make_test_ca.sh's files
    QTest::addColumn<bool>("caFile");          // the test's authority is named
    QTest::addColumn<Kind>("kind");

    QTest::newRow("signed by the test authority, which is named") << "server" << true << Kind::Done;
    QTest::newRow("signed by the test authority, which the system does not know") << "server" << false << Kind::Tls;
    QTest::newRow("self-signed, with the test authority named") << "untrusted" << true << Kind::Tls;
    QTest::newRow("self-signed") << "untrusted" << false << Kind::Tls;
}

// A TLS server is trusted only through the system's authorities or the one named for testing;
// one that nobody vouches for gets no request at all.
void TestTransports::trustedAndUntrusted()
{
    QFETCH(QString, certificate);
    QFETCH(bool, caFile);
    QFETCH(Kind, kind);
    if (keys_.isEmpty())
        QSKIP("openssl is not installed");

    const QByteArray cert = (keys_ + u'/' + certificate + QStringLiteral(".pem")).toLocal8Bit();
    const QByteArray key = (keys_ + u'/' + certificate + QStringLiteral(".key")).toLocal8Bit();
    httplib::SSLServer server(cert.constData(), key.constData());
    QVERIFY(server.is_valid());
    std::atomic<int> hits = 0;
    server.Get("/a.jpg", [&hits](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content(Body(50, 1000), "image/jpeg");
    });
    ServerThread running(server);
    const QString address = QStringLiteral("https://127.0.0.1:%1/a.jpg").arg(running.port());

    Streamed streamed;
    FetchResult page;
    {
        Network network;
        if (caFile)
            network.setCaFileForTesting(keys_ + QStringLiteral("/ca.pem"));
        streamed = Stream(network, {address});
        page = FetchAll(network, {address}, Options()).front();
    }  // its connections close, so the server can stop
    running.stop();
    QCOMPARE(streamed.results[0].kind, kind);
    QCOMPARE(page.result.kind, kind);
    if (kind == Kind::Done) {
        QCOMPARE(streamed.bodies[0], QByteArray::fromStdString(Body(50, 1000)));
        QCOMPARE(hits.load(), 2);
    } else {
        QVERIFY(!streamed.results[0].detail.isEmpty());
        QVERIFY(streamed.bodies[0].isEmpty());
        QCOMPARE(hits.load(), 0);
    }
}

void TestTransports::failureReasons_data()
{
    QTest::addColumn<QString>("address");  // {server}, {refused} and {tls} stand for their origins
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("status");

    QTest::newRow("403") << "{server}/a/refused" << Kind::HttpStatus << 403;
    QTest::newRow("500") << "{server}/a/error" << Kind::HttpStatus << 500;
    QTest::newRow("a stalled answer") << "{server}/stall" << Kind::TimedOut << 0;
    QTest::newRow("a closed port") << "{refused}/a.jpg" << Kind::Connection << 0;
    QTest::newRow("too large") << "{server}/big/0" << Kind::TooLarge << 200;
    QTest::newRow("cancelled") << "{server}/big/1" << Kind::Cancelled << 200;
    QTest::newRow("a redirect to a file address") << "{server}/a/redirect-file" << Kind::Refused << 307;
    QTest::newRow("a redirect to ftp") << "{server}/a/redirect-ftp" << Kind::Refused << 302;
    QTest::newRow("a file address") << "file:///etc/passwd" << Kind::Refused << 0;
    QTest::newRow("an untrusted server") << "{tls}/a.jpg" << Kind::Tls << 0;
}

void TestTransports::tooSlowOrTimedOut_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("nothing within the stall window: timed out") << "/stall" << Kind::TimedOut;
    QTest::newRow("bytes that trickle below the minimum rate: too slow") << "/every-50ms/5" << Kind::TooSlow;
    QTest::newRow("an answer that keeps moving runs as long as it needs") << "/every-50ms/500" << Kind::Done;
}

// With a stall window of 300 ms and a minimum of 1000 bytes a second (300 bytes a window): a
// server that says nothing times out, one that sends 100 bytes a second is too slow, and one that
// sends 10 000 a second for 1.5 s (five windows) arrives whole, with no overall limit to cut it.
void TestTransports::tooSlowOrTimedOut()
{
    QFETCH(QString, path);
    QFETCH(Kind, kind);

    Network network;
    network.setTransferTimeoutMs(300);
    network.setMinimumRate(1000);
    QCOMPARE(network.overallLimitMs(), 0);
    const Streamed streamed = Stream(network, {server_->url(path)});
    QCOMPARE(streamed.results[0].kind, kind);
    if (kind == Kind::Done)
        QCOMPARE(streamed.bodies[0].size(), 500 * 30);
}

void TestTransports::tooSlowRule_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("windowMs");
    QTest::addColumn<qint64>("minimumRate");
    QTest::addColumn<bool>("tooSlow");

    QTest::newRow("just the minimum is enough") << qint64(30'720) << qint64(30'000) << qint64(1024) << false;
    QTest::newRow("one byte short of it is too slow") << qint64(30'719) << qint64(30'000) << qint64(1024) << true;
    QTest::newRow("no minimum: never too slow") << qint64(1) << qint64(30'000) << qint64(0) << false;
    QTest::newRow("a short window asks for less") << qint64(300) << qint64(300) << qint64(1000) << false;
}

void TestTransports::tooSlowRule()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, windowMs);
    QFETCH(qint64, minimumRate);
    QFETCH(bool, tooSlow);
    QCOMPARE(TooSlow(bytes, windowMs, minimumRate), tooSlow);
}

// Each way a transfer can fail ends with its own reason.
void TestTransports::failureReasons()
{
    QFETCH(QString, address);
    QFETCH(Kind, kind);
    QFETCH(int, status);

    std::unique_ptr<httplib::SSLServer> tls;
    std::unique_ptr<ServerThread> tlsRunning;
    if (address.contains(u"{tls}")) {
        if (keys_.isEmpty())
            QSKIP("openssl is not installed");
        tls = std::make_unique<httplib::SSLServer>((keys_ + QStringLiteral("/untrusted.pem")).toLocal8Bit().constData(),
                                                   (keys_ + QStringLiteral("/untrusted.key")).toLocal8Bit().constData());
        tlsRunning = std::make_unique<ServerThread>(*tls);
        address.replace(QStringLiteral("{tls}"), QStringLiteral("https://127.0.0.1:%1").arg(tlsRunning->port()));
    }
    address.replace(QStringLiteral("{server}"), server_->url(QString()));
    address.replace(QStringLiteral("{refused}"), QStringLiteral("http://127.0.0.1:%1").arg(RefusingPort()));

    Network network;
    network.setTransferTimeoutMs(300);
    network.setBodyLimit(BodyKind::Picture, 100'000);
    const bool cancel = kind == Kind::Cancelled;
    const Streamed streamed = Stream(network, {address}, Options(), [&](qsizetype) {
        if (cancel)
            network.cancelTransfers();
        return true;
    });
    const TransferResult& result = streamed.results[0];
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.status, status);
    QCOMPARE(result.detail.isEmpty(), kind == Kind::HttpStatus);
    QCOMPARE(streamed.doneCount[0], 1);
    if (kind != Kind::Cancelled && kind != Kind::TooLarge)
        QVERIFY(streamed.bodies[0].isEmpty());  // an error answer's body, or a redirect's, is never handed over
    if (kind == Kind::Cancelled) {
        network.clearCancel();
    } else {
        // FetchAll tells the same.
        const FetchResult fetched = FetchAll(network, {address}, Options()).front();
        QCOMPARE(fetched.result.kind, kind);
        QCOMPARE(fetched.tooLarge, kind == Kind::TooLarge);
        QVERIFY(!fetched.ok);
        QVERIFY(!fetched.body.contains("root:"));
    }
}

void TestTransports::statusAndError_data()
{
    QTest::addColumn<QString>("path");  // empty: a port where nothing listens
    QTest::addColumn<bool>("statusFails");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("error");  // whether the result tells why no whole answer came
    for (const bool fails : {true, false}) {
        const char* way = fails ? "" : ", error statuses taken";
        QTest::addRow("a picture%s", way) << "/a/plain" << fails << 200 << false;
        QTest::addRow("after a redirect%s", way) << "/a/redirect" << fails << 200 << false;
        QTest::addRow("a refusal%s", way) << "/a/refused" << fails << 403 << false;
        QTest::addRow("a server error%s", way) << "/a/error" << fails << 500 << false;
        QTest::addRow("a refused connection%s", way) << "" << fails << 0 << true;
    }
}

// The final status and, without a whole answer, curl's words for why.
void TestTransports::statusAndError()
{
    QFETCH(QString, path);
    QFETCH(bool, statusFails);
    QFETCH(int, status);
    QFETCH(bool, error);
    const QString address = path.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/a.jpg").arg(RefusingPort())
                                           : server_->url(path);
    Network network;
    const FetchResult result = FetchAll(network, {address}, Options(statusFails)).front();
    QCOMPARE(result.status, status);
    QCOMPARE(!result.error.isEmpty(), error);
    QCOMPARE(result.ok, status == 200 || (status >= 400 && !statusFails));
    QCOMPARE(result.result.ok(), result.ok);
}

// Over HTTP/1.1 a host gets six connections at most, and a page's pictures go over them together.
void TestTransports::http1ConnectionsPerHost()
{
    QStringList addresses;
    for (int i = 0; i < 30; ++i)
        addresses.append(server_->url(QStringLiteral("/slow/%1").arg(i)));
    mostInFlight_ = 0;
    {
        std::lock_guard lock(portsMutex_);
        ports_.clear();
    }
    Network network;
    const Streamed streamed = Stream(network, addresses);
    for (int i = 0; i < 30; ++i)
        QCOMPARE(streamed.bodies[i], QByteArray::fromStdString(Body(i, 500)));
    std::lock_guard lock(portsMutex_);
    QVERIFY2(ports_.size() <= 6, QByteArray::number(qulonglong(ports_.size())).constData());
    QVERIFY(mostInFlight_ <= 6);
    QVERIFY(mostInFlight_ > 1);
}

// Over HTTP/2 one connection carries far more than the old twelve at once; the TLS handshake tells
// that the host speaks it, so every request goes out before the first answer (the server waits
// half a second with each), not six first and the rest once one has answered.
void TestTransports::http2StreamsOnOneConnection()
{
    if (keys_.isEmpty() || Tool("node").isEmpty())
        QSKIP("node or openssl is not installed");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QStringList addresses;
    for (int i = 0; i < 40; ++i) {
        QFile file(root.filePath(QStringLiteral("%1.jpg").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Body(i, 2000)));
        addresses.append(QStringLiteral("/%1.jpg").arg(i));
    }
    H2Server server(root.path(), keys_, 500);
    QVERIFY(server.port() > 0);
    for (QString& address : addresses)
        address = server.url(address);

    Network network;
    network.setCaFileForTesting(keys_ + QStringLiteral("/ca.pem"));
    const Streamed streamed = Stream(network, addresses);
    for (int i = 0; i < 40; ++i) {
        QCOMPARE(streamed.results[i].kind, Kind::Done);
        QCOMPARE(streamed.bodies[i], QByteArray::fromStdString(Body(i, 2000)));
    }
    const FetchResult stats = FetchAll(network, {server.url(QStringLiteral("/stats"))}, Options()).front();
    QVERIFY2(stats.ok, qPrintable(stats.error));
    const QJsonObject json = QJsonDocument::fromJson(stats.body).object();
    QVERIFY2(json.value(QLatin1String("mostInFlightOnOneConnection")).toInt() == 40, stats.body.constData());
    QCOMPARE(json.value(QLatin1String("http2Sessions")).toInt(), json.value(QLatin1String("connections")).toInt());
    QVERIFY2(json.value(QLatin1String("connections")).toInt() <= 2, stats.body.constData());  // the batch's, and the stats'
}

// A stream that the server resets ends as broken off, never as a connection that could not be
// made; the other streams of the connection arrive whole.
void TestTransports::http2StreamReset()
{
    if (keys_.isEmpty() || Tool("node").isEmpty())
        QSKIP("node or openssl is not installed");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QFile file(root.filePath(QStringLiteral("a.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Body(70, 3000)));
    file.close();
    H2Server server(root.path(), keys_, 0);
    QVERIFY(server.port() > 0);

    Network network;
    network.setCaFileForTesting(keys_ + QStringLiteral("/ca.pem"));
    const Streamed streamed = Stream(network, {server.url(QStringLiteral("/reset-before/a.jpg")),
                                               server.url(QStringLiteral("/reset-within/a.jpg")),
                                               server.url(QStringLiteral("/a.jpg"))});
    QCOMPARE(streamed.results[0].kind, Kind::Interrupted);
    QCOMPARE(streamed.results[0].status, 0);
    QCOMPARE(streamed.results[1].kind, Kind::Interrupted);
    QCOMPARE(streamed.results[1].status, 200);
    QCOMPARE(streamed.results[2].kind, Kind::Done);
    QCOMPARE(streamed.bodies[2], QByteArray::fromStdString(Body(70, 3000)));
}

// A server with one worker, which keeps each connection for the next request for a long time:
// once a network has nothing to carry it closes its connections, so another network's request is
// answered rather than left waiting for the worker.
void TestTransports::idleConnectionsLetOthersIn()
{
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(1); };
    server.set_keep_alive_timeout(60);
    server.Get("/one.jpg", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(Body(60, 5000), "image/jpeg");
    });
    ServerThread running(server);
    const QString address = QStringLiteral("http://127.0.0.1:%1/one.jpg").arg(running.port());

    QList<TransferResult> results;
    {
        Network first;
        Network second;
        second.setTransferTimeoutMs(3000);  // far below the server's hold on an idle connection
        results.append(Stream(first, {address}).results[0]);
        results.append(Stream(second, {address}).results[0]);
    }  // both networks close their connections, so the server can stop
    running.stop();
    QCOMPARE(results[0].kind, Kind::Done);
    QCOMPARE(results[1].kind, Kind::Done);
}

QTEST_GUILESS_MAIN(TestTransports)
#include "test_transports.moc"
