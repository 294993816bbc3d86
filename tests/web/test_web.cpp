// Tests of web/: page fetches, downloads, size probes, size texts and data addresses, against a
// local HTTP server only.

#include "data_url.h"
#include "download.h"
#include "network.h"
#include "size_text.h"
#include "web_page.h"

#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// How long the stalling routes keep quiet: well beyond the short time-outs that rows set.
constexpr auto kStall = 2000ms;
constexpr int kShortTimeoutMs = 400;

const QString kDownloadAgent = QStringLiteral("Vantiro-Test-Agent/2.0");
const QByteArray kOldBytes = "the picture that was there before";

// The marketplace names as their pages send them, in GBK.
const QByteArray kTaobaoGbk = "\xCC\xD4\xB1\xA6\xCD\xF8";  // 淘宝网
const QByteArray kTmallGbk = "\xCC\xEC\xC3\xA8";           // 天猫
const QByteArray kEmojiGb18030 = "\x94\x39\xFC\x36";       // 😀, four bytes, GB18030 only

// Distinct, deterministic picture bytes (all byte values occur, not only text).
QByteArray Picture(int seed, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((seed * 31 + i * 7 + i / 256) & 0xFF);
    return bytes;
}

const QByteArray kPictureA = Picture(1, 1000);
const QByteArray kPictureB = Picture(2, 2345);
const QByteArray kPictureC = Picture(3, 77);
const QByteArray kPictureSlow = Picture(4, 5000);

// A page well over 64 KiB whose two-byte characters straddle the chunks it is sent in.
std::pair<QByteArray, QString> BigPage()
{
    QByteArray bytes;
    QString text;
    for (int line = 0; line < 10'000; ++line) {
        const QByteArray number = QByteArray::number(line).rightJustified(5, '0');
        bytes += number + ' ' + kTaobaoGbk + kTmallGbk + '\n';
        text += QString::fromLatin1(number) + QStringLiteral(" 淘宝网天猫\n");
    }
    return {bytes, text};
}

std::string ToStd(const QByteArray& bytes)
{
    return bytes.toStdString();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QList<qint64> ToQint64(const QList<std::int64_t>& sizes)
{
    QList<qint64> converted;
    for (std::int64_t size : sizes)
        converted.append(qint64(size));
    return converted;
}

// Records the progress calls of one batch.
struct ProgressLog {
    QList<std::pair<int, int>> calls;
    FetchProgress callback()
    {
        return [this](int done, int total) { calls.append({done, total}); };
    }
};

} // namespace

class TestWeb final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void getWebPage_data();
    void getWebPage();

    void downloadFile_data();
    void downloadFile();

    void downloadCache_data();
    void downloadCache();

    void probeSizes_data() { addBatchRows(); }
    void probeSizes();

    void downloadFiles_data() { addBatchRows(); }
    void downloadFiles();

    void formatSizeText_data();
    void formatSizeText();

    void fileSize_data();
    void fileSize();

    void decodeDataUrl_data();
    void decodeDataUrl();

private:
    void addBatchRows();
    QString resolve(QString address) const;
    // The server paths among the addresses, each once.
    QSet<std::string> serverPaths(const QStringList& addresses) const;

    std::unique_ptr<TestServer> server_;
    int refusingPort_ = 0;
    QTemporaryDir files_;
    QString localFile_;  // a file on this machine that no fetch may read
    QString bigPageText_;
};

