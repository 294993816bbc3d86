// Tests of web/: page fetches, downloads, size probes, size texts and data addresses, against a
// local HTTP server only.

#include "ansi_codepage.h"
#include "cookie_jar.h"
#include "data_url.h"
#include "download.h"
#include "network.h"
#include "page_text.h"
#include "referer.h"
#include "referrer_policy.h"
#include "same_site.h"
#include "size_text.h"
#include "web_page.h"

#include "small_disk.h"
#include "test_server.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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

// The first bytes of each picture type, then picture-like bytes.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + Picture(11, 3000);
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16) + Picture(12, 2000);
const QByteArray kWebp = QByteArray("RIFF\x00\x10\x00\x00WEBPVP8 ", 16) + Picture(13, 2500);
const QByteArray kBigJpeg = QByteArray("\xFF\xD8\xFF\xE1", 4) + Picture(14, 600'000);

QByteArray HeldPicture(int seed)
{
    return QByteArray("\xFF\xD8\xFF\xDB", 4) + Picture(20 + seed, 200'000);
}

QByteArray NoStorePicture(int seed)
{
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + Picture(30 + seed, 3000 + seed);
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
    void webPageTellsWhatCame_data();
    void webPageTellsWhatCame();

    void downloadFile_data();
    void downloadFile();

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

    void refererHeaderValue_data();
    void refererHeaderValue();

    void requestHeaders_data();
    void requestHeaders();

    void referrerPolicyOf_data();
    void referrerPolicyOf();

    void refererFor_data();
    void refererFor();

    void strictestReferer_data();
    void strictestReferer();

    void refererAtEveryHop_data();
    void refererAtEveryHop();

    void sameSiteHosts_data();
    void sameSiteHosts();

    void sameSiteCookies_data();
    void sameSiteCookies();

    void cookiesAtEveryHop_data();
    void cookiesAtEveryHop();

    void secureCookieFromHttpRefused();
    void secureCookiesKept_data();
    void secureCookiesKept();
    void pagePolicyHeader();

    void refusalNotCached_data();
    void refusalNotCached();

    void decodePageText_data();
    void decodePageText();

    void savePictures_data();
    void savePictures();

    void fullDiskNamesFileAndError_data();
    void fullDiskNamesFileAndError();
    void interruptedSave_data();
    void interruptedSave();

    void cancelledNetwork_data();
    void cancelledNetwork();

    void overallLimit_data();
    void overallLimit();

    void probeCandidateFails_data();
    void probeCandidateFails();

    void probeHeadAndDigest();
    void storeAnswersLaterPasses();
    void saveAfterHarvestTransfersNothing();

    void cleanupTestCase();

private:
    void addBatchRows();
    void addRoutes();
    QString resolve(QString address) const;
    // The address with {a} as the server's 127.0.0.1 and {b} as its localhost: two origins, and
    // two sites, of one server.
    QString hosts(QString address) const;
    // The server paths among the addresses, each once.
    QSet<std::string> serverPaths(const QStringList& addresses) const;

    std::unique_ptr<TestServer> server_;
    int refusingPort_ = 0;
    QTemporaryDir files_;
    QString localFile_;  // a file on this machine that no fetch may read
    QString bigPageText_;

    // The Referer and Cookie headers of the last request to each /seen/ path; absent headers
    // are recorded as "(none)".
    std::mutex seenMutex_;
    std::map<std::string, std::pair<std::string, std::string>> seen_;
    std::pair<std::string, std::string> seen(const std::string& path)
    {
        std::lock_guard lock(seenMutex_);
        return seen_[path];
    }

    // The /hold/ routes send half a picture and then wait for this.
    std::mutex holdMutex_;
    std::condition_variable holdWake_;
    int generation_ = 0;  // a held answer goes on once this differs from its start
    void release()
    {
        {
            std::lock_guard lock(holdMutex_);
            ++generation_;
        }
        holdWake_.notify_all();
    }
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
    server_->serveBytes("/pic/large.jpg", ToStd(kJpeg + QByteArray(200'000, 'x')));
    http.Get("/pic/slow.jpg", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(400ms);
        response.set_content(ToStd(kPictureSlow), "image/jpeg");
    });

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

    addRoutes();
}


void TestWeb::addRoutes()
{
    httplib::Server& http = server_->http();

    http.Get(R"(/seen/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        const auto header = [&request](const char* name) {
            return request.has_header(name) ? request.get_header_value(name) : std::string("(none)");
        };
        {
            std::lock_guard lock(seenMutex_);
            seen_[request.path] = {header("Referer"), header("Cookie")};
        }
        response.set_content(ToStd(kJpeg), "image/jpeg");
    });
    http.Get("/redirect/seen", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/seen/after-redirect");
    });
    // /hop/<name>?to=<address>: recorded as /seen/ is, then sent on to the address.
    http.Get(R"(/hop/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        const auto header = [&request](const char* name) {
            return request.has_header(name) ? request.get_header_value(name) : std::string("(none)");
        };
        {
            std::lock_guard lock(seenMutex_);
            seen_[request.path] = {header("Referer"), header("Cookie")};
        }
        response.set_redirect(request.get_param_value("to"), 302);
    });
    // A Secure cookie and an open one, set over plain http.
    http.Get("/set-cookies/secure", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "sec=1; Secure; Path=/");
        response.set_header("Set-Cookie", "open=1; Path=/");
        response.set_content(ToStd(kJpeg), "image/jpeg");
    });
    http.Get("/policy/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Referrer-Policy", "unsafe-url, no-referrer, made-up");
        response.set_content("<html><head><title>t</title></head></html>", "text/html");
    });

    // Refusals that say they may be kept for an hour.
    http.Get("/guard/cookie", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Cache-Control", "max-age=3600");
        if (request.get_header_value("Cookie").find("session=abc") == std::string::npos) {
            response.status = 403;
            response.set_content("no cookie, no picture", "text/plain");
            return;
        }
        response.set_content(ToStd(kJpeg), "image/jpeg");
    });
    // As hotlink checks do: the Referer's host, which its origin alone names too.
    http.Get("/guard/referer", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Cache-Control", "max-age=3600");
        if (request.get_header_value("Referer").rfind("http://item.test/", 0) != 0) {
            response.status = 403;
            response.set_content("hotlinking refused", "text/plain");
            return;
        }
        response.set_content(ToStd(kJpeg), "image/jpeg");
    });

    // Pictures whose address names another type than their bytes.
    server_->serveBytes("/utf8", "<title>\xE5\xA4\xA9\xE7\x8C\xAB - \xE6\xB7\x98\xE5\xAE\x9D\xE7\xBD\x91</title>",
                        "text/html; charset=utf-8");
    server_->serveBytes("/big5", "<p>\xBB\x4F\xC6\x57</p>", "text/html; charset=big5");
    http.Get("/slow/404", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(300ms);
        response.status = 404;
    });

    server_->serveBytes("/type/jpeg.jpg", ToStd(kJpeg));
    server_->serveBytes("/type/webp.jpg", ToStd(kWebp));
    server_->serveBytes("/type/png.gif", ToStd(kPng), "image/gif");
    server_->serveBytes("/type/text.jpg", "<html><body>not a picture</body></html>", "text/html");
    server_->serveBytes("/type/short-text.jpg", "no", "image/jpeg");

    // Half a picture at once, the rest only once the test releases it.
    http.Get(R"(/hold/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
        const auto bytes = std::make_shared<std::string>(ToStd(HeldPicture(std::stoi(request.matches[1]))));
        int generation = 0;
        {
            std::lock_guard lock(holdMutex_);
            generation = generation_;
        }
        response.set_chunked_content_provider("image/jpeg", [this, bytes, generation](size_t offset,
                                                                                       httplib::DataSink& sink) {
            const size_t half = bytes->size() / 2;
            if (offset == 0)
                return sink.write(bytes->data(), half);
            {
                std::unique_lock lock(holdMutex_);
                // Bounded, so that a test that fails never keeps the server from stopping.
                holdWake_.wait_for(lock, 30s, [&] { return generation_ != generation; });
            }
            if (!sink.write(bytes->data() + half, bytes->size() - half))
                return false;
            sink.done();
            return true;
        });
    });

    // One byte every 50 ms: never quiet long enough to stall, never done in time.
    http.Get("/drip", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("image/jpeg", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 600) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(50ms);
            return sink.write(offset == 0 ? "\xFF" : "x", 1);
        });
    });
    http.Get("/redirect/drip", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/drip");
    });

    server_->serveBytes("/big/picture.jpg", ToStd(kBigJpeg));
    for (int i = 0; i < 4; ++i)
        server_->serveBytes("/nostore/" + std::to_string(i) + ".jpg", ToStd(NoStorePicture(i)), "image/jpeg",
                            "no-store");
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
    QTest::newRow("a page declaring UTF-8 but written in GB18030 is read as GB18030")
        << "{server}/declares-utf8" << 0 << "<html><head><meta charset=\"utf-8\"><title>天猫😀</title></head></html>";
    QTest::newRow("a page in UTF-8 is read as UTF-8") << "{server}/utf8" << 0
                                                      << QStringLiteral("<title>天猫 - 淘宝网</title>");
    QTest::newRow("a Big5 page declared in the header") << "{server}/big5" << 0 << QStringLiteral("<p>臺灣</p>");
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

