#pragma once

// The whole-item fixtures (tests/fixtures/items) served on 127.0.0.1 as a marketplace would serve
// them. Every marketplace host named in a fixture is rewritten to this server with the host as the
// first step of the path ("//img.alicdn.com/a.jpg" becomes "//127.0.0.1:<port>/img.alicdn.com/a.jpg",
// "https:" becomes "http:", "\/\/" stays escaped, at any depth), so nothing leaves the machine. Pictures are real
// pictures of the type their name ends with, their file name after the picture's end so that the
// bytes of each file name are their own (the same name on two shards, the same bytes); the video is
// a few bytes of an MP4 header, and a video whose path holds "login" a login page.

#include "pictures.h"
#include "test_server.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class ItemSite {
public:
    // One request that reached the site: its path and Referer.
    struct Request {
        std::string path;
        std::string referer;
    };

    // answerDelayMs: each answer waits that long before it leaves (as a distant server's would).
    explicit ItemSite(int answerDelayMs = 0) : delayMs_(answerDelayMs)
    {
        jpeg_ = pictures::Jpeg(40, 30).toStdString();
        png_ = pictures::Png(30, 40).toStdString();
        auto& http = server_.http();
        http.Get("/item.taobao.com/item.htm", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            const std::string id = request.get_param_value("id");
            if (id == "598765432101")
                serveFixture(response, "taobao_2019_item.gbk.html", "text/html");
            else if (id == "598765432102")
                response.set_content(hostileTitlePage().toStdString(), "text/html");
            else if (id == "765432109876")
                serveFixture(response, "shell_item.html", "text/html; charset=utf-8");
            else if (id == "771234567890")
                serveFixture(response, "rendered_shard_item.html", "text/html; charset=utf-8");
            else
                serveFixture(response, "login.html", "text/html; charset=utf-8");
        });
        http.Get("/detail.tmall.com/item.htm", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            const std::string id = request.get_param_value("id");
            if (id == "570987654321")
                serveFixture(response, "tmall_2018_item.gbk.html", "text/html");
            else if (id == "620123456789")
                serveFixture(response, "tmall_2020_item.gbk.html", "text/html");
            else if (id == "571122334455")
                serveFixture(response, "tmall_2018_gallery_video.html", "text/html; charset=utf-8");
            else
                serveFixture(response, "login.html", "text/html; charset=utf-8");
        });
        // A 1688 offer: the server's page or the rendered one, and its description in GBK or
        // UTF-8, neither declared.
        http.Get("/detail.1688.com/offer/712345678901.html", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            serveFixture(response, offerRendered_ ? "offer_1688_rendered.html" : "offer_1688_server.html",
                         "text/html; charset=utf-8");
        });
        http.Get(R"(/itemcdn\.tmall\.com/1688offer/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            serveFixture(response, offerDescriptionUtf8_ ? "offer_1688_desc.utf8.js" : "offer_1688_desc.gbk.js",
                         "application/javascript");
        });
        // Today's page: its fetched answer is an empty shell; its script builds the item a moment
        // after it loaded, from data that no reading of the answer can see.
        http.Get("/world.taobao.com/item.htm", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            if (request.get_param_value("id") == "781234567890")
                serveFixture(response, "lazy_description_item.html", "text/html; charset=utf-8");
            else if (request.get_param_value("id") == "791234567890")
                serveFixture(response, "hostile_item.html", "text/html; charset=utf-8");
            else
                response.set_content(scriptedPage().toStdString(), "text/html; charset=utf-8");
        });
        http.Get(R"(/(desc\.alicdn\.com|dsc\.taobaocdn\.com|dscnew\.taobao\.com)/.*)",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     record(request);
                     if (answerBroken(response))
                         return;
                     if (request.path.find("598765432101") != std::string::npos)
                         serveFixture(response, "taobao_2019_desc.gbk.js", "application/javascript;charset=GBK");
                     else if (request.path.find("570987654321") != std::string::npos)
                         serveFixture(response, "tmall_2018_desc.gbk.js", "application/javascript;charset=GBK");
                     else
                         response.set_content(
                             rewrite("var desc='<p><img src=\"//img.alicdn.com/imgextra/i1/desc/O1CN01other1_!!0.jpg\">"
                                     "<img src=\"//img.alicdn.com/imgextra/i2/desc/O1CN01other2_!!0.png_790x10000.jpg\"></p>';")
                                 .toStdString(),
                             "application/javascript;charset=GBK");
                 });
        http.Get(R"(/(img|gw|cbu01)\.alicdn\.com/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            if (listed(failing_, request.path)) {
                response.status = 404;
                return;
            }
            const bool png = request.path.size() > 4 && request.path.compare(request.path.size() - 4, 4, ".png") == 0;
            // Each picture's bytes are its own, told by its file name: the same file on two
            // shards or hosts is the same picture.
            auto picture = std::make_shared<std::string>((png ? png_ : jpeg_) + request.path.substr(request.path.rfind('/') + 1));
            // As the marketplaces do, the type header says JPEG whatever the picture is.
            if (!listed(cut_, request.path)) {
                response.set_content(*picture, "image/jpeg");
                return;
            }
            // The connection drops halfway through the picture.
            response.set_content_provider(picture->size(), "image/jpeg",
                                          [picture](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset > 0)
                                                  return false;
                                              sink.write(picture->data(), picture->size() / 2);
                                              return true;
                                          });
        });
        http.Get(R"(/cloud\.video\.taobao\.com/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            // A login page answered in place of the video.
            if (request.path.find("login") != std::string::npos) {
                response.set_content("<html><title>login</title><body>please log in</body></html>", "text/html");
                return;
            }
            std::string video("\0\0\0\x20" "ftypisom\0\0\x02\0isomiso2avc1mp41", 32);
            video.append(4096, '\x11');
            response.set_content(video, "video/mp4");
        });
    }

    QString url(const QString& path) const { return server_.url(path); }
    int port() const { return server_.port(); }

    // The fixtures' item pages at their addresses on this server.
    QString taobao2019() const { return url(QStringLiteral("/item.taobao.com/item.htm?id=598765432101")); }
    QString tmall2018() const { return url(QStringLiteral("/detail.tmall.com/item.htm?id=570987654321")); }
    QString tmall2020() const { return url(QStringLiteral("/detail.tmall.com/item.htm?id=620123456789")); }
    QString shell() const { return url(QStringLiteral("/item.taobao.com/item.htm?id=765432109876")); }
    QString scripted() const { return url(QStringLiteral("/world.taobao.com/item.htm?id=765432109876")); }
    QString login() const { return url(QStringLiteral("/item.taobao.com/item.htm?id=111122223333")); }
    // The 2019 item under a title that speaks to the terminal (see hostileTitlePage).
    QString hostileTitle() const { return url(QStringLiteral("/item.taobao.com/item.htm?id=598765432102")); }
    // A 2018 Tmall page whose gallery plays its video, a second encoding of it in #item-flash.
    QString galleryVideo() const { return url(QStringLiteral("/detail.tmall.com/item.htm?id=571122334455")); }
    // A rendered page whose large main picture comes from another shard than the strip's.
    QString shards() const { return url(QStringLiteral("/item.taobao.com/item.htm?id=771234567890")); }
    // A page whose script builds the gallery, and the description only as it comes into view.
    QString lazyDescription() const { return url(QStringLiteral("/world.taobao.com/item.htm?id=781234567890")); }
    // A page that builds 16 million characters of text and changes every 50 ms, with no gallery.
    QString hostile() const { return url(QStringLiteral("/world.taobao.com/item.htm?id=791234567890")); }
    QString offer1688() const { return url(QStringLiteral("/detail.1688.com/offer/712345678901.html")); }

    // The 1688 offer as the browser shows it instead of as its server sends it; its description
    // in UTF-8 instead of GBK. Set before the first request.
    void serveOfferRendered(bool rendered) { offerRendered_ = rendered; }
    void serveOfferDescriptionUtf8(bool utf8) { offerDescriptionUtf8_ = utf8; }

    // Answers 404 for every picture whose path holds the text.
    void failPicturesWith(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        failing_.insert(text);
    }

    // Runs on the server's thread for every request as it arrives, with its path and "id"; set it
    // before the first request.
    std::function<void(const std::string& path, const std::string& id)> onRequest;

    // Sends half of every picture whose path holds the text, then drops the connection.
    void cutPicturesWith(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        cut_.insert(text);
    }

    // How every description answers in place of its text.
    enum class DescriptionFault {
        None,
        NotFound,        // 404
        TooLarge,        // a text of 200 KB
        RedirectToFile,  // a redirect to a file: address
    };
    void breakDescriptions(DescriptionFault fault)
    {
        std::lock_guard lock(mutex_);
        descriptionFault_ = fault;
    }

    std::vector<Request> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // A fixture's bytes with every marketplace host rewritten to this server.
    QByteArray fixture(const QString& name) const
    {
        QFile file(QStringLiteral(DUDEDA_ITEM_FIXTURES "/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no fixture %s", qPrintable(name));
        return rewrite(file.readAll());
    }

    // The bytes with every marketplace host rewritten; bytes other than the hosts' stay as they
    // are, so a GBK page stays GBK.
    QByteArray rewrite(const QByteArray& bytes) const
    {
        static const QRegularExpression host(
            QStringLiteral(R"((https?:)?((?:\\*/){2})([A-Za-z0-9.-]+\.(?:alicdn|taobao|tmall|taobaocdn|1688)\.com)\b)"),
            QRegularExpression::CaseInsensitiveOption);
        const QString text = QString::fromLatin1(bytes);
        QString rewritten;
        qsizetype from = 0;
        for (auto matches = host.globalMatch(text); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            rewritten += QStringView(text).mid(from, match.capturedStart() - from);
            // The slash after the host is escaped as the two before it are ("\/", "\\/" in a
            // string inside a string).
            const QString slashes = match.captured(2);
            const QString slash = slashes.left(slashes.size() / 2);
            rewritten += (match.capturedLength(1) > 0 ? QStringLiteral("http:") : QString()) + match.captured(2)
                + QStringLiteral("127.0.0.1:%1").arg(port()) + slash + match.captured(3).toLower();
            from = match.capturedEnd();
        }
        rewritten += QStringView(text).mid(from);
        return rewritten.toLatin1();
    }

    // The 2019 item page whose title holds terminal controls, raw and as character references:
    // set the window's title (OSC 0), clear the screen, a line break and a carriage return before
    // a false "完成" line, and a right-to-left override.
    QByteArray hostileTitlePage() const
    {
        QByteArray page = fixture(QStringLiteral("taobao_2019_item.gbk.html"));
        const qsizetype start = page.indexOf("<title>") + 7;
        const qsizetype end = page.indexOf("</title>");
        return page.replace(start, end - start,
                            "\x1b]0;pwned\x07&#27;[2J&#x1B;[H&#10;&#13;&#23436;&#25104;&#9;fake&#x202E;gpj.exe");
    }

    // The page of today's item as the server sends it: the rendered fixture's body comes in by
    // script, packed so that the answer names none of its pictures.
    QByteArray scriptedPage() const
    {
        const QByteArray rendered = fixture(QStringLiteral("rendered_item.html"));
        const qsizetype bodyStart = rendered.indexOf("<body>") + 6;
        const QByteArray body = rendered.mid(bodyStart, rendered.lastIndexOf("</body>") - bodyStart);
        return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>"
               + QStringLiteral("2024新款法式碎花连衣裙女夏-淘宝网").toUtf8()
               + "</title></head><body><div id=\"loading\"></div><script>\n"
                 "setTimeout(function () {\n"
                 "  var bytes = Uint8Array.from(atob('" + body.toBase64() + "'), function (c) { return c.charCodeAt(0); });\n"
                 "  document.body.innerHTML = new TextDecoder('utf-8').decode(bytes);\n"
                 "}, 400);\n</script></body></html>";
    }

private:
    void record(const httplib::Request& request)
    {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({request.path, request.get_header_value("Referer")});
        }
        if (onRequest)
            onRequest(request.path, request.get_param_value("id"));
        if (delayMs_ > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
    }

    // Answers as breakDescriptions asked, if it did.
    bool answerBroken(httplib::Response& response)
    {
        std::lock_guard lock(mutex_);
        switch (descriptionFault_) {
        case DescriptionFault::None:
            return false;
        case DescriptionFault::NotFound:
            response.status = 404;
            break;
        case DescriptionFault::TooLarge:
            response.set_content(std::string(200'000, 'x'), "application/javascript;charset=GBK");
            break;
        case DescriptionFault::RedirectToFile:
            response.set_redirect("file:///etc/passwd", 302);
            break;
        }
        return true;
    }

    bool listed(const std::set<std::string>& texts, const std::string& path)
    {
        std::lock_guard lock(mutex_);
        for (const std::string& text : texts) {
            if (path.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    void serveFixture(httplib::Response& response, const char* name, const char* type) const
    {
        response.set_content(fixture(QString::fromLatin1(name)).toStdString(), type);
    }

    int delayMs_;
    std::atomic<bool> offerRendered_{false};
    std::atomic<bool> offerDescriptionUtf8_{false};
    std::string jpeg_;
    std::string png_;
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::set<std::string> failing_;
    std::set<std::string> cut_;
    DescriptionFault descriptionFault_ = DescriptionFault::None;
    // Last: it stops serving before what its handlers use goes. As many connections at once as
    // the program's page and picture transfers open together, and more, so that a request held
    // back never keeps another from being served.
    TestServer server_{32};
};
