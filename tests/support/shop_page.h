#pragma once

// An item page of a marketplace shop as a harvest meets it, served on 127.0.0.1: lazy pictures
// behind a 1x1 placeholder with the real address in data-src, thumbnails of the main pictures
// ("main1.jpg_50x50.jpg") next to originals that the page never shows, WebP bytes behind a
// ".jpg" name, ".jpeg" and ".JPG" names, three pictures whose server refuses a request without the
// page as Referer, a 60x60 animated badge of about 89 KB, light size charts 750 pixels wide, a
// srcset hero, a CSS background banner, and a copy of a picture under another address. The
// server answers after a short delay that varies by picture, so answers arrive out of order.

#include "pictures.h"
#include "test_server.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ShopPage {
public:
    // What the server saw of one request.
    struct Seen {
        std::string path;
        std::string referer;
        std::string userAgent;
    };

    ShopPage()
    {
        add("/img/logo.png", pictures::Png(142, 58, 1));
        for (int i = 1; i <= 5; ++i) {
            const QString original = QStringLiteral("/img/main%1.jpg").arg(i);
            add(original, pictures::Jpeg(800, 800, 10 + i));
            add(original + QStringLiteral("_50x50.jpg"), pictures::Jpeg(50, 50, 10 + i));
            add(original + QStringLiteral("_400x400.jpg"), pictures::Jpeg(400, 400, 10 + i));
        }
        add("/img/badge.gif", pictures::Gif(60, 60, 45));
        add("/img/hero_400.jpg", pictures::Jpeg(400, 200, 30));
        add("/img/hero.jpg", pictures::Jpeg(1200, 600, 30));
        add("/img/spacer.gif", pictures::Gif(1, 1));
        for (int i = 1; i <= 6; ++i)
            add(QStringLiteral("/img/detail%1.jpg").arg(i), pictures::Jpeg(750, 1000, 40 + i));
        add("/img/detail7.jpg", pictures::Jpeg(790, 1100, 47));
        add("/img/detail7.jpg_q90.jpg_.webp", pictures::Webp(790, 1100, 47));
        add("/img/detail8.jpg", pictures::Webp(750, 800, 48));  // WebP behind a .jpg name
        add("/img/detail9.jpeg", pictures::Jpeg(750, 600, 49));
        add("/img/DETAIL10.JPG", pictures::Jpeg(750, 700, 50));
        for (int i = 11; i <= 13; ++i)
            add(QStringLiteral("/guarded/detail%1.jpg").arg(i), pictures::Jpeg(750, 1000, 40 + i), true);
        add("/img/chart1.png", pictures::Encode(750, 400, "png", 2));
        add("/img/chart2.png", pictures::Encode(750, 420, "png", 3));
        add("/img/detail1_copy.jpg", bytes("/img/detail1.jpg"));
        add("/img/banner.jpg", pictures::Jpeg(990, 300, 60));

        server_.http().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string referer = request.get_header_value("Referer");
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({request.path, referer, request.get_header_value("User-Agent")});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * (request.path.size() % 5)));
            const auto found = bodies_.find(request.path);
            if (found == bodies_.end()) {
                response.status = 404;
                return;
            }
            if (guarded_.count(request.path) && referer != pageAddress().toStdString()) {
                response.status = 403;
                response.set_content("hotlinking is not allowed", "text/plain");
                return;
            }
            response.set_content(found->second, "image/jpeg");
        });
    }

    TestServer& server() { return server_; }
    QString url(const QString& path) const { return server_.url(path); }
    // The address of the item page that shows these pictures.
    QString pageAddress() const { return server_.url(QStringLiteral("/item.htm?id=520")); }

    // The picture elements as the page holds them, by their own addresses (name + src).
    QStringList shownPaths() const
    {
        QStringList paths{"/img/logo.png", "/img/main1.jpg_400x400.jpg"};
        for (int i = 1; i <= 5; ++i)
            paths.append(QStringLiteral("/img/main%1.jpg_50x50.jpg").arg(i));
        paths << "/img/badge.gif" << "/img/hero_400.jpg";
        for (int i = 1; i <= 6; ++i)
            paths.append(QStringLiteral("/img/spacer.gif"));
        paths << "/img/detail7.jpg_q90.jpg_.webp" << "/img/detail8.jpg" << "/img/detail9.jpeg" << "/img/DETAIL10.JPG";
        for (int i = 11; i <= 13; ++i)
            paths.append(QStringLiteral("/guarded/detail%1.jpg").arg(i));
        paths << "/img/chart1.png" << "/img/chart2.png" << "/img/detail1_copy.jpg";
        return paths;
    }
    // The same elements by their real addresses: data-src of the lazy ones, the hero's largest
    // srcset candidate.
    QStringList realPaths() const
    {
        QStringList paths = shownPaths();
        paths[8] = QStringLiteral("/img/hero.jpg");
        for (int i = 1; i <= 6; ++i)
            paths[8 + i] = QStringLiteral("/img/detail%1.jpg").arg(i);
        return paths;
    }
    QStringList backgroundPaths() const { return {QStringLiteral("/img/banner.jpg")}; }

    // What a harvest with every setting on, a minimum width of 700 and threshold 0 lists: the
    // main pictures at their original size, every description picture once, no badge or logo.
    QStringList wantedPaths() const
    {
        QStringList paths;
        for (int i = 1; i <= 5; ++i)
            paths.append(QStringLiteral("/img/main%1.jpg").arg(i));
        paths.append(QStringLiteral("/img/hero.jpg"));
        for (int i = 1; i <= 7; ++i)
            paths.append(QStringLiteral("/img/detail%1.jpg").arg(i));
        paths << "/img/detail8.jpg" << "/img/detail9.jpeg" << "/img/DETAIL10.JPG";
        for (int i = 11; i <= 13; ++i)
            paths.append(QStringLiteral("/guarded/detail%1.jpg").arg(i));
        paths << "/img/chart1.png" << "/img/chart2.png" << "/img/banner.jpg";
        return paths;
    }

    QByteArray bytes(const QString& path) const
    {
        const auto found = bodies_.find(path.toStdString());
        return found == bodies_.end() ? QByteArray() : QByteArray::fromStdString(found->second);
    }
    bool isGuarded(const QString& path) const { return guarded_.count(path.toStdString()) > 0; }
    QStringList guardedPaths() const
    {
        QStringList paths;
        for (const auto& [path, on] : guarded_)
            paths.append(QString::fromStdString(path));
        return paths;
    }

    std::vector<Seen> seen()
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void add(const QString& path, const QByteArray& body, bool guarded = false)
    {
        bodies_[path.toStdString()] = body.toStdString();
        if (guarded)
            guarded_[path.toStdString()] = true;
    }
    void add(const char* path, const QByteArray& body) { add(QString::fromLatin1(path), body); }

    TestServer server_;
    std::map<std::string, std::string> bodies_;  // fixed before the first request
    std::map<std::string, bool> guarded_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};
