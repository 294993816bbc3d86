#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "transfer.h"

class Network;

// Downloads the address into the target file and tells whether that worked. The bytes replace
// the target only once all of them have arrived with a success status: a failure leaves the
// target as it was. Never throws.
bool DownloadFile(Network& network, const QString& address, const QString& target);

// One address and the file it goes to.
struct DownloadJob {
    QString address;
    QString target;
};

// DownloadFile for every job, the transfers made at once, the files written in list order.
// Returns, for each job, whether its file was saved.
QList<bool> DownloadFiles(Network& network, const QList<DownloadJob>& jobs, const FetchProgress& progress = {});

// Size probes: each address downloaded over the probe file, one after another as far as any
// result can tell, the transfers made at once. Returns each probe's size in bytes, -1 for a
// download that failed. Afterwards the probe file holds the last picture that arrived whole.
QList<std::int64_t> ProbeSizes(Network& network, const QStringList& addresses, const QString& probePath,
                               const FetchProgress& progress = {});
