/*
 * Runs a local web server in a child process, and starts and stops that child from the benchmark's
 * side. ServeMain loads both picture sets into memory, registers the routes and prints its port;
 * PictureServer's constructor waits for that line and keeps the number for url(). Handlers run in
 * parallel on pool threads, share the loaded pictures read-only and change just one atomic
 * counter. Loading comes before the port is announced, so making pictures does not count in a
 * measured request.
 */
#include "picture_server.h"

#include "item_pages.h"
#include "picture_set.h"

#include <httplib.h>

#include <QCoreApplication>

#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> ToStrings(const QList<QByteArray>& pictures)
{
    std::vector<std::string> strings;
    strings.reserve(std::size_t(pictures.size()));
    // The length is passed along because JPEG data holds zero bytes, at which a plain C string
    // would end.
    for (const QByteArray& bytes : pictures)
        strings.emplace_back(bytes.constData(), std::size_t(bytes.size()));
    return strings;
}

// The body of unknown picture index: a text line that no image reader takes for a header, the
// index in it so that every body differs, then bytes from a fixed generator, kUnknownBytes in all.
std::string UnknownPicture(const std::string& filler, std::size_t index)
{
    std::string body = filler;
    const std::string head = "not a picture header: " + std::to_string(index) + "\n";
    // Overwrites as many bytes as the head is long, so the size stays: index 7 has a 24-byte head
    // and keeps the other 307,176 bytes of filler.
    body.replace(0, head.size(), head);
    return body;
}

std::string UnknownFiller()
{
    // The fixed seed gives the same noise in every run.
    std::mt19937 random(20170531u);
    std::string filler(std::size_t(kUnknownBytes), '\0');
    for (char& byte : filler)
        byte = char(random() & 0xFF);
    return filler;
}

} // namespace

QString ShopPageHtml(const QString& picturePrefix, int count)
{
    QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>店铺首页</title>"
        "<style>body{margin:8px;font:14px sans-serif} .item{display:inline-block;margin:4px;width:200px}"
        " .item img{width:200px;height:200px;display:block}</style></head><body><h1>本店新品</h1>\n");
    // The first arg() puts the prefix in %1, the second puts the number in both %2, so the prefix
    // must not hold such a marker itself. Prefix /r3/d20/pic/shop/ and i = 4 give
    // /r3/d20/pic/shop/4.jpg.
    for (int i = 0; i < count; ++i)
        page += QStringLiteral("<div class=\"item\"><img src=\"%1%2.jpg\"><p>宝贝 %2</p></div>\n").arg(picturePrefix).arg(i);
    page += QStringLiteral("</body></html>\n");
    return page;
}

