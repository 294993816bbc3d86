/*
 * Times the window's harvest of a page whose pictures come over HTTPS and HTTP/2, and sets it
 * against curl fetching the same addresses. The test authority and the picture folder are made
 * once and outlive all runs; the TLS server, the window and the address prefix are new for each
 * run. Within a run the order is fixed: load the page, read the server's counts, harvest, read
 * them again, then let curl go. A harvest that fails ends the series, but the runs before it still
 * make the table.
 */
#include "https_run.h"

#include "bench_window.h"
#include "curl_run.h"
#include "figures.h"
#include "picture_server.h"
#include "picture_set.h"
#include "tls_server.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr double kGoal = 1.2;
constexpr int kCurlStreams = 100;
constexpr int kSettleMs = 1500;

void Print(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    // Flushed line by line, so that progress shows during long runs even when the output goes to a
    // pipe or a file.
    std::fflush(stdout);
}

QString FindNode()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // Some systems install the program as nodejs. The result is empty when neither name is found,
    // which the caller checks.
    return node.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nodejs")) : node;
}

// The shop pictures as files of the TLS server's folder: <root>/pictures/<index>.jpg.
bool WritePictures(const QString& pictureFolder, int count, const QString& root)
{
    const QList<QByteArray> pictures = LoadOrMakePictures(ShopPictures(count), pictureFolder);
    const QDir folder(root);
    if (!folder.mkpath(QStringLiteral("pictures")))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile file(folder.filePath(QStringLiteral("pictures/%1.jpg").arg(i)));
        // A short write counts as a failure too, since write returns the number of bytes it took.
        if (!file.open(QIODevice::WriteOnly) || file.write(pictures[i]) != pictures[i].size())
            return false;
    }
    return true;
}

} // namespace