void TestWeb::initTestCase()
{
    QVERIFY(files_.isValid());
    localFile_ = files_.filePath(QStringLiteral("local.txt"));
    QVERIFY(WriteAll(localFile_, "a local file that must stay local"));

    server_ = std::make_unique<TestServer>();
    refusingPort_ = RefusingPort();
    httplib::Server& http = server_->http();

    server_->serveBytes("/pic/a.jpg", ToStd(kPictureA));
    server_->serveBytes("/pic/b.png", ToStd(kPictureB), "image/png");
    server_->serveBytes("/pic/c.gif", ToStd(kPictureC), "image/gif");
    http.Get("/pic/slow.jpg", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(400ms);
        response.set_content(ToStd(kPictureSlow), "image/jpeg");
    });
    server_->serveBytes("/cache/fresh.jpg", ToStd(kPictureA), "image/jpeg", "max-age=3600");
    server_->serveBytes("/cache/no-store.jpg", ToStd(kPictureB), "image/jpeg", "no-store");

    server_->serveBytes("/gbk/taobao", ToStd("<html><head><title>Item - " + kTaobaoGbk + "</title></head></html>"),
                        "text/html");
    server_->serveBytes("/gbk/tmall", ToStd("<html><head><title>Item - " + kTmallGbk + "</title></head></html>"),
                        "text/html");
    server_->serveBytes("/declares-utf8",
                        ToStd("<html><head><meta charset=\"utf-8\"><title>" + kTmallGbk + kEmojiGb18030
                              + "</title></head></html>"),
                        "text/html; charset=utf-8");
    server_->serveBytes("/empty", std::string(), "text/html");

    auto [bigBytes, bigText] = BigPage();
    bigPageText_ = bigText;
    http.Get("/big", [bytes = ToStd(bigBytes)](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/html", [bytes](size_t offset, httplib::DataSink& sink) {
            constexpr size_t kChunk = 4099;  // odd, so GBK characters are cut in two
            if (offset < bytes.size())
                sink.write(bytes.data() + offset, std::min(kChunk, bytes.size() - offset));
            else
                sink.done();
            return true;
        });
    });

    http.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.status = std::stoi(request.matches[1]);
        response.set_content("error page " + std::string(request.matches[1]) + " " + ToStd(kTaobaoGbk),
                             "text/html");
    });
    http.Get("/echo-agent", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value("User-Agent"), "text/plain");
    });

    http.Get("/redirect/picture", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/pic/a.jpg");
    });
    http.Get("/redirect/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/gbk/taobao");
    });
    // /redirect/chain/N: N more redirects, 301 and 302 in turn, then the Taobao page.
    http.Get(R"(/redirect/chain/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const int more = std::stoi(request.matches[1]);
        response.set_redirect(more == 0 ? "/gbk/taobao" : "/redirect/chain/" + std::to_string(more - 1),
                              more % 2 == 0 ? 302 : 301);
    });
    http.Get("/redirect/endless", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/redirect/endless");
    });
    http.Get("/redirect/file",
             [target = QUrl::fromLocalFile(localFile_).toString().toStdString()](const httplib::Request&,
                                                                                 httplib::Response& response) {
                 response.set_redirect(target);
             });

    // Quiet from the start, then an answer far too late.
    http.Get("/stall/before", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(kStall);
        response.set_content(ToStd(kPictureA), "image/jpeg");
    });
    // The first bytes, then quiet, then the rest far too late.
    http.Get("/stall/halfway", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("image/jpeg", [](size_t offset, httplib::DataSink& sink) {
            if (offset == 0) {
                sink.write("first half ", 11);
                return true;
            }
            std::this_thread::sleep_for(kStall);
            sink.write("second half", 11);
            sink.done();
            return true;
        });
    });
}

QString TestWeb::resolve(QString address) const
{
    address.replace(QStringLiteral("{server}"), server_->url(QString()));
    address.replace(QStringLiteral("{hostport}"), QStringLiteral("127.0.0.1:%1").arg(server_->port()));
    address.replace(QStringLiteral("{refused}"), QStringLiteral("http://127.0.0.1:%1").arg(refusingPort_));
    address.replace(QStringLiteral("{file}"), QUrl::fromLocalFile(localFile_).toString());
    return address;
}

QSet<std::string> TestWeb::serverPaths(const QStringList& addresses) const
{
    const QString base = server_->url(QString());
    QSet<std::string> paths;
    for (const QString& address : addresses) {
        if (address.startsWith(base))
            paths.insert(address.mid(base.size()).toStdString());
    }
    return paths;
}

// ---------------------------------------------------------------------------------------------
// GetWebPage

