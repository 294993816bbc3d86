#pragma once

#include <QProcess>
#include <QString>

#include <sys/types.h>

// The benchmark's HTTPS + HTTP/2 picture server on 127.0.0.1: the tests' node server
// (tests/support/h2_server.js) serving the files of a folder, each answer held back a fixed time,
// with a certificate signed by a test authority that only the benchmark's own processes are told
// to trust.

// A new test authority and a server certificate signed by it, made in the folder by
// tests/support/make_test_ca.sh (openssl): ca.pem, server.pem, server.key. Empty when it
// worked, else what went wrong.
QString MakeTestAuthority(const QString& supportFolder, const QString& folder);

// What the server counted so far (GET /stats).
struct TlsServerStats {
    bool ok = false;
    int requests = 0;
    int connections = 0;      // TLS connections, the /stats requests' own included
    int http2Sessions = 0;
    int mostInFlight = 0;     // the most requests in flight at once on one connection
};

class TlsPictureServer final {
public:
    // Starts `node h2_server.js` over the folder; port() is 0 when that failed.
    TlsPictureServer(const QString& node, const QString& supportFolder, const QString& root, const QString& authorityFolder,
                     int delayMs, int maxStreams);
    ~TlsPictureServer();
    TlsPictureServer(const TlsPictureServer&) = delete;
    TlsPictureServer& operator=(const TlsPictureServer&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_t(process_.processId()); }
    // https://127.0.0.1:<port><path>
    QString url(const QString& path) const;
    // Asked with curl, trusting the test authority.
    TlsServerStats stats(const QString& curl, const QString& caFile) const;

private:
    QProcess process_;
    int port_ = 0;
};