int HttpsTiming(QWebEngineProfile& profile, const PictureServer& server, const QString& supportFolder, const QString& pictureFolder,
                const HttpsCase& c, int runs, const std::function<int()>& nextRun)
{
    Print(QStringLiteral("\n%1 pictures over HTTPS + HTTP/2 (%2 streams a connection), every answer %3 ms late")
              .arg(c.pictures).arg(c.maxStreams).arg(c.delayMs));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const QString node = FindNode();
    if (curl.isEmpty() || node.isEmpty()) {
        Print(QStringLiteral("  needs curl and node on the PATH (apt-get install curl nodejs)"));
        return 1;
    }
    QTemporaryDir authority;
    // An empty text means success here; anything else is the reason to print.
    if (const QString problem = MakeTestAuthority(supportFolder, authority.path()); !problem.isEmpty()) {
        Print(QStringLiteral("  %1").arg(problem));
        return 1;
    }
    const QString caFile = QDir(authority.path()).filePath(QStringLiteral("ca.pem"));
    QTemporaryDir root;
    if (!WritePictures(pictureFolder, c.pictures, root.path())) {
        Print(QStringLiteral("  the pictures could not be written into the server's folder"));
        return 1;
    }

    std::vector<double> box, curlSeconds, own, engine, curlCpu;
    std::vector<double> connections, inFlight;
    bool allOk = true;
    for (int run = 0; run < runs; ++run) {
        // A new address prefix every run, so that no cache has seen it.
        const int number = nextRun();
        const QString prefix = QStringLiteral("r%1").arg(number);
        // The prefix is a link to the one picture folder, so /r7/0.jpg and /r8/0.jpg are different
        // addresses for the same file and nothing is copied.
        QFile::link(QDir(root.path()).filePath(QStringLiteral("pictures")), QDir(root.path()).filePath(prefix));
        // A server of its own every run, so that its counts are this run's.
        const TlsPictureServer tls(node, supportFolder, root.path(), authority.path(), c.delayMs, c.maxStreams);
        if (tls.port() <= 0) {
            Print(QStringLiteral("  run %1: the TLS server did not start").arg(run + 1));
            allOk = false;
            break;
        }
        // Declared after the TLS server, so the window is destroyed first and the server outlasts
        // it. The two server pids are handed over as processes that are not the window's own.
        BenchWindow bench(&profile, {server.pid(), tls.pid()}, caFile);
        const QString page = server.url(QStringLiteral("/r%1/d0/page/https/%2.html?port=%3").arg(number).arg(c.pictures).arg(tls.port()));
        if (!bench.ready() || !bench.loadPage(page, kSettleMs)) {
            Print(QStringLiteral("  run %1: the page did not load").arg(run + 1));
            allOk = false;
            break;
        }
        // The counts run on from the server's start, so the harvest's share is the difference
        // between a reading before it and one after it.
        const TlsServerStats before = tls.stats(curl, caFile);
        const HarvestFigures h = bench.harvest();
        const TlsServerStats after = tls.stats(curl, caFile);
        if (!h.ok || h.rows != c.pictures) {
            Print(QStringLiteral("  run %1: %2").arg(run + 1).arg(h.ok ? QStringLiteral("%1 rows of %2 pictures").arg(h.rows).arg(c.pictures)
                                                                       : h.problem));
            allOk = false;
            break;
        }
        // Each /stats request counts one connection and one session of its own.
        const int harvestRequests = after.requests - before.requests;
        // The extra one is the second reading's own connection: 1 before and 8 after leaves 6 for
        // the harvest.
        const int harvestConnections = after.connections - before.connections - 1;
        const int harvestSessions = after.http2Sessions - before.http2Sessions - 1;
        box.push_back(h.clickToBox);
        own.push_back(h.ownCpu);
        engine.push_back(h.engineCpu);
        connections.push_back(harvestConnections);
        // This is a peak and not a sum, so no difference is taken. It was read before curl
        // started, so curl's streams are not in it.
        inFlight.push_back(after.mostInFlight);
        QString line = QStringLiteral("  run %1: click→box %2 s (CPU: program %3 s, WebEngine %4 s); %5 rows; server: %6 requests over "
                                      "%7 connections (%8 HTTP/2), at most %9 in flight on one")
                           .arg(run + 1).arg(S(h.clickToBox), S(h.ownCpu), S(h.engineCpu)).arg(h.rows).arg(harvestRequests)
                           .arg(harvestConnections).arg(harvestSessions).arg(after.mostInFlight);
        if (!before.ok || !after.ok)
            line += QStringLiteral(" (the server's counts could not be read)");

        QTemporaryDir folder;
        QStringList addresses;
        for (int i = 0; i < c.pictures; ++i)
            addresses.append(tls.url(QStringLiteral("/%1/%2.jpg").arg(prefix).arg(i)));
        // Curl starts only after the harvest has ended, so the two never compete for the server.
        // Its files go into a temporary folder of the run.
        const CurlResult r = RunCurl(curl, addresses, folder.path(), kCurlStreams,
                                     {QStringLiteral("--http2"), QStringLiteral("--cacert"), caFile});
        const TlsServerStats afterCurl = tls.stats(curl, caFile);
        // A failed curl makes the whole timing return 1 but does not stop the series; the
        // harvest's figures are already kept, so curl's median may rest on fewer runs.
        if (r.ok) {
            curlSeconds.push_back(r.seconds);
            curlCpu.push_back(r.cpuSeconds);
            line += QStringLiteral("; curl --http2 %1 s (CPU %2 s, %3 connections)")
                        .arg(S(r.seconds), S(r.cpuSeconds)).arg(afterCurl.connections - after.connections - 1);
        } else {
            line += QStringLiteral("; curl: %1").arg(r.problem);
            allOk = false;
        }
        Print(line);
    }
    if (box.empty())
        return 1;

    const double harvest = Median(box);
    // Median gives 0 when no curl run worked; RatioAgainst then returns a dash in place of a
    // ratio.
    const double yardstick = Median(curlSeconds);
    const auto [ratio, verdict] = RatioAgainst(harvest, yardstick, kGoal);
    Print(QStringLiteral("\nmedians of %1 run(s); CPU is user + system seconds during click → box").arg(box.size()));
    Print(QStringLiteral("| HTTPS + HTTP/2 | delay | streams | click → box | curl --http2 (%1 at once) | harvest/curl-h2 | goal | program CPU | "
                         "WebEngine CPU | curl CPU | harvest's connections | most in flight on one |")
              .arg(kCurlStreams));
    Print(QStringLiteral("|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|"));
    // The call with seven strings fills %4 to %10 at once, between the three numbers before it and
    // the two medians after it, so a new column means renumbering the markers.
    Print(QStringLiteral("| %1 | %2 ms | %3 | %4 s | %5 s | %6 | %7 | %8 s | %9 s | %10 s | %11 | %12 |")
              .arg(c.pictures).arg(c.delayMs).arg(c.maxStreams)
              .arg(S(harvest), yardstick > 0 ? S(yardstick) : QStringLiteral("–"), ratio, verdict, S(Median(own)), S(Median(engine)),
                   curlCpu.empty() ? QStringLiteral("–") : S(Median(curlCpu)))
              .arg(Median(connections)).arg(Median(inFlight)));
    return allOk ? 0 : 1;
}
