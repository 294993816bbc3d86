#pragma once

#include <QString>

#include <functional>

class PictureServer;
class QWebEngineProfile;

// The harvest against a server like the marketplace CDNs: HTTPS with HTTP/2, every answer held
// back, many streams a connection.
struct HttpsCase {
    int pictures = 400;
    int delayMs = 100;
    int maxStreams = 128;  // the server's stream limit a connection
};

// Makes a test authority and starts the TLS server of tls_server.h over the shop pictures of the
// folder (supportFolder holds make_test_ca.sh and h2_server.js). For each run: a new window whose
// Network trusts that authority (and only it), the shop page served by the HTTP picture server
// with its pictures on the TLS server, ② 解析图片 from the click to the count box; then
// `curl --parallel --parallel-max 100 --http2 --cacert ca.pem` over the same addresses. A run
// counts only when every picture became a row. Prints each run, the server's counts, and a table
// of the medians with harvest/curl-h2 against its goal. Returns 0 when every run worked.
int HttpsTiming(QWebEngineProfile& profile, const PictureServer& server, const QString& supportFolder, const QString& pictureFolder,
                const HttpsCase& c, int runs, const std::function<int()>& nextRun);
