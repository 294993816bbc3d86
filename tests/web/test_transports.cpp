// The picture transfers that go by libcurl against the same transfers through Qt Network: the
// same bytes, the same cookies in the jar, the same entries in the disk cache, and a proxy that
// is never gone around. Against a local HTTP server only.

#include "download.h"
#include "network.h"
#include "transfer.h"

#include "test_server.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <memory>
#include <string>
#include <vector>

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
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"fresh for an hour", "/a/max-age", 200, {{"Cache-Control", "max-age=3600"}}, Body(1, 70'000)},
        {"Expires and Last-Modified", "/a/expires", 200,
         {{"Expires", "Thu, 01 Dec 2044 16:00:00 GMT"}, {"Last-Modified", "Tue, 15 Nov 1994 12:45:26 GMT"}},
         Body(2, 3000)},
        {"no directives at all", "/a/plain", 200, {}, Body(3, 100)},
        {"no-store", "/a/no-store", 200, {{"Cache-Control", "no-store"}}, Body(4, 2000)},
        {"no-cache among others", "/a/no-cache", 200, {{"Cache-Control", "public, no-cache, max-age=60"}},
         Body(5, 2000)},
        {"Pragma: no-cache", "/a/pragma", 200, {{"Pragma", "no-cache"}}, Body(6, 2000)},
        {"cookies set", "/a/cookies", 200,
         {{"Set-Cookie", "first=1; Path=/"}, {"Set-Cookie", "second=2; Max-Age=600"}, {"Cache-Control", "max-age=60"}},
         Body(7, 1500)},
        {"repeated headers and warnings", "/a/repeated", 200,
         {{"X-Tag", "one"}, {"X-Tag", "two"}, {"Warning", "110"}, {"Warning", "299 - \"kept\""},
          {"Cache-Control", "max-age=60"}},
         Body(8, 1500)},
        {"a quoted directive", "/a/quoted", 200, {{"Cache-Control", "private=\"Set-Cookie\", max-age=\"30\""}},
         Body(9, 900)},
        {"a redirect without a body", "/a/redirect", 301,
         {{"Location", "/a/max-age"}, {"Cache-Control", "max-age=3600"}}, ""},
        {"a redirect with a body", "/a/redirect-body", 302,
         {{"Location", "http://127.0.0.1:1/elsewhere.jpg"}, {"Cache-Control", "max-age=3600"}}, "moved"},
        {"a redirect to a file address", "/a/redirect-file", 307, {{"Location", "file:///etc/passwd"}}, "moved"},
        {"an empty body", "/a/empty", 200, {{"Cache-Control", "max-age=3600"}}, ""},
        {"a refusal that says keep me", "/a/refused", 403, {{"Cache-Control", "max-age=3600"}}, "no"},
        {"a server error", "/a/error", 500, {}, "broken"},
        {"an encoded body", "/a/deflate", 200, {{"Content-Encoding", "deflate"}, {"Cache-Control", "max-age=60"}},
         Deflated().toStdString()},
    };
    return shapes;
}

// What a network learnt of an address: the probe, the cookies in the jar, and the cache's entry.
struct Seen {
    std::int64_t size = -1;
    QByteArray digest;
    QStringList cookies;
    bool cached = false;
    QNetworkCacheMetaData metaData;
    QByteArray cachedBytes;
};

Seen Probe(Network& network, const QString& cacheFolder, const QString& address, const QString& probeFile)
{
    Seen seen;
    const PictureProbe probe = ProbePictures(network, {address}, {probeFile, {}, true}).front();
    seen.size = probe.size;
    seen.digest = probe.digest;
    for (const QNetworkCookie& cookie : network.manager()->cookieJar()->cookiesForUrl(QUrl(address)))
        seen.cookies.append(QString::fromLatin1(cookie.toRawForm()));
    QNetworkDiskCache cache;
    cache.setCacheDirectory(cacheFolder);
    seen.metaData = cache.metaData(QUrl(address));
    seen.cached = seen.metaData.isValid();
    if (std::unique_ptr<QIODevice> device{cache.data(QUrl(address))})
        seen.cachedBytes = device->readAll();
    return seen;
}

QNetworkCacheMetaData::RawHeaderList WithoutDate(QNetworkCacheMetaData::RawHeaderList headers)
{
    headers.removeIf([](const auto& header) { return header.first.compare("date", Qt::CaseInsensitive) == 0; });
    return headers;
}