void TestWeb::webPageTellsWhatCame_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("error");  // whether the page tells why no whole answer came

    QTest::newRow("a page") << "{server}/utf8" << 200 << false;
    QTest::newRow("a page behind a redirect tells the final status") << "{server}/redirect/page" << 200 << false;
    QTest::newRow("404 is an answer") << "{server}/status/404" << 404 << false;
    QTest::newRow("500 is an answer") << "{server}/status/500" << 500 << false;
    QTest::newRow("a refused connection") << "{refused}/gbk/taobao" << 0 << true;
    QTest::newRow("a server quiet from the start") << "{server}/stall/before" << 0 << true;
}

// The item command tells the user why it found nothing: the status, or the transport's words.
void TestWeb::webPageTellsWhatCame()
{
    QFETCH(QString, address);
    QFETCH(int, status);
    QFETCH(bool, error);
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    Network network(cache.path());
    network.setTransferTimeoutMs(kShortTimeoutMs);
    const WebPage page = FetchWebPage(network, resolve(address));
    QCOMPARE(page.status, status);
    QCOMPARE(!page.error.isEmpty(), error);
    QVERIFY(!page.tooLarge);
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

void TestWeb::cleanupTestCase()
{
    release();
}

// ---------------------------------------------------------------------------------------------
// Referer and cookies

void TestWeb::refererHeaderValue_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("header");  // empty: no Referer at all

    QTest::newRow("a plain http page") << "http://item.test/page.htm?id=1" << QByteArray("http://item.test/page.htm?id=1");
    QTest::newRow("https with a port") << "https://item.test:8443/x" << QByteArray("https://item.test:8443/x");
    QTest::newRow("the fragment is dropped") << "http://item.test/page.htm#photos" << QByteArray("http://item.test/page.htm");
    QTest::newRow("scheme and host in capitals") << "HTTP://Item.TEST/A" << QByteArray("http://item.test/A");
    QTest::newRow("a Chinese query goes encoded")
        << QStringLiteral("http://item.test/s?q=连衣裙") << QByteArray("http://item.test/s?q=%E8%BF%9E%E8%A1%A3%E8%A3%99");
    QTest::newRow("encoded line ends stay encoded") << "http://item.test/a%0D%0Ab" << QByteArray("http://item.test/a%0D%0Ab");

    QTest::newRow("javascript") << "javascript:alert(document.cookie)" << QByteArray();
    QTest::newRow("a file address") << "file:///etc/passwd" << QByteArray();
    QTest::newRow("a data address") << "data:text/html,<script>alert(1)</script>" << QByteArray();
    QTest::newRow("ftp") << "ftp://item.test/a.jpg" << QByteArray();
    QTest::newRow("CR LF that would add a header") << "http://item.test/a\r\nX-Evil: 1" << QByteArray();
    QTest::newRow("a lone line feed") << "http://item.test/a\nb" << QByteArray();
    QTest::newRow("a NUL") << QString::fromUtf16(u"http://item.test/a\u0000b", 19) << QByteArray();
    QTest::newRow("DEL") << "http://item.test/a\x7F" << QByteArray();
    QTest::newRow("a Unicode line separator") << QStringLiteral("http://item.test/a\u2028b") << QByteArray();
    QTest::newRow("user and password") << "http://user:pass@item.test/" << QByteArray();
    QTest::newRow("a user name alone") << "http://user@item.test/" << QByteArray();
    QTest::newRow("a blank in the host") << "http://item .test/" << QByteArray();
    QTest::newRow("a blank in the path") << "http://item.test/a b" << QByteArray();
    QTest::newRow("a leading blank") << " http://item.test/" << QByteArray();
    QTest::newRow("a tab at the end") << "http://item.test/\t" << QByteArray();
    QTest::newRow("no scheme") << "//item.test/page.htm" << QByteArray();
    QTest::newRow("no host") << "http:///page.htm" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void TestWeb::refererHeaderValue()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, header);
    QCOMPARE(RefererHeaderValue(page), header);
}

void TestWeb::requestHeaders_data()
{
    QTest::addColumn<QString>("kind");     // probe, save, file, files or page
    QTest::addColumn<QString>("path");     // requested
    QTest::addColumn<QString>("seenAt");   // where the server records the request
    QTest::addColumn<QString>("referer");  // what the caller passes
    QTest::addColumn<QString>("sent");     // the Referer the server sees
    QTest::addColumn<QString>("cookie");   // the Cookie the server sees

    // A page of the pictures' own origin: its address and the cookie go along.
    const QString page = server_->url(QStringLiteral("/page.htm?id=1#photos"));
    const QString sent = server_->url(QStringLiteral("/page.htm?id=1"));
    const QString cookie = QStringLiteral("session=abc");
    for (const char* kind : {"probe", "save", "file", "files"}) {
        const QString path = QStringLiteral("/seen/%1").arg(QLatin1String(kind));
        QTest::addRow("%s: the page and the cookie", kind) << kind << path << path << page << sent << cookie;
    }
    QTest::newRow("page fetch: the cookie, no Referer") << "page" << "/seen/page" << "/seen/page" << QString()
                                                        << "(none)" << cookie;
    QTest::newRow("a redirect keeps the Referer") << "probe" << "/redirect/seen" << "/seen/after-redirect" << page
                                                  << sent << cookie;

    const struct {
        const char* name;
        const char* referer;
    } hostile[] = {
        {"javascript", "javascript:alert(1)"},
        {"a file address", "file:///etc/passwd"},
        {"a data address", "data:text/html,hi"},
        {"CR LF injection", "http://item.test/a\r\nX-Evil: 1"},
        {"user and password", "http://user:pass@item.test/"},
        {"blanks", "http://item.test/a b"},
    };
    int n = 0;
    for (const auto& row : hostile) {
        const QString path = QStringLiteral("/seen/hostile%1").arg(++n);
        // Of another site than the picture's, or of none: the cookie, SameSite=Lax as it has no
        // attribute, stays home too.
        QTest::addRow("hostile page address, %s: no Referer", row.name)
            << "save" << path << path << QString::fromUtf8(row.referer) << "(none)" << "(none)";
    }
}

void TestWeb::requestHeaders()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, seenAt);
    QFETCH(QString, referer);
    QFETCH(QString, sent);
    QFETCH(QString, cookie);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    // As the browsing pane's cookies are mirrored into the network's jar.
    network.cookieJar()->insertCookie([this] {
        QNetworkCookie cookie("session", "abc");
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        return cookie;
    }());

    const QString address = server_->url(path);
    bool ok = false;
    if (kind == u"probe")
        ok = ProbeSizes(network, {address}, dir.filePath(QStringLiteral("1.jpg")), {}, referer).front() > 0;
    else if (kind == u"save")
        ok = SavePictures(network, {{address, dir.filePath(QStringLiteral("1"))}}, referer).front().status
            == SaveStatus::Saved;
    else if (kind == u"file")
        ok = DownloadFile(network, address, dir.filePath(QStringLiteral("a.jpg")), referer);
    else if (kind == u"files")
        ok = DownloadFiles(network, {{address, dir.filePath(QStringLiteral("a.jpg"))}}, {}, referer).front();
    else
        ok = !GetWebPage(network, address).isEmpty();
    QVERIFY(ok);

    const auto [seenReferer, seenCookie] = seen(seenAt.toStdString());
    QCOMPARE(QString::fromStdString(seenReferer), sent);
    QCOMPARE(QString::fromStdString(seenCookie), cookie);
}