void TestWeb::getWebPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("timeoutMs");  // 0: the default
    QTest::addColumn<QString>("expected");

    QTest::newRow("a body over 64 KiB in chunks comes back whole and in order")
        << "{server}/big" << 0 << bigPageText_;
    QTest::newRow("a GBK title with 淘宝网") << "{server}/gbk/taobao" << 0
                                             << "<html><head><title>Item - 淘宝网</title></head></html>";
    QTest::newRow("a GBK title with 天猫") << "{server}/gbk/tmall" << 0
                                           << "<html><head><title>Item - 天猫</title></head></html>";
    QTest::newRow("a page declaring UTF-8 is still read as GB18030")
        << "{server}/declares-utf8" << 0 << "<html><head><meta charset=\"utf-8\"><title>天猫😀</title></head></html>";
    QTest::newRow("404 gives its body") << "{server}/status/404" << 0 << "error page 404 淘宝网";
    QTest::newRow("500 gives its body") << "{server}/status/500" << 0 << "error page 500 淘宝网";
    QTest::newRow("the request says Internet Explorer 6.0") << "{server}/echo-agent" << 0 << "Internet Explorer 6.0";
    QTest::newRow("a redirect is followed") << "{server}/redirect/page" << 0
                                            << "<html><head><title>Item - 淘宝网</title></head></html>";
    // Qt 6.4 following redirects by itself lost such a page, or crashed on it compressed.
    QTest::newRow("five redirects in a row are followed")
        << "{server}/redirect/chain/4" << 0 << "<html><head><title>Item - 淘宝网</title></head></html>";
    QTest::newRow("an empty body") << "{server}/empty" << 0 << QString();

    QTest::newRow("a refused connection") << "{refused}/gbk/taobao" << 0 << QString();
    QTest::newRow("an empty address") << "" << 0 << QString();
    QTest::newRow("a file address") << "{file}" << 0 << QString();
    QTest::newRow("a redirect to a file address") << "{server}/redirect/file" << 0 << QString();
    QTest::newRow("endless redirects") << "{server}/redirect/endless" << 0 << QString();
    QTest::newRow("no scheme before a numeric host") << "{hostport}/gbk/taobao" << 0 << QString();
    QTest::newRow("no scheme before a host name")
        << QStringLiteral("localhost:%1/gbk/taobao").arg(server_->port()) << 0 << QString();

    // Guards against waiting for a server that never answers.
    QTest::newRow("a server quiet from the start") << "{server}/stall/before" << kShortTimeoutMs << QString();
    QTest::newRow("a server quiet after the first bytes gives those bytes")
        << "{server}/stall/halfway" << kShortTimeoutMs << "first half ";
}

void TestWeb::getWebPage()
{
    QFETCH(QString, address);
    QFETCH(int, timeoutMs);
    QFETCH(QString, expected);

    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    Network network(cache.path());
    if (timeoutMs > 0)
        network.setTransferTimeoutMs(timeoutMs);

    const QString page = GetWebPage(network, resolve(address));
    QCOMPARE(page.size(), expected.size());
    QCOMPARE(page, expected);
}

// ---------------------------------------------------------------------------------------------
// DownloadFile