// Hands every query a proxy.
class FixedProxyFactory final : public QNetworkProxyFactory {
public:
    explicit FixedProxyFactory(QNetworkProxy proxy) : proxy_(std::move(proxy)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override { return {proxy_}; }

private:
    QNetworkProxy proxy_;
};

} // namespace

class TestTransports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void sameAsQtNetwork_data();
    void sameAsQtNetwork();

    void proxyNeverBypassed_data();
    void proxyNeverBypassed();

    void cachedAnswerNotFetchedAgain();

    void handlerEndsTransfers_data();
    void handlerEndsTransfers();

    void untrustedCertificateFails();

    void statusAndErrorAlike_data();
    void statusAndErrorAlike();

    void idleConnectionsLetOthersIn();

private:
    std::unique_ptr<TestServer> server_;
    QTemporaryDir dir_;
};

void TestTransports::initTestCase()
{
    QVERIFY(dir_.isValid());
    {
        Network probe(QString{});
        if (!probe.curlTransfers())
            QSKIP("built without libcurl, or DUDEDA_NO_CURL set: every transfer goes through Qt Network");
    }
    server_ = std::make_unique<TestServer>();
    for (int i = 0; i < 3; ++i)
        server_->serveBytes("/big/" + std::to_string(i), Body(40 + i, 2'000'000), "image/jpeg", "max-age=3600");
    for (const Shape& shape : Shapes()) {
        server_->http().Get(shape.path, [&shape](const httplib::Request&, httplib::Response& response) {
            response.status = shape.status;
            for (const auto& [name, value] : shape.headers)
                response.set_header(name, value);
            response.set_content(shape.body, "image/jpeg");
        });
    }
}

void TestTransports::sameAsQtNetwork_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("curlCaches");  // whether the curl way keeps the answer as Qt does

    for (const Shape& shape : Shapes())
        QTest::newRow(shape.name) << QString::fromLatin1(shape.path) << (QByteArrayView(shape.path) != "/a/deflate");
}

// Each answer probed by a network that uses curl and by one that does not.
void TestTransports::sameAsQtNetwork()
{
    QFETCH(QString, path);
    QFETCH(bool, curlCaches);

    QTemporaryDir qtCache;
    QTemporaryDir curlCache;
    QVERIFY(qtCache.isValid() && curlCache.isValid());
    Network qtNetwork(qtCache.path());
    qtNetwork.setCurlTransfersUsed(false);
    Network curlNetwork(curlCache.path());
    QVERIFY(curlNetwork.curlTransfers());

    const QString address = server_->url(path);
    const int hitsBefore = server_->hits(path.toStdString());
    const Seen qt = Probe(qtNetwork, qtCache.path(), address, dir_.filePath(QStringLiteral("qt.jpg")));
    const Seen curl = Probe(curlNetwork, curlCache.path(), address, dir_.filePath(QStringLiteral("curl.jpg")));
    QCOMPARE(server_->hits(path.toStdString()) - hitsBefore, 2);

    QCOMPARE(curl.size, qt.size);
    QCOMPARE(curl.digest, qt.digest);
    QCOMPARE(curl.cookies, qt.cookies);

    if (!curlCaches) {
        // Qt keeps such a body as it was sent; the curl way receives it decoded and keeps nothing.
        QVERIFY(!curl.cached);
        return;
    }
    QCOMPARE(curl.cached, qt.cached);
    if (!qt.cached)
        return;
    QCOMPARE(curl.cachedBytes, qt.cachedBytes);
    QCOMPARE(WithoutDate(curl.metaData.rawHeaders()), WithoutDate(qt.metaData.rawHeaders()));
    QCOMPARE(curl.metaData.attributes(), qt.metaData.attributes());
    QCOMPARE(curl.metaData.saveToDisk(), qt.metaData.saveToDisk());
    QCOMPARE(curl.metaData.lastModified(), qt.metaData.lastModified());
    QCOMPARE(curl.metaData.expirationDate().isValid(), qt.metaData.expirationDate().isValid());
    if (qt.metaData.expirationDate().isValid())
        QVERIFY(qAbs(curl.metaData.expirationDate().secsTo(qt.metaData.expirationDate())) <= 5);

    // What the curl way kept reads back through Qt Network, without the network.
    FetchOptions onlyCache;
    onlyCache.userAgent = QStringLiteral("Mozilla/5.0");
    onlyCache.cache = CacheUse::Only;
    onlyCache.errorStatusFails = false;
    const FetchResult fromCurl = FetchAll(curlNetwork, {address}, onlyCache).front();
    const FetchResult fromQt = FetchAll(qtNetwork, {address}, onlyCache).front();
    QCOMPARE(fromCurl.ok, fromQt.ok);
    QCOMPARE(fromCurl.body, fromQt.body);
    QCOMPARE(fromCurl.contentType, fromQt.contentType);
    QCOMPARE(server_->hits(path.toStdString()) - hitsBefore, 2);
}

