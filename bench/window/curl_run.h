#pragma once

#include <QString>
#include <QStringList>

// One run of `curl --parallel --parallel-max N` (6 unless told) fetching every address once, each
// into a file of its own: the yardstick for "as fast as the network allows". The extra arguments
// go before the addresses (e.g. --http2 --cacert FILE).
struct CurlResult {
    bool ok = false;
    double seconds = 0;     // wall time from the start of curl to its end
    double cpuSeconds = 0;  // curl's user + system time
    QString problem;
};

CurlResult RunCurl(const QString& curl, const QStringList& addresses, const QString& folder, int parallelMax = 6,
                   const QStringList& extraArguments = {});