void TestWeb::downloadFile_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("target");  // {dir}: the test's folder
    QTest::addColumn<int>("timeoutMs");   // 0: the default
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("expected");  // the target's bytes after a success

    const QString target = QStringLiteral("{dir}/target.jpg");

    QTest::newRow("a picture replaces the existing target") << "{server}/pic/a.jpg" << target << 0 << true
                                                            << kPictureA;
    QTest::newRow("a redirect to a picture is followed") << "{server}/redirect/picture" << target << 0 << true
                                                         << kPictureA;
    QTest::newRow("the download user agent is sent") << "{server}/echo-agent" << target << 0 << true
                                                     << kDownloadAgent.toUtf8();
    QTest::newRow("a base64 data address") << "data:image/gif;base64,R0lGODlhAQABAAAAACw=" << target << 0 << true
                                           << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x2c", 14);
    QTest::newRow("a plain data address") << "data:text/plain,hello%20world" << target << 0 << true
                                          << QByteArray("hello world");

    QTest::newRow("404 fails") << "{server}/status/404" << target << 0 << false << QByteArray();
    QTest::newRow("500 fails") << "{server}/status/500" << target << 0 << false << QByteArray();
    QTest::newRow("a refused connection fails") << "{refused}/pic/a.jpg" << target << 0 << false << QByteArray();
    QTest::newRow("a redirect to a file address fails") << "{server}/redirect/file" << target << 0 << false
                                                        << QByteArray();
    QTest::newRow("endless redirects fail") << "{server}/redirect/endless" << target << 0 << false << QByteArray();
    QTest::newRow("a file address fails") << "{file}" << target << 0 << false << QByteArray();
    QTest::newRow("malformed base64 data fails") << "data:image/png;base64,@@@@" << target << 0 << false
                                                 << QByteArray();
    // Half a picture must not take the place of a whole one.
    QTest::newRow("a transfer that stalls halfway fails")
        << "{server}/stall/halfway" << target << kShortTimeoutMs << false << QByteArray();
    QTest::newRow("a target in a missing folder fails")
        << "{server}/pic/a.jpg" << "{dir}/no-such-folder/target.jpg" << 0 << false << QByteArray();
}

void TestWeb::downloadFile()
{
    QFETCH(QString, address);
    QFETCH(QString, target);
    QFETCH(int, timeoutMs);
    QFETCH(bool, ok);
    QFETCH(QByteArray, expected);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    network.setDownloadUserAgent(kDownloadAgent);
    if (timeoutMs > 0)
        network.setTransferTimeoutMs(timeoutMs);

    target.replace(QStringLiteral("{dir}"), dir.path());
    const bool folderExists = QFileInfo(QFileInfo(target).path()).isDir();
    if (folderExists)
        QVERIFY(WriteAll(target, kOldBytes));

    QCOMPARE(DownloadFile(network, resolve(address), target), ok);
    if (ok)
        QCOMPARE(ReadAll(target), expected);
    else if (folderExists)
        QCOMPARE(ReadAll(target), kOldBytes);
    else
        QVERIFY(!QFile::exists(target));
    // Nothing is left beside the target.
    if (folderExists)
        QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files), QStringList{QStringLiteral("target.jpg")});
}

void TestWeb::downloadCache_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("serverHits");

    QTest::newRow("a picture fresh for an hour comes from the cache the second time")
        << "/cache/fresh.jpg" << kPictureA << 1;
    QTest::newRow("a no-store picture is fetched each time") << "/cache/no-store.jpg" << kPictureB << 2;
}

void TestWeb::downloadCache()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(int, serverHits);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());

    const int hitsBefore = server_->hits(path.toStdString());
    for (const QString& name : {QStringLiteral("first.jpg"), QStringLiteral("second.jpg")}) {
        QVERIFY(DownloadFile(network, server_->url(path), dir.filePath(name)));
        QCOMPARE(ReadAll(dir.filePath(name)), bytes);
    }
    QCOMPARE(server_->hits(path.toStdString()) - hitsBefore, serverHits);
}

// ---------------------------------------------------------------------------------------------
// DownloadFiles and ProbeSizes: a batch must end exactly as the same downloads made one at a time.