void TestTransports::proxyNeverBypassed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the manager's proxy") << "manager";
    QTest::newRow("the manager's proxy factory") << "factory";
}

// A transfer that must go through a proxy never goes by curl: with a proxy that refuses, it
// fails as it does through Qt Network.
void TestTransports::proxyNeverBypassed()
{
    QFETCH(QString, how);

    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    Network network(cache.path());
    const QNetworkProxy refusing(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(RefusingPort()));
    if (how == u"manager")
        network.manager()->setProxy(refusing);
    else
        network.manager()->setProxyFactory(new FixedProxyFactory(refusing));

    const QString address = server_->url(QStringLiteral("/a/plain"));
    const int hitsBefore = server_->hits("/a/plain");
    const QString target = dir_.filePath(QStringLiteral("proxied.jpg"));
    QVERIFY(!DownloadFile(network, address, target));
    QCOMPARE(ProbeSizes(network, {address}, dir_.filePath(QStringLiteral("probe.jpg"))), QList<std::int64_t>{-1});
    QCOMPARE(server_->hits("/a/plain") - hitsBefore, 0);
}

// An address the cache holds is read from it through Qt Network: the answer curl brought and
// kept is not fetched again while it is fresh.
void TestTransports::cachedAnswerNotFetchedAgain()
{
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    Network network(cache.path());
    const QString address = server_->url(QStringLiteral("/a/max-age"));
    const int hitsBefore = server_->hits("/a/max-age");
    for (const char* name : {"first.jpg", "second.jpg"}) {
        const SavedPicture saved = SavePictures(network, {{address, dir_.filePath(QLatin1String(name))}}, {}).front();
        QCOMPARE(saved.status, SaveStatus::Saved);
    }
    QCOMPARE(server_->hits("/a/max-age") - hitsBefore, 1);
}

void TestTransports::handlerEndsTransfers_data()
{
    QTest::addColumn<bool>("cancel");  // else the first address's handler gives up
    QTest::newRow("a handler gives its transfer up") << false;
    QTest::newRow("a handler cancels every transfer") << true;
}

// A handler that ends transfers while curl hands it bytes: the transfer ends failed once curl
// returns, every address is done exactly once, and what was given up is not kept.
void TestTransports::handlerEndsTransfers()
{
    QFETCH(bool, cancel);

    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    Network network(cache.path());
    QStringList addresses;
    for (int i = 0; i < 3; ++i)
        addresses.append(server_->url(QStringLiteral("/big/%1").arg(i)));

    QList<int> doneCount(3, 0);
    QList<bool> ok(3, false);
    QList<qint64> bytes(3, 0);
    StreamHandlers handlers;
    handlers.data = [&](qsizetype index, QByteArrayView chunk) {
        bytes[index] += chunk.size();
        if (cancel) {
            network.cancelTransfers();
            return true;
        }
        return index != 0;
    };
    handlers.done = [&](qsizetype index, bool whole, const QByteArray&) {
        ++doneCount[index];
        ok[index] = whole;
    };
    FetchOptions options;
    options.userAgent = QStringLiteral("Mozilla/5.0");
    StreamAll(network, addresses, options, handlers);

    QCOMPARE(doneCount, (QList<int>{1, 1, 1}));
    QNetworkDiskCache kept;
    kept.setCacheDirectory(cache.path());
    if (cancel) {
        QCOMPARE(ok, (QList<bool>{false, false, false}));
        QVERIFY(network.cancelled());
        for (const QString& address : addresses)
            QVERIFY(!kept.metaData(QUrl(address)).isValid());
        return;
    }
    QCOMPARE(ok, (QList<bool>{false, true, true}));
    QCOMPARE(bytes[1], 2'000'000);
    QVERIFY(!kept.metaData(QUrl(addresses[0])).isValid());
    QVERIFY(kept.metaData(QUrl(addresses[1])).isValid());
}

