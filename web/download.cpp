#include "download.h"

#include "network.h"

#include <QSaveFile>

namespace {

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

FetchOptions DownloadOptions(const Network& network)
{
    return FetchOptions{network.downloadUserAgent(), /*errorStatusFails=*/true};
}

} // namespace

bool DownloadFile(Network& network, const QString& address, const QString& target)
{
    return DownloadFiles(network, {DownloadJob{address, target}}).front();
}

QList<bool> DownloadFiles(Network& network, const QList<DownloadJob>& jobs, const FetchProgress& progress)
{
    QStringList addresses;
    addresses.reserve(jobs.size());
    for (const DownloadJob& job : jobs)
        addresses.append(job.address);
    const QList<FetchResult> fetched = FetchAll(network, addresses, DownloadOptions(network), progress);

    QList<bool> saved;
    saved.reserve(jobs.size());
    for (qsizetype i = 0; i < jobs.size(); ++i)
        saved.append(fetched[i].ok && WriteWhole(jobs[i].target, fetched[i].body));
    return saved;
}

QList<std::int64_t> ProbeSizes(Network& network, const QStringList& addresses, const QString& probePath,
                               const FetchProgress& progress)
{
    const QList<FetchResult> fetched = FetchAll(network, addresses, DownloadOptions(network), progress);

    QList<std::int64_t> sizes;
    sizes.reserve(fetched.size());
    qsizetype last = -1;
    for (qsizetype i = 0; i < fetched.size(); ++i) {
        sizes.append(fetched[i].ok ? fetched[i].body.size() : -1);
        if (fetched[i].ok)
            last = i;
    }
    // Only the last picture that arrived would still stand in the probe file; a probe file that
    // cannot be written makes every probe fail, as it would one at a time.
    if (last >= 0 && !WriteWhole(probePath, fetched[last].body))
        sizes.fill(-1);
    return sizes;
}