int ServeMain(const QString& pictureFolder, int shopPictures, int largePictures)
{
    // Ends with the benchmark that started it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::vector<std::string> shop = ToStrings(LoadOrMakePictures(ShopPictures(shopPictures), pictureFolder));
    const std::vector<std::string> large = ToStrings(LoadOrMakePictures(LargePictures(largePictures), pictureFolder));
    const std::string unknownFiller = UnknownFiller();
    // The picture requests that reached the server, so that a benchmark can tell a run that asked
    // for none (GET /stats/pictures).
    static std::atomic<long> pictureRequests = 0;

    httplib::Server server;
    // A handler sleeps out its delay on a pool thread, so the thread count limits how many answers
    // can be held back at once; with a small pool, requests would queue and their delay would
    // grow. The server takes ownership of the pool.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);
    server.Get("/stats/pictures", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::to_string(pictureRequests.load()), "text/plain");
    });
    // Each route that calls this must have the delay as the second group of its pattern. Counting
    // comes before the sleep, so pictures still being held back are included.
    const auto wait = [](const httplib::Request& request) {
        if (request.path.find("/pic/") != std::string::npos)
            ++pictureRequests;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.matches[2].str())));
    };
    // The shop page of pictures on the HTTPS server of that port, under /r<run>/.
    server.Get(R"(/r(\d+)/d(\d+)/page/https/(\d+)\.html)", [wait](const httplib::Request& request, httplib::Response& response) {
        wait(request);
        // /r3/d20/page/https/5.html?port=8443 names pictures 0 to 4 under /r3/ on port 8443. The
        // delay is not passed on to them.
        const QString prefix = QStringLiteral("https://127.0.0.1:%1/r%2/")
                                   .arg(QString::fromStdString(request.get_param_value("port")),
                                        QString::fromStdString(request.matches[1].str()));
        response.set_content(ShopPageHtml(prefix, std::stoi(request.matches[3].str())).toStdString(), "text/html; charset=utf-8");
    });
    server.Get(R"(/r(\d+)/d(\d+)/page/(shop|large|unknown)/(\d+)\.html)", [wait](const httplib::Request& request, httplib::Response& response) {
        wait(request);
        // Run and delay carry over into the picture addresses, so the pictures are held back like
        // their page and a new run number renews both.
        const QString prefix = QStringLiteral("/r%1/d%2/pic/%3/")
                                   .arg(QString::fromStdString(request.matches[1].str()),
                                        QString::fromStdString(request.matches[2].str()),
                                        QString::fromStdString(request.matches[3].str()));
        response.set_header("Cache-Control", "max-age=3600");
        response.set_content(ShopPageHtml(prefix, std::stoi(request.matches[4].str())).toStdString(), "text/html; charset=utf-8");
    });
    // The whole-item pages and their descriptions name their pictures with this server's address.
    const auto itemPrefix = [](const httplib::Request& request) {
        // The Host header supplies the port that the client really used; the leading // keeps the
        // scheme of the page.
        return QStringLiteral("//%1/r%2/d%3/")
            .arg(QString::fromStdString(request.get_header_value("Host")), QString::fromStdString(request.matches[1].str()),
                 QString::fromStdString(request.matches[2].str()));
    };
    server.Get(R"(/r(\d+)/d(\d+)/item/(\d+)\.htm)", [wait, itemPrefix](const httplib::Request& request, httplib::Response& response) {
        wait(request);
        response.set_content(ItemPageHtml(itemPrefix(request), std::stoi(request.matches[3].str())).toStdString(),
                             "text/html; charset=utf-8");
    });
    server.Get(R"(/r(\d+)/d(\d+)/desc/(\d+)\.js)", [wait, itemPrefix](const httplib::Request& request, httplib::Response& response) {
        wait(request);
        response.set_content(ItemDescriptionScript(itemPrefix(request), std::stoi(request.matches[3].str())).toStdString(),
                             "application/javascript; charset=utf-8");
    });
    server.Get(R"(/r(\d+)/d(\d+)/offer/(\d+)\.html)", [wait, itemPrefix](const httplib::Request& request, httplib::Response& response) {
        wait(request);
        // The address carries an offer id; its distance from the id of item 0 is the item number.
        // The subtraction is done in 64 bits and narrowed afterwards.
        const int item = int(std::stoll(request.matches[3].str()) - ItemId(0).toLongLong());
        response.set_content(OfferPageHtml(itemPrefix(request), item).toStdString(), "text/html; charset=utf-8");
    });
    server.Get(R"(/r(\d+)/d(\d+)/offerdesc/(\d+)\.js)", [wait, itemPrefix](const httplib::Request& request, httplib::Response& response) {
        wait(request);
        response.set_content(OfferDetailsScript(itemPrefix(request), std::stoi(request.matches[3].str())).toStdString(),
                             "application/javascript");
    });
    // An offer's pictures: only their originals are here.
    server.Get(R"(/r(\d+)/d(\d+)/pic/offer/(\d+)_!!2212345678-0-cib\.jpg)", [&, wait](const httplib::Request& request, httplib::Response& response) {
        wait(request);
        // Must come before the modulo below, which would divide by zero for an empty set. With 60
        // pictures, number 125 is answered with picture 5.
        if (shop.empty()) {
            response.status = 404;
            return;
        }
        response.set_header("Cache-Control", "max-age=3600");
        response.set_content(shop[std::stoul(request.matches[3].str()) % shop.size()], "image/jpeg");
    });
    server.Get(R"(/r(\d+)/d(\d+)/pic/(shop|large|unknown)/(\d+)\.jpg)", [&, wait](const httplib::Request& request, httplib::Response& response) {
        wait(request);
        // Unknown bodies are built per request, so their index is used as it stands, without the
        // wrap-around of the other sets.
        if (request.matches[3].str() == "unknown") {
            response.set_header("Cache-Control", "max-age=3600");
            response.set_content(UnknownPicture(unknownFiller, std::stoul(request.matches[4].str())), "image/jpeg");
            return;
        }
        const std::vector<std::string>& set = request.matches[3].str() == "shop" ? shop : large;
        const std::size_t index = std::stoul(request.matches[4].str());
        if (set.empty()) {
            response.status = 404;
            return;
        }
        response.set_header("Cache-Control", "max-age=3600");
        response.set_content(set[index % set.size()], "image/jpeg");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    // PictureServer's constructor looks for this wording. Its end of stdout is a pipe, so without
    // the flush the line would stay in the buffer while the server blocks below.
    std::printf("port %d\n", port);
    std::fflush(stdout);
    // Blocks while the server runs, which keeps shop, large and unknownFiller alive for the
    // handlers that hold references to them.
    server.listen_after_bind();
    return 0;
}

PictureServer::PictureServer(const QString& program, const QString& pictureFolder, int shopPictures, int largePictures)
{
    // Stderr goes straight through; stdout stays readable here, as the port arrives on it.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, {QStringLiteral("--serve"), QStringLiteral("--pictures-dir"), pictureFolder,
                             QStringLiteral("--shop-pictures"), QString::number(shopPictures),
                             QStringLiteral("--large-pictures"), QString::number(largePictures)});
    // Making the pictures the first time takes a while; reading them back, moments.
    QByteArray output;
    // Each wait lasts up to ten minutes and starts afresh after output. A server that exits or
    // stays silent ends the loop with port_ still 0.
    while (process_.waitForReadyRead(600'000)) {
        output += process_.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("port ")) {
                port_ = line.mid(5).trimmed().toInt();
                return;
            }
            if (line.startsWith("  made"))
                std::printf("%s\n", line.constData());
        }
        // Drops the complete lines handled above; without a newline lastIndexOf gives -1 and the
        // whole text stays.
        output = output.mid(output.lastIndexOf('\n') + 1);
    }
}

PictureServer::~PictureServer()
{
    process_.kill();
    process_.waitForFinished(10'000);
}

QString PictureServer::url(const QString& path) const
{
    // The path goes in last, so percent signs in it are not taken for markers. It must begin with
    // a slash.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}