void TestWeb::addBatchRows()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QList<qint64>>("sizes");      // -1 for a failed download
    QTest::addColumn<QByteArray>("lastWhole");     // the last picture that arrived
    QTest::addColumn<bool>("anyArrived");

    const QString a = QStringLiteral("{server}/pic/a.jpg");
    const QString b = QStringLiteral("{server}/pic/b.png");
    const QString c = QStringLiteral("{server}/pic/c.gif");
    const QString slow = QStringLiteral("{server}/pic/slow.jpg");
    const QString missing = QStringLiteral("{server}/status/404");
    const QString refused = QStringLiteral("{refused}/pic/a.jpg");

    QTest::newRow("every picture arrives") << QStringList{a, b, c} << QList<qint64>{1000, 2345, 77} << kPictureC
                                           << true;
    QTest::newRow("failures measure -1 and keep the last whole picture")
        << QStringList{a, missing, b, refused, QStringLiteral("data:image/png;base64,@@@@"), missing}
        << QList<qint64>{1000, -1, 2345, -1, -1, -1} << kPictureB << true;
    // The slow picture arrives last but stands first: the probe must hold the later one.
    QTest::newRow("a slow picture first does not end in the probe")
        << QStringList{slow, a} << QList<qint64>{5000, 1000} << kPictureA << true;
    QTest::newRow("a slow picture last ends in the probe")
        << QStringList{a, slow, missing} << QList<qint64>{1000, 5000, -1} << kPictureSlow << true;
    QTest::newRow("duplicated addresses") << QStringList{a, b, a, slow, b, slow}
                                          << QList<qint64>{1000, 2345, 1000, 5000, 2345, 5000} << kPictureSlow
                                          << true;
    QTest::newRow("data addresses among pictures")
        << QStringList{QStringLiteral("data:image/gif;base64,R0lGODlh"), a, QStringLiteral("data:,hello")}
        << QList<qint64>{6, 1000, 5} << QByteArray("hello") << true;
    QTest::newRow("nothing arrives") << QStringList{missing, refused} << QList<qint64>{-1, -1} << QByteArray()
                                     << false;
    QTest::newRow("no address") << QStringList{} << QList<qint64>{} << QByteArray() << false;
}

void TestWeb::probeSizes()
{
    QFETCH(QStringList, addresses);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QByteArray, lastWhole);
    QFETCH(bool, anyArrived);

    for (QString& address : addresses)
        address = resolve(address);
    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());

    // The batch.
    const QSet<std::string> paths = serverPaths(addresses);
    QMap<std::string, int> hitsBefore;
    for (const std::string& path : paths)
        hitsBefore[path] = server_->hits(path);

    Network network(cache.path());
    const QString probe = dir.filePath(QStringLiteral("1.jpg"));
    ProgressLog progress;
    const QList<qint64> batchSizes = ToQint64(ProbeSizes(network, addresses, probe, progress.callback()));

    QCOMPARE(batchSizes, sizes);
    QCOMPARE(QFile::exists(probe), anyArrived);
    if (anyArrived)
        QCOMPARE(ReadAll(probe), lastWhole);
    for (const std::string& path : paths)
        QVERIFY2(server_->hits(path) - hitsBefore[path] == 1, path.c_str());
    const int n = int(addresses.size());
    if (n > 0)
        QCOMPARE(progress.calls.last(), std::make_pair(n, n));
    else
        QVERIFY(progress.calls.isEmpty());

    // The same probes one at a time, each download over the probe file and then a look at it.
    QTemporaryDir oneCache;
    QVERIFY(oneCache.isValid());
    Network oneNetwork(oneCache.path());
    const QString oneProbe = dir.filePath(QStringLiteral("one.jpg"));
    QList<qint64> oneSizes;
    for (const QString& address : addresses)
        oneSizes.append(DownloadFile(oneNetwork, address, oneProbe) ? qint64(FileSize(oneProbe)) : -1);
    QCOMPARE(batchSizes, oneSizes);
    QCOMPARE(QFile::exists(probe), QFile::exists(oneProbe));
    QCOMPARE(ReadAll(probe), ReadAll(oneProbe));
}