QString TestWeb::hosts(QString address) const
{
    return address.replace(QStringLiteral("{a}"), QStringLiteral("127.0.0.1:%1").arg(server_->port()))
        .replace(QStringLiteral("{b}"), QStringLiteral("localhost:%1").arg(server_->port()));
}

namespace {

using RP = ReferrerPolicy;

const QByteArray kShopFull = "https://shop.example/item.htm?id=42&token=SECRET";
const QByteArray kShopOrigin = "https://shop.example/";
const QString kShopPage = QStringLiteral("https://shop.example/item.htm?id=42&token=SECRET#photos");

} // namespace

void TestWeb::referrerPolicyOf_data()
{
    QTest::addColumn<QString>("kind");  // header, meta or token (an element's attribute)
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("policy");  // 0: none

    const auto row = [](const char* name, const char* kind, const char* text, int policy) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(text) << policy;
    };
    const struct {
        const char* token;
        RP policy;
    } all[] = {
        {"no-referrer", RP::NoReferrer},
        {"no-referrer-when-downgrade", RP::NoReferrerWhenDowngrade},
        {"same-origin", RP::SameOrigin},
        {"origin", RP::Origin},
        {"strict-origin", RP::StrictOrigin},
        {"origin-when-cross-origin", RP::OriginWhenCrossOrigin},
        {"strict-origin-when-cross-origin", RP::StrictOriginWhenCrossOrigin},
        {"unsafe-url", RP::UnsafeUrl},
    };
    for (const auto& policy : all) {
        for (const char* kind : {"header", "meta", "token"})
            QTest::addRow("%s as %s", policy.token, kind) << QString::fromLatin1(kind)
                                                          << QString::fromLatin1(policy.token) << int(policy.policy);
    }
    row("header: the last known token counts", "header", "no-referrer, unsafe-url", int(RP::UnsafeUrl));
    row("header: a stricter last token counts", "header", "unsafe-url,no-referrer", int(RP::NoReferrer));
    row("header: an unknown last token is passed over", "header", "same-origin, made-up", int(RP::SameOrigin));
    row("header: blanks and capitals", "header", "  Strict-Origin\t", int(RP::StrictOrigin));
    row("header: unknown only", "header", "made-up, another", 0);
    row("header: empty", "header", "", 0);
    row("header: empty items", "header", ",,", 0);
    row("header: the meta's older names are unknown", "header", "never", 0);
    row("meta: never", "meta", "never", int(RP::NoReferrer));
    row("meta: always", "meta", "always", int(RP::UnsafeUrl));
    row("meta: default", "meta", "default", int(RP::StrictOriginWhenCrossOrigin));
    row("meta: origin-when-crossorigin", "meta", "origin-when-crossorigin", int(RP::OriginWhenCrossOrigin));
    row("meta: one token, not a list", "meta", "no-referrer, unsafe-url", 0);
    row("meta: unknown", "meta", "made-up", 0);
    row("token: capitals", "token", "NO-REFERRER", int(RP::NoReferrer));
    row("token: the meta's older names are unknown", "token", "never", 0);
    row("token: no dash", "token", "noreferrer", 0);
    row("token: empty", "token", "", 0);
    QTest::newRow("token: a long s is no s") << "token" << QStringLiteral("\u017Fame-origin") << 0;
}

void TestWeb::referrerPolicyOf()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, policy);
    std::optional<ReferrerPolicy> read;
    if (kind == u"header")
        read = ReferrerPolicyOfHeader(text.toLatin1());
    else if (kind == u"meta")
        read = ReferrerPolicyOfMeta(text);
    else
        read = ReferrerPolicyOfToken(text);
    QCOMPARE(read ? int(*read) : 0, policy);
}

void TestWeb::refererFor_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("policy");
    QTest::addColumn<QByteArray>("referer");  // empty: none

    // Each policy towards the same origin, another origin over https, another one over http, and
    // the page's own host over http.
    const QString same = QStringLiteral("https://shop.example/pic/a.jpg");
    const QString cross = QStringLiteral("https://img.example/a.jpg");
    const QString downgrade = QStringLiteral("http://img.example/a.jpg");
    const QString ownHostHttp = QStringLiteral("http://shop.example/a.jpg");
    const QByteArray full = kShopFull;
    const QByteArray origin = kShopOrigin;
    const QByteArray none;
    const struct {
        const char* name;
        RP policy;
        QByteArray same, cross, downgrade, ownHostHttp;
    } policies[] = {
        {"no-referrer", RP::NoReferrer, none, none, none, none},
        {"no-referrer-when-downgrade", RP::NoReferrerWhenDowngrade, full, full, none, none},
        {"same-origin", RP::SameOrigin, full, none, none, none},
        {"origin", RP::Origin, origin, origin, origin, origin},
        {"strict-origin", RP::StrictOrigin, origin, origin, none, none},
        {"origin-when-cross-origin", RP::OriginWhenCrossOrigin, full, origin, origin, origin},
        {"strict-origin-when-cross-origin", RP::StrictOriginWhenCrossOrigin, full, origin, none, none},
        {"unsafe-url", RP::UnsafeUrl, full, full, full, full},
    };
    for (const auto& p : policies) {
        QTest::addRow("%s, same origin", p.name) << kShopPage << same << int(p.policy) << p.same;
        QTest::addRow("%s, another origin", p.name) << kShopPage << cross << int(p.policy) << p.cross;
        QTest::addRow("%s, https to http", p.name) << kShopPage << downgrade << int(p.policy) << p.downgrade;
        QTest::addRow("%s, https to the own host over http", p.name) << kShopPage << ownHostHttp << int(p.policy)
                                                                    << p.ownHostHttp;
    }

    const int byDefault = int(kDefaultReferrerPolicy);
    QTest::newRow("http to https, another origin: the origin")
        << "http://shop.example/a?b=1" << cross << byDefault << QByteArray("http://shop.example/");
    QTest::newRow("http to http, another origin: the origin")
        << "http://shop.example/a?b=1" << downgrade << byDefault << QByteArray("http://shop.example/");
    QTest::newRow("another port is another origin")
        << kShopPage << "https://shop.example:8443/a.jpg" << byDefault << origin;
    QTest::newRow("an origin keeps a port of its own")
        << "http://127.0.0.1:8080/p?x=1" << "http://localhost:8080/a.jpg" << byDefault
        << QByteArray("http://127.0.0.1:8080/");
    QTest::newRow("the scheme's own port named is the same origin")
        << kShopPage << "https://shop.example:443/a.jpg" << byDefault << full;
    QTest::newRow("capitals in scheme and host")
        << "HTTPS://Shop.Example/A?q=1" << "https://shop.example/b.jpg" << byDefault
        << QByteArray("https://shop.example/A?q=1");
    QTest::newRow("an IPv6 host's origin") << "http://[::1]:81/a?b" << "http://127.0.0.1:81/x" << byDefault
                                           << QByteArray("http://[::1]:81/");
    QTest::newRow("an address over 4096 bytes goes as its origin")
        << "https://shop.example/" + QString(5000, u'a') << same << int(RP::UnsafeUrl) << origin;
    QTest::newRow("user and password: none, not even the origin")
        << "https://user:pass@shop.example/a" << cross << int(RP::Origin) << none;
    QTest::newRow("a file page: none") << "file:///home/me/page.htm" << cross << int(RP::UnsafeUrl) << none;
    QTest::newRow("line ends in the page: none") << "https://shop.example/a\r\nX-Evil: 1" << same << byDefault << none;
    QTest::newRow("no page: none") << "" << same << byDefault << none;
    QTest::newRow("a request that is not http: none") << kShopPage << "ftp://shop.example/a.jpg" << int(RP::UnsafeUrl)
                                                      << none;
}