// A server whose certificate nobody vouches for: both ways refuse it before any request is made.
void TestTransports::untrustedCertificateFails()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        QSKIP("openssl is not installed (apt-get install openssl)");
    QTemporaryDir keys;
    QVERIFY(keys.isValid());
    const QString cert = keys.filePath(QStringLiteral("cert.pem"));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    QProcess make;
    make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                         QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                         QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);

    httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    QVERIFY(server.is_valid());
    std::atomic<int> hits = 0;
    server.Get("/a.jpg", [&hits](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content(Body(50, 1000), "image/jpeg");
    });
    ServerThread running(server);
    const int port = running.port();
    const QString address = QStringLiteral("https://127.0.0.1:%1/a.jpg").arg(port);

    for (bool curl : {true, false}) {
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        Network network(cache.path());
        network.setCurlTransfersUsed(curl);
        QCOMPARE(bool(network.curlTransfers()), curl);
        QCOMPARE(ProbeSizes(network, {address}, dir_.filePath(QStringLiteral("tls.jpg"))), QList<std::int64_t>{-1});
        QVERIFY(!DownloadFile(network, address, dir_.filePath(QStringLiteral("tls-file.jpg"))));
    }
    running.stop();
    QCOMPARE(hits.load(), 0);
}

void TestTransports::statusAndErrorAlike_data()
{
    QTest::addColumn<QString>("path");    // empty: a port where nothing listens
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

// Both ways of carrying a transfer tell the final status and, without a whole answer, why.
void TestTransports::statusAndErrorAlike()
{
    QFETCH(QString, path);
    QFETCH(bool, statusFails);
    QFETCH(int, status);
    QFETCH(bool, error);
    const QString address = path.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/a.jpg").arg(RefusingPort())
                                           : server_->url(path);
    for (const bool curl : {true, false}) {
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        Network network(cache.path());
        network.setCurlTransfersUsed(curl);
        FetchOptions options;
        options.userAgent = QStringLiteral("Mozilla/5.0");
        options.errorStatusFails = statusFails;
        const FetchResult result = FetchAll(network, {address}, options).front();
        QCOMPARE(result.status, status);
        QCOMPARE(!result.error.isEmpty(), error);
        QCOMPARE(result.ok, status == 200 || (status >= 400 && !statusFails));
    }
}

// A server with one worker, which keeps each connection for the next request for a long time:
// once curl has nothing to carry it closes its connections, so Qt Network's request (here from
// another network that does not use curl) is answered rather than left waiting for the worker.
void TestTransports::idleConnectionsLetOthersIn()
{
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(1); };
    server.set_keep_alive_timeout(60);
    server.Get("/one.jpg", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(Body(60, 5000), "image/jpeg");
    });
    ServerThread running(server);
    const int port = running.port();
    const QString address = QStringLiteral("http://127.0.0.1:%1/one.jpg").arg(port);

    QList<std::int64_t> byCurl;
    QList<std::int64_t> byQt;
    {
        QTemporaryDir curlCache;
        QTemporaryDir qtCache;
        QVERIFY(curlCache.isValid() && qtCache.isValid());
        Network curlNetwork(curlCache.path());
        QVERIFY(curlNetwork.curlTransfers());
        Network qtNetwork(qtCache.path());
        qtNetwork.setCurlTransfersUsed(false);
        qtNetwork.setTransferTimeoutMs(3000);  // far below the server's hold on an idle connection
        byCurl = ProbeSizes(curlNetwork, {address}, dir_.filePath(QStringLiteral("idle1.jpg")));
        byQt = ProbeSizes(qtNetwork, {address}, dir_.filePath(QStringLiteral("idle2.jpg")));
    }  // both networks close their connections, so the server can stop
    running.stop();
    QCOMPARE(byCurl, QList<std::int64_t>{5000});
    QCOMPARE(byQt, QList<std::int64_t>{5000});
}

QTEST_GUILESS_MAIN(TestTransports)
#include "test_transports.moc"