void TestWeb::downloadFiles()
{
    QFETCH(QStringList, addresses);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QByteArray, lastWhole);
    QFETCH(bool, anyArrived);

    for (QString& address : addresses)
        address = resolve(address);
    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    const int n = int(addresses.size());

    // Every job into a target of its own that holds an older file.
    QList<DownloadJob> jobs;
    for (int i = 0; i < n; ++i) {
        jobs.append({addresses[i], dir.filePath(QStringLiteral("batch%1.jpg").arg(i))});
        QVERIFY(WriteAll(jobs[i].target, kOldBytes));
    }
    const QSet<std::string> paths = serverPaths(addresses);
    QMap<std::string, int> hitsBefore;
    for (const std::string& path : paths)
        hitsBefore[path] = server_->hits(path);

    Network network(cache.path());
    ProgressLog progress;
    const QList<bool> saved = DownloadFiles(network, jobs, progress.callback());

    QCOMPARE(saved.size(), n);
    for (int i = 0; i < n; ++i) {
        QCOMPARE(saved[i], sizes[i] >= 0);
        QCOMPARE(qint64(FileSize(jobs[i].target)), saved[i] ? sizes[i] : qint64(kOldBytes.size()));
    }
    for (const std::string& path : paths)
        QVERIFY2(server_->hits(path) - hitsBefore[path] == 1, path.c_str());
    if (n > 0)
        QCOMPARE(progress.calls.last(), std::make_pair(n, n));
    else
        QVERIFY(progress.calls.isEmpty());

    // Every job into one shared target: the last one in list order that arrived stays.
    const QString shared = dir.filePath(QStringLiteral("shared.jpg"));
    QVERIFY(WriteAll(shared, kOldBytes));
    QList<DownloadJob> sharedJobs;
    for (const QString& address : addresses)
        sharedJobs.append({address, shared});
    QCOMPARE(DownloadFiles(network, sharedJobs), saved);
    QCOMPARE(ReadAll(shared), anyArrived ? lastWhole : kOldBytes);

    // The same downloads one at a time.
    QTemporaryDir oneCache;
    QVERIFY(oneCache.isValid());
    Network oneNetwork(oneCache.path());
    for (int i = 0; i < n; ++i) {
        const QString one = dir.filePath(QStringLiteral("one%1.jpg").arg(i));
        QVERIFY(WriteAll(one, kOldBytes));
        QCOMPARE(DownloadFile(oneNetwork, addresses[i], one), saved[i]);
        QCOMPARE(ReadAll(jobs[i].target), ReadAll(one));
    }
}

// ---------------------------------------------------------------------------------------------
// Size texts