void TestWeb::refererFor()
{
    QFETCH(QString, page);
    QFETCH(QString, request);
    QFETCH(int, policy);
    QFETCH(QByteArray, referer);
    QCOMPARE(RefererFor(page, QUrl(request), ReferrerPolicy(policy)), referer);
}

void TestWeb::strictestReferer_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("policies");
    QTest::addColumn<QByteArray>("referer");

    const QString same = QStringLiteral("https://shop.example/pic/a.jpg");
    const QString cross = QStringLiteral("https://img.example/a.jpg");
    const QString downgrade = QStringLiteral("http://img.example/a.jpg");
    const auto flags = [](std::initializer_list<RP> list) {
        ReferrerPolicies policies;
        for (RP policy : list)
            policies |= policy;
        return int(policies.toInt());
    };
    QTest::newRow("none named, same origin: the full address") << same << 0 << kShopFull;
    QTest::newRow("none named, another origin: the origin") << cross << 0 << kShopOrigin;
    QTest::newRow("none named, https to http: none") << downgrade << 0 << QByteArray();
    QTest::newRow("unsafe-url does not loosen the default") << cross << flags({RP::UnsafeUrl}) << kShopOrigin;
    QTest::newRow("origin does not loosen it from https to http") << downgrade << flags({RP::Origin}) << QByteArray();
    QTest::newRow("no-referrer wins") << same << flags({RP::UnsafeUrl, RP::NoReferrer}) << QByteArray();
    QTest::newRow("same-origin, another origin: none") << cross << flags({RP::SameOrigin}) << QByteArray();
    QTest::newRow("same-origin and strict-origin, same origin: the origin")
        << same << flags({RP::SameOrigin, RP::StrictOrigin}) << kShopOrigin;
    QTest::newRow("same-origin and strict-origin, another origin: none")
        << cross << flags({RP::SameOrigin, RP::StrictOrigin}) << QByteArray();
}

void TestWeb::strictestReferer()
{
    QFETCH(QString, request);
    QFETCH(int, policies);
    QFETCH(QByteArray, referer);
    QCOMPARE(StrictestReferer(kShopPage, QUrl(request), ReferrerPolicies::fromInt(policies)), referer);
}

void TestWeb::refererAtEveryHop_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("pagePolicies");
    QTest::addColumn<int>("elementPolicies");  // of an element that names the address
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("seen");  // path, Referer seen there, path, ...

    const QString page = QStringLiteral("http://{a}/item.htm?id=42&token=SECRET#photos");
    const QString full = QStringLiteral("http://{a}/item.htm?id=42&token=SECRET");
    const QString origin = QStringLiteral("http://{a}/");
    const QString none = QStringLiteral("(none)");
    const int noReferrer = int(RP::NoReferrer);

    QTest::newRow("same origin: the full address") << page << 0 << 0 << "http://{a}/seen/r1"
                                                   << QStringList{"/seen/r1", full};
    QTest::newRow("another origin: only the origin") << page << 0 << 0 << "http://{b}/seen/r2"
                                                     << QStringList{"/seen/r2", origin};
    QTest::newRow("from https to http: none") << kShopPage << 0 << 0 << "http://{a}/seen/r3"
                                              << QStringList{"/seen/r3", none};
    QTest::newRow("from https to http, then a redirect to another host: none at either")
        << kShopPage << 0 << 0 << "http://{a}/hop/r4?to=http://{b}/seen/r4"
        << QStringList{"/hop/r4", none, "/seen/r4", none};
    QTest::newRow("same origin, redirected to another: the full address, then the origin")
        << page << 0 << 0 << "http://{a}/hop/r5?to=http://{b}/seen/r5"
        << QStringList{"/hop/r5", full, "/seen/r5", origin};
    QTest::newRow("another origin, redirected to the page's: the origin, then the full address")
        << page << 0 << 0 << "http://{b}/hop/r6?to=http://{a}/seen/r6"
        << QStringList{"/hop/r6", origin, "/seen/r6", full};
    QTest::newRow("a page with a no-referrer policy: none") << page << noReferrer << 0 << "http://{a}/seen/r7"
                                                            << QStringList{"/seen/r7", none};
    QTest::newRow("a page's unsafe-url: still the origin elsewhere")
        << page << int(RP::UnsafeUrl) << 0 << "http://{b}/seen/r8" << QStringList{"/seen/r8", origin};
    QTest::newRow("an element's no-referrer: none, at every hop")
        << page << 0 << noReferrer << "http://{a}/hop/r9?to=http://{a}/seen/r9"
        << QStringList{"/hop/r9", none, "/seen/r9", none};
    QTest::newRow("a page's same-origin: none elsewhere")
        << page << int(RP::SameOrigin) << 0 << "http://{a}/hop/r10?to=http://{b}/seen/r10"
        << QStringList{"/hop/r10", full, "/seen/r10", none};
}

// Every request of a transfer, each redirect's too, tells what the policies allow for the
// address it goes to. The address stands twice, once named by the element: the one request made
// for both keeps to the stricter.
void TestWeb::refererAtEveryHop()
{
    QFETCH(QString, page);
    QFETCH(int, pagePolicies);
    QFETCH(int, elementPolicies);
    QFETCH(QString, address);
    QFETCH(QStringList, seen);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Network network(QString{});
    PictureSource source(hosts(page), ReferrerPolicies::fromInt(pagePolicies));
    const QString target = hosts(address);
    source.addAddressPolicies(target, ReferrerPolicies::fromInt(elementPolicies));
    const QList<PictureProbe> probes =
        ProbePictures(network, {target, target}, {dir.filePath(QStringLiteral("1.jpg")), source});
    QCOMPARE(probes.front().size, kJpeg.size());
    for (qsizetype i = 0; i + 1 < seen.size(); i += 2)
        QCOMPARE(QString::fromStdString(this->seen(seen[i].toStdString()).first), hosts(seen[i + 1]));
}

void TestWeb::sameSiteHosts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("one registrable domain") << "shop.example.com" << "img.example.com" << true;
    QTest::newRow("a subdomain and its domain") << "example.com" << "img.example.com" << true;
    QTest::newRow("capitals") << "Shop.Example.COM" << "img.example.com" << true;
    QTest::newRow("a trailing dot") << "shop.example.com." << "img.example.com" << true;
    QTest::newRow("under a two-part suffix") << "a.example.co.uk" << "b.example.co.uk" << true;
    QTest::newRow("two domains under a two-part suffix") << "example.co.uk" << "other.co.uk" << false;
    QTest::newRow("two domains") << "item.taobao.com" << "img.alicdn.com" << false;
    QTest::newRow("a private suffix") << "alice.github.io" << "bob.github.io" << false;
    QTest::newRow("a suffix and a domain under it") << "com" << "a.com" << false;
    QTest::newRow("a suffix and itself") << "com" << "com" << true;
    QTest::newRow("an international domain") << QStringLiteral("商店.例子.中国") << QStringLiteral("img.例子.中国") << true;
    QTest::newRow("an international domain, once in ASCII")
        << QStringLiteral("商店.例子.中国") << QString::fromLatin1(QUrl::toAce(QStringLiteral("img.例子.中国"))) << true;
    QTest::newRow("the same IP address") << "127.0.0.1" << "127.0.0.1" << true;
    QTest::newRow("two IP addresses") << "127.0.0.1" << "127.0.0.2" << false;
    QTest::newRow("an IP address and a name for it") << "127.0.0.1" << "localhost" << false;
    QTest::newRow("IPv6, written two ways") << "::1" << "0:0:0:0:0:0:0:1" << true;
    QTest::newRow("localhost and itself") << "localhost" << "localhost" << true;
    QTest::newRow("no registrable domain, two hosts") << "a.localhost" << "b.localhost" << false;
    QTest::newRow("an empty host") << "" << "" << false;
}

void TestWeb::sameSiteHosts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SameSiteHosts(a, b), same);
    QCOMPARE(SameSiteHosts(b, a), same);
}

