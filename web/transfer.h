#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Network;

// What one fetch of an address gave.
struct FetchResult {
    bool ok = false;         // the whole body arrived, with a success status when that was asked for
    QByteArray body;         // the bytes received (all of them when ok)
    QByteArray contentType;  // the answer's Content-Type header, as sent
};

struct FetchOptions {
    QString userAgent;
    bool errorStatusFails = true;  // an HTTP error status makes the fetch a failure
    // The page the addresses came from, sent as Referer when it is a plain http/https address.
    QString referer;
};

// Called after each address is done: how many are done, of how many.
using FetchProgress = std::function<void(int done, int total)>;

// Fetches every address at once through the program's network (http and https only, every
// redirect too; "data:" addresses are decoded here) and returns the results in the order of the
// addresses. An address that stands more than once is fetched once. Waits for the last one in a
// local event loop that leaves user input queued, so the window keeps painting.
QList<FetchResult> FetchAll(Network& network, const QStringList& addresses, const FetchOptions& options,
                            const FetchProgress& progress = {});
