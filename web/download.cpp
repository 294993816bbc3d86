#include "download.h"

#include "network.h"
#include "picture_type.h"

#include <QCryptographicHash>
#include <QFile>

#include <QSaveFile>

namespace {

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

FetchOptions DownloadOptions(const Network& network, const QString& referer = {})
{
    return FetchOptions{network.downloadUserAgent(), /*errorStatusFails=*/true, referer};
}

constexpr qsizetype kProbeHeadBytes = 256 * 1024;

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
                               const FetchProgress& progress, const QString& referer)
{
    QList<std::int64_t> sizes;
    for (const PictureProbe& probe : ProbePictures(network, addresses, {probePath, referer}, progress))
        sizes.append(probe.size);
    return sizes;
}

QList<PictureProbe> ProbePictures(Network& network, const QStringList& addresses, const ProbeOptions& options,
                                  const FetchProgress& progress)
{
    const QList<FetchResult> fetched = FetchAll(network, addresses, DownloadOptions(network, options.referer), progress);

    QList<PictureProbe> probes;
    probes.reserve(fetched.size());
    qsizetype last = -1;
    for (qsizetype i = 0; i < fetched.size(); ++i) {
        PictureProbe probe;
        if (fetched[i].ok) {
            probe.size = fetched[i].body.size();
            probe.head = fetched[i].body.left(kProbeHeadBytes);
            if (options.digest)
                probe.digest = QCryptographicHash::hash(fetched[i].body, QCryptographicHash::Sha1);
            last = i;
        }
        probes.append(probe);
    }
    // Only the last picture that arrived would still stand in the probe file; a probe file that
    // cannot be written makes every probe fail, as it would one at a time.
    if (last >= 0 && !WriteWhole(options.probePath, fetched[last].body)) {
        for (PictureProbe& probe : probes)
            probe = PictureProbe{};
    }
    return probes;
}

QList<SavedPicture> SavePictures(Network& network, const QList<SaveJob>& jobs, const QString& referer,
                                 const FetchProgress& progress)
{
    QStringList addresses;
    for (const SaveJob& job : jobs)
        addresses.append(job.address);
    const QList<FetchResult> fetched = FetchAll(network, addresses, DownloadOptions(network, referer), progress);

    QList<SavedPicture> saved;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        SavedPicture picture;
        if (fetched[i].ok) {
            if (const auto extension = PictureExtensionOfBytes(fetched[i].body)) {
                const QString path = jobs[i].basePath + *extension;
                if (WriteWhole(path, fetched[i].body))
                    picture = {SaveStatus::Saved, path};
            } else {
                picture.status = SaveStatus::NotPicture;
            }
        }
        saved.append(picture);
    }
    return saved;
}