void TestWeb::sameSiteCookies_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("sent");

    const QStringList all{"none", "lax", "strict", "plain"};
    const QStringList crossSite{"none"};
    const QString mail = QStringLiteral("https://mail.example/delete?all");
    QTest::newRow("no page: the user's own request") << "" << mail << all;
    QTest::newRow("the same host") << "https://mail.example/inbox" << mail << all;
    QTest::newRow("the same site, another host") << "https://www.mail.example/" << mail << all;
    QTest::newRow("the same site over http") << "http://mail.example/" << mail << all;
    QTest::newRow("another site") << "https://hostile.example/page.htm" << mail << crossSite;
    QTest::newRow("another site under the same private suffix")
        << "https://hostile.github.io/" << "https://mail.github.io/x" << crossSite;
    QTest::newRow("a file page") << "file:///home/me/page.htm" << mail << crossSite;
    QTest::newRow("a javascript page") << "javascript:alert(1)" << mail << crossSite;
    QTest::newRow("the same IP address") << "http://127.0.0.1:8080/" << "http://127.0.0.1:9090/a.jpg" << all;
    QTest::newRow("another IP address") << "http://127.0.0.2/" << "http://127.0.0.1/a.jpg" << crossSite;
}

void TestWeb::sameSiteCookies()
{
    QFETCH(QString, page);
    QFETCH(QString, request);
    QFETCH(QStringList, sent);

    const auto cookie = [](const char* name, QNetworkCookie::SameSite policy) {
        QNetworkCookie made(name, "1");
        made.setSameSitePolicy(policy);
        return made;
    };
    const QList<QNetworkCookie> cookies{cookie("none", QNetworkCookie::SameSite::None),
                                        cookie("lax", QNetworkCookie::SameSite::Lax),
                                        cookie("strict", QNetworkCookie::SameSite::Strict),
                                        cookie("plain", QNetworkCookie::SameSite::Default)};
    QStringList names;
    for (const QNetworkCookie& kept : SameSiteCookies(cookies, page, QUrl(request)))
        names.append(QString::fromLatin1(kept.name()));
    QCOMPARE(names, sent);
}

void TestWeb::cookiesAtEveryHop_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("seenAt");
    QTest::addColumn<QString>("cookies");  // sorted

    const QString all = QStringLiteral("lax=1; none=1; plain=1; strict=1");
    QTest::newRow("a picture of another site: SameSite=None only")
        << "http://{a}/item.htm" << "http://{b}/seen/c1" << "/seen/c1" << "none=1";
    QTest::newRow("a picture of the page's site: all")
        << "http://{b}/item.htm" << "http://{b}/seen/c2" << "/seen/c2" << all;
    QTest::newRow("no page: all") << "" << "http://{b}/seen/c3" << "/seen/c3" << all;
    QTest::newRow("redirected to another site: SameSite=None only there")
        << "http://{a}/item.htm" << "http://{a}/hop/c4?to=http://{b}/seen/c4" << "/seen/c4" << "none=1";
    QTest::newRow("another site that redirects to the page's: all there")
        << "http://{b}/item.htm" << "http://{a}/hop/c5?to=http://{b}/seen/c5" << "/seen/c5" << all;
}

// The jar holds the pane's cookies for localhost; the page is on 127.0.0.1 or on localhost.
void TestWeb::cookiesAtEveryHop()
{
    QFETCH(QString, page);
    QFETCH(QString, address);
    QFETCH(QString, seenAt);
    QFETCH(QString, cookies);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Network network(QString{});
    for (const auto& [name, policy] : {std::pair{"none", QNetworkCookie::SameSite::None},
                                       std::pair{"lax", QNetworkCookie::SameSite::Lax},
                                       std::pair{"strict", QNetworkCookie::SameSite::Strict},
                                       std::pair{"plain", QNetworkCookie::SameSite::Default}}) {
        QNetworkCookie cookie(name, "1");
        cookie.setDomain(QStringLiteral("localhost"));
        cookie.setPath(QStringLiteral("/"));
        cookie.setSameSitePolicy(policy);
        QVERIFY(network.cookieJar()->insertCookie(cookie));
    }
    QVERIFY(DownloadFile(network, hosts(address), dir.filePath(QStringLiteral("a.jpg")), hosts(page)));
    QStringList sent = QString::fromStdString(seen(seenAt.toStdString()).second).split(QStringLiteral("; "));
    sent.sort();
    QCOMPARE(sent.join(QStringLiteral("; ")), cookies);
}

// A Secure cookie set over plain http would go to the https site as its own: it is refused, the
// open one beside it kept. The browsing pane's cookies, put in directly, pass as they are.
void TestWeb::secureCookieFromHttpRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Network network(QString{});
    QNetworkCookieJar* jar = network.cookieJar();
    QNetworkCookie mirrored("mirrored", "1");
    mirrored.setDomain(QStringLiteral("127.0.0.1"));
    mirrored.setPath(QStringLiteral("/"));
    mirrored.setSecure(true);
    QVERIFY(jar->insertCookie(mirrored));

    QVERIFY(DownloadFile(network, server_->url(QStringLiteral("/set-cookies/secure")), dir.filePath(QStringLiteral("a.jpg"))));
    QStringList names;
    for (const QNetworkCookie& cookie : jar->cookiesForUrl(QUrl(QStringLiteral("https://127.0.0.1/"))))
        names.append(QString::fromLatin1(cookie.name()));
    names.sort();
    QCOMPARE(names.join(u' '), QStringLiteral("mirrored open"));
}

void TestWeb::secureCookiesKept_data()
{
    QTest::addColumn<QByteArray>("stored");      // a cookie the jar holds first
    QTest::addColumn<QString>("storedFrom");     // the answer's address that set it
    QTest::addColumn<QByteArray>("cookie");      // then an answer's cookie
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("jar");        // what the jar holds after: "name=value domain path"

    const QString https = QStringLiteral("https://www.example.com/");
    const QString http = QStringLiteral("http://www.example.com/");
    const QByteArray secure = "id=s; Secure; Path=/";
    const QString kept = QStringLiteral("id=s www.example.com /");
    QTest::newRow("an http answer cannot replace a Secure cookie")
        << secure << https << QByteArray("id=h; Path=/") << http << QStringList{kept};
    QTest::newRow("an https answer can") << secure << https << QByteArray("id=h; Path=/") << https
                                         << QStringList{"id=h www.example.com /"};
    QTest::newRow("an http answer cannot delete a Secure cookie")
        << secure << https << QByteArray("id=; Max-Age=0; Path=/") << http << QStringList{kept};
    QTest::newRow("an https answer can delete it")
        << secure << https << QByteArray("id=; Max-Age=0; Path=/") << https << QStringList{};
    QTest::newRow("another name is taken over http") << secure << https << QByteArray("other=h; Path=/") << http
                                                     << QStringList{kept, "other=h www.example.com /"};
    QTest::newRow("a domain cookie over the host of a Secure one is refused")
        << secure << https << QByteArray("id=h; Domain=example.com; Path=/") << http << QStringList{kept};
    QTest::newRow("a host's cookie under a Secure domain cookie is refused")
        << QByteArray("id=s; Secure; Domain=example.com; Path=/") << https << QByteArray("id=h; Path=/")
        << QStringLiteral("http://shop.example.com/") << QStringList{"id=s .example.com /"};
    QTest::newRow("a sibling host's cookie is taken")
        << secure << https << QByteArray("id=h; Path=/") << QStringLiteral("http://shop.example.com/")
        << QStringList{"id=h shop.example.com /", kept};
    QTest::newRow("a wider path is taken beside it")
        << QByteArray("id=s; Secure; Path=/shop") << https << QByteArray("id=h; Path=/") << http
        << QStringList{"id=h www.example.com /", "id=s www.example.com /shop"};
    QTest::newRow("a path within the Secure cookie's is refused")
        << secure << https << QByteArray("id=h; Path=/shop") << http << QStringList{kept};
    QTest::newRow("a path that only starts alike is taken")
        << QByteArray("id=s; Secure; Path=/shop") << https << QByteArray("id=h; Path=/shopping") << http
        << QStringList{"id=h www.example.com /shopping", "id=s www.example.com /shop"};
    QTest::newRow("an open cookie is replaced over http as ever")
        << QByteArray("id=s; Path=/") << http << QByteArray("id=h; Path=/") << http
        << QStringList{"id=h www.example.com /"};
}

