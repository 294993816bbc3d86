#pragma once

#include <QProcess>
#include <QString>

#include <sys/types.h>

// The benchmark's web server on 127.0.0.1. It runs in a process of its own (this program started
// again with --serve), so that neither its memory nor its CPU time counts as the window's.
//
// Addresses: /r<run>/d<delay>/page/<set>/<count>.html is a shop page showing <count> pictures
// /r<run>/d<delay>/pic/<set>/<index>.jpg; every answer is held back <delay> ms and may be cached
// for an hour. A new <run> number gives addresses that no cache has seen. The whole-item pages
// and their descriptions are served under the same prefix (see item_pages.h).
//
// Sets: shop (the 60 to 180 KB photographs), large (4 MB ones) and unknown: bodies of
// kUnknownBytes sent as image/jpeg whose first bytes no image reader knows, every one different.
// /stats/pictures answers how many picture requests reached the server so far.
// /r<run>/d<delay>/page/https/<count>.html?port=<p> is a shop page whose pictures are
// https://127.0.0.1:<p>/r<run>/<index>.jpg, on the TLS server of tls_server.h.

constexpr int kUnknownBytes = 300 * 1024;

// The markup of a shop page of that many pictures, each shown 200 x 200 as in a listing.
QString ShopPageHtml(const QString& picturePrefix, int count);

// Serves the pictures of the folder (made there first when missing) until this process is
// killed; prints "port <n>" on stdout once it listens. Returns the process's exit code.
int ServeMain(const QString& pictureFolder, int shopPictures, int largePictures);

class PictureServer final {
public:
    // Starts the server process; port() is 0 when that failed.
    PictureServer(const QString& program, const QString& pictureFolder, int shopPictures, int largePictures);
    ~PictureServer();
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_t(process_.processId()); }
    // The address of a path of the layout above.
    QString url(const QString& path) const;

private:
    QProcess process_;
    int port_ = 0;
};