void TestWeb::formatSizeText_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char* name;
        qint64 size;
        const char* text;
    };
    // Each unit is used only above its power of two; halves round away from zero.
    const Case cases[] = {
        {"no file", -1, "-1B"},
        {"zero keeps its zero", 0, "0B"},
        {"one byte", 1, "1B"},
        {"1,023 bytes are grouped", 1'023, "1,023B"},
        {"1,024 bytes stay bytes", 1'024, "1,024B"},
        {"1,025 bytes are 1K without the leading zero", 1'025, "1K"},
        {"1,536 bytes round up to 2K", 1'536, "2K"},
        {"2,560 bytes round half away from zero to 3K", 2'560, "3K"},
        {"9,727 bytes are 9K", 9'727, "9K"},
        {"9,728 bytes are 10K", 9'728, "10K"},
        {"10,240 bytes are 10K", 10'240, "10K"},
        {"51,200 bytes are 50K", 51'200, "50K"},
        {"1,048,575 bytes round up to 1,024K", 1'048'575, "1,024K"},
        {"1,048,576 bytes stay kilobytes", 1'048'576, "1,024K"},
        {"1,048,577 bytes are 1.00M", 1'048'577, "1.00M"},
        {"1,572,864 bytes are 1.50M", 1'572'864, "1.50M"},
        {"1,073,741,824 bytes stay megabytes", 1'073'741'824, "1,024.00M"},
        {"1,073,741,825 bytes are 1.00G", 1'073'741'825, "1.00G"},
        {"2^31 bytes keep the G form", 2'147'483'648, "2.00G"},
        {"5,368,709,120 bytes are 5.00G", 5'368'709'120, "5.00G"},
        {"hundredths round half away from zero", 1'179'648, "1.13M"},
        {"gigabytes are grouped", 1'099'511'627'776, "1,024.00G"},
        // Sizes whose hundredths no longer fit a signed 64-bit number when multiplied first.
        {"largest size whose hundredths fit", 92'233'720'368'547'758, "85,899,345.92G"},
        {"smallest size whose hundredths overflow", 92'233'720'368'547'759, "85,899,345.92G"},
        {"2^62 bytes", 4'611'686'018'427'387'904, "4,294,967,296.00G"},
        {"largest size rounds up into the next whole number", INT64_MAX, "8,589,934,592.00G"},
        {"one below a gigabyte multiple rounds up", 3'221'225'471, "3.00G"},
        {"negative sizes are bytes", -1'025, "-1,025B"},
        {"two below zero", -2, "-2B"},
        {"smallest size", INT64_MIN, "-9,223,372,036,854,775,808B"},
    };
    for (const Case& c : cases) {
        QTest::addRow("%s", c.name) << c.size << QStringLiteral(",") << QStringLiteral(".")
                                    << QString::fromUtf8(c.text);
    }

    // Another locale's pair, taken as given.
    const Case swapped[] = {
        {"no file", -1, "-1B"},
        {"1,023 bytes", 1'023, "1.023B"},
        {"1,048,576 bytes", 1'048'576, "1.024K"},
        {"1,572,864 bytes", 1'572'864, "1,50M"},
        {"1,073,741,824 bytes", 1'073'741'824, "1.024,00M"},
        {"5,368,709,120 bytes", 5'368'709'120, "5,00G"},
    };
    for (const Case& c : swapped) {
        QTest::addRow("swapped separators: %s", c.name) << c.size << QStringLiteral(".") << QStringLiteral(",")
                                                        << QString::fromUtf8(c.text);
    }
}

void TestWeb::formatSizeText()
{
    QFETCH(qint64, size);
    QFETCH(QString, group);
    QFETCH(QString, point);
    QFETCH(QString, expected);

    QCOMPARE(FormatSizeText(std::int64_t(size), group, point), expected);
}

void TestWeb::fileSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");

    QTest::newRow("no file") << "missing" << qint64(-1) << "-1B";
    QTest::newRow("a folder") << "folder" << qint64(-1) << "-1B";
    QTest::newRow("an empty file") << "file" << qint64(0) << "0B";
    QTest::newRow("a file of 1,536 bytes") << "file" << qint64(1'536) << "2K";
}

void TestWeb::fileSize()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("entry"));
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("entry")));
    else if (kind == QStringLiteral("file"))
        QVERIFY(WriteAll(path, QByteArray(size, 'x')));

    QCOMPARE(qint64(FileSize(path)), size);
    QCOMPARE(GetFileSizeText(path), text);
}

// ---------------------------------------------------------------------------------------------
// Data addresses

void TestWeb::decodeDataUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("base64") << "data:image/png;base64,iVBORw0KGgo=" << true
                            << QByteArray("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("base64 in upper case") << "DATA:image/png;BASE64,QUJD" << true << QByteArray("ABC");
    QTest::newRow("base64 with percent-encoded padding") << "data:;base64,QQ%3D%3D" << true << QByteArray("A");
    QTest::newRow("base64 broken by blanks and line ends") << "data:;base64,QU\r\nJ D" << true << QByteArray("ABC");
    QTest::newRow("percent-encoded") << "data:text/plain,a%20b%2C%E6%B7%98" << true
                                     << QByteArray("a b,\xE6\xB7\x98");
    QTest::newRow("plain text with commas after the first") << "data:,x,y" << true << QByteArray("x,y");
    QTest::newRow("an empty payload") << "data:," << true << QByteArray();
    QTest::newRow("malformed base64") << "data:image/png;base64,@@@@" << false << QByteArray();
    QTest::newRow("a missing comma") << "data:image/png;base64" << false << QByteArray();
    QTest::newRow("no data address") << "http://127.0.0.1/pic.jpg" << false << QByteArray();
}

void TestWeb::decodeDataUrl()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);

    const std::optional<QByteArray> decoded = DecodeDataUrl(address);
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(*decoded, bytes);
}

QTEST_GUILESS_MAIN(TestWeb)
#include "test_web.moc"