// A cookie that a plain http answer sets never overwrites or deletes a Secure cookie of its name
// for its domain and path: on a shared network, anyone in the middle could otherwise replace the
// https site's login.
void TestWeb::secureCookiesKept()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, storedFrom);
    QFETCH(QByteArray, cookie);
    QFETCH(QString, from);
    QFETCH(QStringList, jar);

    Network network(QString{});
    QNetworkCookieJar* cookies = network.cookieJar();
    QVERIFY(cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(stored), QUrl(storedFrom)));
    cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(cookie), QUrl(from));
    // Every cookie held, read through the addresses that its paths and hosts reach.
    QStringList held;
    for (const char* address : {"https://www.example.com/shop/x", "https://www.example.com/shopping/x",
                                "https://shop.example.com/shop/x"}) {
        for (const QNetworkCookie& c : cookies->cookiesForUrl(QUrl(QString::fromLatin1(address)))) {
            const QString text = QStringLiteral("%1=%2 %3 %4").arg(QString::fromLatin1(c.name()), QString::fromLatin1(c.value()),
                                                                c.domain(), c.path());
            if (!held.contains(text))
                held.append(text);
        }
    }
    held.sort();
    QCOMPARE(held, jar);
}

void TestWeb::pagePolicyHeader()
{
    Network network(QString{});
    const WebPage page = FetchWebPage(network, server_->url(QStringLiteral("/policy/page")));
    QCOMPARE(page.referrerPolicy, QByteArray("unsafe-url, no-referrer, made-up"));
    QCOMPARE(ReferrerPolicyOfHeader(page.referrerPolicy), std::optional(ReferrerPolicy::NoReferrer));
}

void TestWeb::refusalNotCached_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("byCookie");  // the second try brings the cookie; else the Referer

    QTest::newRow("refused for want of a cookie") << "/guard/cookie" << true;
    QTest::newRow("refused for want of the Referer") << "/guard/referer" << false;
}

// A refusal that the server marks cacheable must not answer the next request from the disk
// cache once the cookie or Referer is there.
void TestWeb::refusalNotCached()
{
    QFETCH(QString, path);
    QFETCH(bool, byCookie);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    const QString address = server_->url(path);
    const QString probe = dir.filePath(QStringLiteral("1.jpg"));
    const int hitsBefore = server_->hits(path.toStdString());

    QCOMPARE(ProbeSizes(network, {address}, probe), QList<std::int64_t>{-1});

    QString referer;
    if (byCookie)
        network.cookieJar()->setCookiesFromUrl({QNetworkCookie("session", "abc")}, QUrl(address));
    else
        referer = QStringLiteral("http://item.test/page.htm");
    QCOMPARE(ProbeSizes(network, {address}, probe, {}, referer), QList<std::int64_t>{kJpeg.size()});
    QCOMPARE(server_->hits(path.toStdString()) - hitsBefore, 2);
}

// ---------------------------------------------------------------------------------------------
// Page text

void TestWeb::decodePageText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");  // "{ansi}": the bytes in the ANSI code page

    const QByteArray taobaoGbk = kTaobaoGbk;                      // 淘宝网
    const QByteArray tmallUtf8 = "\xE5\xA4\xA9\xE7\x8C\xAB";      // 天猫
    const QByteArray taiwanBig5 = "\xBB\x4F\xC6\x57";             // 臺灣
    const QByteArray japanSjis = "\x93\xFA\x96\x7B\x8C\xEA";      // 日本語
    const QByteArray html = "<html><head>";
    const QString ansi = QStringLiteral("{ansi}");

    QTest::newRow("UTF-8 with a byte-order mark") << "\xEF\xBB\xBF" + tmallUtf8 << QByteArray() << QStringLiteral("天猫");
    QTest::newRow("a byte-order mark outweighs a declared GBK")
        << "\xEF\xBB\xBF" + tmallUtf8 << QByteArray("text/html; charset=gbk") << QStringLiteral("天猫");
    QTest::newRow("UTF-8 without a mark or declaration") << html + tmallUtf8 << QByteArray() << "<html><head>天猫";
    QTest::newRow("valid UTF-8 declared GBK is read as UTF-8")
        << html + tmallUtf8 << QByteArray("text/html; charset=GBK") << "<html><head>天猫";
    QTest::newRow("pure ASCII") << QByteArray("<title>Item</title>") << QByteArray("text/html; charset=big5")
                                << QStringLiteral("<title>Item</title>");
    QTest::newRow("GBK declared in the header") << taobaoGbk << QByteArray("text/html; charset=gbk")
                                                << QStringLiteral("淘宝网");
    QTest::newRow("GBK declared as GB2312") << taobaoGbk << QByteArray("text/html;charset=GB2312")
                                            << QStringLiteral("淘宝网");
    QTest::newRow("GB18030's four-byte characters") << kTmallGbk + kEmojiGb18030
                                                    << QByteArray("text/html; charset=gb18030")
                                                    << QStringLiteral("天猫😀");
    QTest::newRow("four-byte characters on a page declared GBK")
        << kTmallGbk + kEmojiGb18030 << QByteArray("text/html; charset=gbk") << QStringLiteral("天猫😀");
    QTest::newRow("Big5 in the header, quoted") << taiwanBig5 << QByteArray("text/html; charset=\"Big5\"")
                                                << QStringLiteral("臺灣");
    QTest::newRow("Shift_JIS in a meta charset")
        << "<meta charset=\"shift_jis\">" + japanSjis << QByteArray("text/html")
        << QStringLiteral("<meta charset=\"shift_jis\">日本語");
    QTest::newRow("Big5 in an http-equiv meta")
        << "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=big5\">" + taiwanBig5 << QByteArray()
        << QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=big5\">臺灣");
    QTest::newRow("the header outweighs the meta")
        << "<meta charset=\"big5\">" + taobaoGbk << QByteArray("text/html; charset=gbk")
        << QStringLiteral("<meta charset=\"big5\">淘宝网");
    QTest::newRow("an unknown header charset falls through to the meta")
        << "<meta charset=big5>" + taiwanBig5 << QByteArray("text/html; charset=x-no-such-charset")
        << QStringLiteral("<meta charset=big5>臺灣");
    QTest::newRow("declared UTF-8 but written in GBK") << taobaoGbk << QByteArray("text/html; charset=utf-8") << ansi;
    QTest::newRow("a meta declaring UTF-8 over GBK bytes") << "<meta charset=utf-8>" + taobaoGbk << QByteArray() << ansi;
    QTest::newRow("a meta after the first 4 KB is not read")
        << QByteArray(4096, ' ') + "<meta charset=\"shift_jis\">" + japanSjis << QByteArray() << ansi;
    QTest::newRow("a meta cut off at 4 KB is not read")
        << QByteArray(4080, ' ') + "<meta charset=\"shift_jis\">" + japanSjis << QByteArray() << ansi;
    QTest::newRow("an unknown charset everywhere") << "<meta charset=klingon>" + taobaoGbk
                                                   << QByteArray("text/html; charset=klingon") << ansi;
    QTest::newRow("no declaration: the ANSI code page") << taobaoGbk << QByteArray() << ansi;
    QTest::newRow("an overlong UTF-8 slash is no UTF-8") << QByteArray("a\xC0\xAF") << QByteArray() << ansi;
    QTest::newRow("a UTF-16 surrogate in UTF-8 is no UTF-8") << QByteArray("a\xED\xA0\x80") << QByteArray() << ansi;
    QTest::newRow("Latin-1 reads as Windows-1252") << QByteArray("caf\xE9 \x80") << QByteArray("text/html; charset=ISO-8859-1")
                                                   << QStringLiteral("café €");
    QTest::newRow("empty") << QByteArray() << QByteArray("text/html; charset=gbk") << QString();
}

void TestWeb::decodePageText()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);

    if (expected == u"{ansi}")
        expected = DecodeAnsi(body);
    QCOMPARE(DecodePageText(body, contentType), expected);
}

// ---------------------------------------------------------------------------------------------
// Saves by type, interrupted and cancelled saves, the overall limit

void TestWeb::savePictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");     // SaveStatus
    QTest::addColumn<QString>("name");   // the file saved, or the file that stood there before
    QTest::addColumn<QByteArray>("bytes");

    const auto saved = int(SaveStatus::Saved);
    QTest::newRow("a JPEG") << "/type/jpeg.jpg" << saved << "7.jpg" << kJpeg;
    QTest::newRow("a WebP behind a .jpg address is saved as .webp") << "/type/webp.jpg" << saved << "7.webp" << kWebp;
    QTest::newRow("a PNG behind a .gif address is saved as .png") << "/type/png.gif" << saved << "7.png" << kPng;
    QTest::newRow("a text page behind a .jpg address is no picture")
        << "/type/text.jpg" << int(SaveStatus::NotPicture) << "7.jpg" << kOldBytes;
    QTest::newRow("two bytes of text are no picture")
        << "/type/short-text.jpg" << int(SaveStatus::NotPicture) << "7.jpg" << kOldBytes;
    QTest::newRow("404 fails") << "/status/404" << int(SaveStatus::Failed) << "7.jpg" << kOldBytes;
    QTest::newRow("a transfer that stalls halfway fails")
        << "/stall/halfway" << int(SaveStatus::Failed) << "7.jpg" << kOldBytes;
}

void TestWeb::savePictures()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    network.setTransferTimeoutMs(kShortTimeoutMs);
    // A file of the final name (or of the address's name) stands there already.
    QVERIFY(WriteAll(dir.filePath(name), kOldBytes));

    const QList<SavedPicture> result = SavePictures(network, {{server_->url(path), dir.filePath(QStringLiteral("7"))}}, {});
    QCOMPARE(result.size(), 1);
    QCOMPARE(int(result.front().status), status);
    QCOMPARE(ReadAll(dir.filePath(name)), bytes);
    if (status == int(SaveStatus::Saved))
        QCOMPARE(result.front().path, dir.filePath(name));
    // Nothing else is left in the folder, hidden part files included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestWeb::fullDiskNamesFileAndError_data()
{
    QTest::addColumn<bool>("storeFull");  // the run's picture folder is on the full disk; else the save folder

    QTest::newRow("the save folder's disk is full") << false;
    QTest::newRow("the run's picture folder's disk is full") << true;
}

// A picture that arrived but could not be written tells which file and the system's words for
// why, and leaves no part file behind.
void TestWeb::fullDiskNamesFileAndError()
{
    QFETCH(bool, storeFull);
    SmallDisk disk("16k");
    if (!disk.isMounted())
        QSKIP("no small file system can be mounted here (not root)");
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString store = storeFull ? disk.path() : elsewhere.filePath(QStringLiteral("store"));
    const QString folder = storeFull ? elsewhere.path() : disk.path();

    QList<SavedPicture> result;
    {
        Network network(store);
        result = SavePictures(network, {{server_->url(QStringLiteral("/pic/large.jpg")), folder + QStringLiteral("/1")}}, {});
    }
    QCOMPARE(result.size(), 1);
    QCOMPARE(result[0].status, SaveStatus::Failed);
    QCOMPARE(result[0].result.kind, TransferResult::Kind::Done);
    QCOMPARE(result[0].unwritten.error, qt_error_string(ENOSPC));
    if (storeFull)
        QVERIFY2(result[0].unwritten.path.startsWith(disk.path() + u'/'), qPrintable(result[0].unwritten.path));
    else
        QCOMPARE(result[0].unwritten.path, folder + QStringLiteral("/1.jpg"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void TestWeb::interruptedSave_data()
{
    QTest::addColumn<bool>("byType");  // SavePictures; else DownloadFiles

    QTest::newRow("SavePictures") << true;
    QTest::newRow("DownloadFiles") << false;
}

// Three pictures arrive, two are held halfway. When the third has arrived (as if the program were
// killed then), the three stand whole under their final names and the two have no final name; a
// cancel then ends the batch at once, removing the partial files.
void TestWeb::interruptedSave()
{
    QFETCH(bool, byType);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());

    // Positions 1 and 3 are held.
    const QStringList addresses{server_->url(QStringLiteral("/type/jpeg.jpg")), server_->url(QStringLiteral("/hold/1")),
                                server_->url(QStringLiteral("/nostore/0.jpg")), server_->url(QStringLiteral("/hold/2")),
                                server_->url(QStringLiteral("/big/picture.jpg"))};
    const QList<QByteArray> whole{kJpeg, {}, NoStorePicture(0), {}, kBigJpeg};
    const auto finalName = [](int i) { return QStringLiteral("%1.jpg").arg(i + 1); };

    bool checked = false;
    const FetchProgress progress = [&](int done, int) {
        if (done != 3)
            return;
        const QDir folder(dir.path());
        for (int i = 0; i < addresses.size(); ++i) {
            if (whole[i].isEmpty())
                QVERIFY(!QFile::exists(folder.filePath(finalName(i))));
            else
                QCOMPARE(ReadAll(folder.filePath(finalName(i))), whole[i]);
        }
        // Anything else is a hidden part file.
        const QStringList parts = folder.entryList({QStringLiteral(".dudeda-*.part")}, QDir::Files | QDir::Hidden);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 3 + parts.size());
        checked = true;
        network.cancelTransfers();
    };

    QList<bool> saved;
    if (byType) {
        QList<SaveJob> jobs;
        for (int i = 0; i < addresses.size(); ++i)
            jobs.append({addresses[i], dir.filePath(QString::number(i + 1))});
        for (const SavedPicture& picture : SavePictures(network, jobs, {}, progress))
            saved.append(picture.status == SaveStatus::Saved);
    } else {
        QList<DownloadJob> jobs;
        for (int i = 0; i < addresses.size(); ++i)
            jobs.append({addresses[i], dir.filePath(finalName(i))});
        saved = DownloadFiles(network, jobs, progress);
    }
    release();

    QVERIFY(checked);
    QCOMPARE(saved, (QList<bool>{true, false, true, false, true}));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{finalName(0), finalName(2), finalName(4)}));
    QVERIFY(network.cancelled());
}

void TestWeb::cancelledNetwork_data()
{
    QTest::addColumn<QString>("kind");

    for (const char* kind : {"probe", "save", "file", "page"})
        QTest::addRow("%s", kind) << kind;
}

// After a cancel, every transfer fails at once without a request, until the cancel is cleared.
void TestWeb::cancelledNetwork()
{
    QFETCH(QString, kind);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    const QString path = QStringLiteral("/seen/cancel-") + kind;
    const QString address = server_->url(path);

    const auto attempt = [&] {
        if (kind == u"probe")
            return ProbeSizes(network, {address, QStringLiteral("data:,x")}, dir.filePath(QStringLiteral("1.jpg")))
                       .front()
                > 0;
        if (kind == u"save")
            return SavePictures(network, {{address, dir.filePath(QStringLiteral("1"))}}, {}).front().status
                == SaveStatus::Saved;
        if (kind == u"file")
            return DownloadFile(network, address, dir.filePath(QStringLiteral("a.jpg")));
        return !GetWebPage(network, address).isEmpty();
    };

    const int before = server_->hits(path.toStdString());
    network.cancelTransfers();
    QVERIFY(!attempt());
    QCOMPARE(server_->hits(path.toStdString()), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    network.clearCancel();
    QVERIFY(attempt());
    QCOMPARE(server_->hits(path.toStdString()), before + 1);
}

void TestWeb::overallLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");

    QTest::newRow("a download that drips") << "file" << "/drip";
    QTest::newRow("a download redirected to a drip") << "file" << "/redirect/drip";
    QTest::newRow("a save that drips") << "save" << "/drip";
    QTest::newRow("a probe that drips") << "probe" << "/drip";
}

// A server that sends a byte every 50 ms never stalls; the overall limit ends it all the same.
void TestWeb::overallLimit()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    network.setOverallLimitMs(300);
    const QString address = server_->url(path);

    bool ok = true;
    if (kind == u"probe")
        ok = ProbeSizes(network, {address}, dir.filePath(QStringLiteral("1.jpg"))).front() >= 0;
    else if (kind == u"save")
        ok = SavePictures(network, {{address, dir.filePath(QStringLiteral("1"))}}, {}).front().status
            != SaveStatus::Failed;
    else
        ok = DownloadFile(network, address, dir.filePath(QStringLiteral("a.jpg")));
    QVERIFY(!ok);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// ---------------------------------------------------------------------------------------------
// What a probe keeps, and probes answered from memory

void TestWeb::probeCandidateFails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a cacheable picture, kept by the store") << "/pic/a.jpg" << kPictureA;
    QTest::newRow("a no-store picture, kept by the store all the same") << "/nostore/1.jpg" << NoStorePicture(1);
}

// The last address fails only after the one before it has arrived: the probe file still ends
// with that one, whole.
void TestWeb::probeCandidateFails()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    const QString probe = dir.filePath(QStringLiteral("1.jpg"));
    QVERIFY(WriteAll(probe, kOldBytes));

    QCOMPARE(ProbeSizes(network, {server_->url(path), server_->url(QStringLiteral("/slow/404"))}, probe),
             (QList<std::int64_t>{bytes.size(), -1}));
    QCOMPARE(ReadAll(probe), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("1.jpg")});
}

void TestWeb::probeHeadAndDigest()
{
    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    const QString probe = dir.filePath(QStringLiteral("1.jpg"));

    const QList<PictureProbe> probes = ProbePictures(
        network, {server_->url(QStringLiteral("/big/picture.jpg")), server_->url(QStringLiteral("/type/png.gif"))},
        {probe, {}, /*digest=*/true});
    QCOMPARE(probes.size(), 2);
    QCOMPARE(probes[0].size, kBigJpeg.size());
    QCOMPARE(ReadAll(probes[0].path), kBigJpeg);
    QCOMPARE(probes[0].digest, QCryptographicHash::hash(kBigJpeg, QCryptographicHash::Sha1));
    QCOMPARE(probes[1].size, kPng.size());
    QCOMPARE(ReadAll(probes[1].path), kPng);
    QCOMPARE(probes[1].digest, QCryptographicHash::hash(kPng, QCryptographicHash::Sha1));
    QCOMPARE(ReadAll(probe), kPng);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("1.jpg")});
}

// The harvest's three passes through one network: the second and third send no request for what
// the first fetched (the pictures may not be cached), and each pass leaves the probe file as one
// probe after another would. Another run's network fetches again.
void TestWeb::storeAnswersLaterPasses()
{
    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    const QString probe = dir.filePath(QStringLiteral("1.jpg"));
    QStringList all;
    for (int i = 0; i < 4; ++i)
        all.append(server_->url(QStringLiteral("/nostore/%1.jpg").arg(i)));
    const auto hits = [this] {
        int sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += server_->hits("/nostore/" + std::to_string(i) + ".jpg");
        return sum;
    };
    const auto sizeOf = [](int i) { return std::int64_t(NoStorePicture(i).size()); };

    int before = hits();
    QCOMPARE(ProbeSizes(network, all, probe), (QList<std::int64_t>{sizeOf(0), sizeOf(1), sizeOf(2), sizeOf(3)}));
    QCOMPARE(hits() - before, 4);
    QCOMPARE(ReadAll(probe), NoStorePicture(3));

    // The retained ones: the probe file takes picture 2, from the store.
    const QStringList retained{all[0], all[2]};
    before = hits();
    QCOMPARE(ProbeSizes(network, retained, probe), (QList<std::int64_t>{sizeOf(0), sizeOf(2)}));
    QCOMPARE(ReadAll(probe), NoStorePicture(2));
    QCOMPARE(hits() - before, 0);

    // The gallery: the same list.
    before = hits();
    const QList<PictureProbe> again = ProbePictures(network, retained, {probe, {}, false});
    QCOMPARE(again[1].size, sizeOf(2));
    QCOMPARE(ReadAll(again[1].path), NoStorePicture(2));
    QVERIFY(again[1].digest.isEmpty());
    QCOMPARE(hits() - before, 0);
    QCOMPARE(ReadAll(probe), NoStorePicture(2));

    // A digest not asked for before comes from the stored bytes.
    before = hits();
    const QList<PictureProbe> digested = ProbePictures(network, {all[1]}, {probe, {}, true});
    QCOMPARE(digested[0].digest, QCryptographicHash::hash(NoStorePicture(1), QCryptographicHash::Sha1));
    QCOMPARE(hits() - before, 0);

    // Another page's requests tell the server another Referer: they are not this page's.
    before = hits();
    QCOMPARE(ProbeSizes(network, {all[0]}, probe, {}, QStringLiteral("http://item.test/other.htm")),
             QList<std::int64_t>{sizeOf(0)});
    QCOMPARE(hits() - before, 1);

    // Another run.
    Network other(QString{});
    before = hits();
    QCOMPARE(ProbeSizes(other, {all[0], all[2]}, probe), (QList<std::int64_t>{sizeOf(0), sizeOf(2)}));
    QCOMPARE(hits() - before, 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("1.jpg")});
}

// The save after a harvest places what the harvest fetched: no request again, every file a whole
// one of its own that stays when the store goes with its network.
void TestWeb::saveAfterHarvestTransfersNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList addresses;
    QList<QByteArray> bytes;
    for (int i = 0; i < 4; ++i) {
        addresses.append(server_->url(QStringLiteral("/nostore/%1.jpg").arg(i)));
        bytes.append(NoStorePicture(i));
    }
    addresses.append(server_->url(QStringLiteral("/type/png.gif")));
    bytes.append(kPng);
    addresses.append(addresses[1]);
    bytes.append(bytes[1]);
    const auto hits = [this] {
        int sum = server_->hits("/type/png.gif");
        for (int i = 0; i < 4; ++i)
            sum += server_->hits("/nostore/" + std::to_string(i) + ".jpg");
        return sum;
    };
    const PictureSource page(QStringLiteral("http://shop.test/list.htm"));
    QList<SaveJob> jobs;
    QList<DownloadJob> files;
    for (int i = 0; i < addresses.size(); ++i) {
        jobs.append({addresses[i], dir.filePath(QStringLiteral("save/%1").arg(i + 1))});
        files.append({addresses[i], dir.filePath(QStringLiteral("files/%1.bin").arg(i + 1))});
    }
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("save")) && QDir(dir.path()).mkpath(QStringLiteral("files")));
    QList<SavedPicture> saved;
    {
        Network network(QString{});
        const QString probe = dir.filePath(QStringLiteral("1.jpg"));
        const int before = hits();
        const QList<PictureProbe> probes = ProbePictures(network, addresses, {probe, page, /*digest=*/true});
        QCOMPARE(hits() - before, 5);
        QCOMPARE(ProbeSizes(network, addresses, probe, {}, page).size(), addresses.size());

        saved = SavePictures(network, jobs, page);
        QCOMPARE(DownloadFiles(network, files, {}, page), QList<bool>(files.size(), true));
        QVERIFY(DownloadFile(network, addresses[0], dir.filePath(QStringLiteral("one.jpg")), page));
        QCOMPARE(hits() - before, 5);
        for (int i = 0; i < probes.size(); ++i)
            QCOMPARE(probes[i].digest, QCryptographicHash::hash(bytes[i], QCryptographicHash::Sha1));
    }
    for (int i = 0; i < saved.size(); ++i) {
        QCOMPARE(saved[i].status, SaveStatus::Saved);
        QCOMPARE(saved[i].path, jobs[i].basePath + (i == 4 ? QStringLiteral(".png") : QStringLiteral(".jpg")));
        QCOMPARE(ReadAll(saved[i].path), bytes[i]);
        QCOMPARE(ReadAll(files[i].target), bytes[i]);
    }
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("one.jpg"))), bytes[0]);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("save"))).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

QTEST_GUILESS_MAIN(TestWeb)

#include "test_web.moc"
