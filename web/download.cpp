#include "download.h"

#include "distinct_addresses.h"
#include "network.h"
#include "part_file.h"
#include "picture_header.h"
#include "picture_type.h"
#include "probe_reuse.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Enough of a body to tell a picture's type from its first bytes.
constexpr qsizetype kTypeBytes = 16;

FetchOptions DownloadOptions(const Network& network, const PictureSource& referer = {})
{
    return FetchOptions{network.downloadUserAgent(), /*errorStatusFails=*/true, referer};
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).path();
}

// Which job last put a file in place of each target: a file is placed only over an earlier job's
// file (in list order), so a batch ends as the same downloads one after another would.
class Placements final {
public:
    bool mayPlace(const QString& target, int job) const { return placed_.value(key(target), -1) < job; }
    void placed(const QString& target, int job) { placed_.insert(key(target), job); }

private:
    static QString key(const QString& target) { return QFileInfo(target).absoluteFilePath(); }
    QHash<QString, int> placed_;
};

enum class Naming {
    AsGiven,  // the target is the file's path
    ByType,   // the target is a base path; only a picture is saved, its job's extension or its type's
};

} // namespace

namespace download_detail {

// The save of a batch: every distinct address streamed into a part file of its own in its first
// job's folder, and put in place under each of its jobs' names the moment it is whole. extensions
// (ByType only) holds each job's own extension, empty where the picture's type gives it. The
// handlers go to one StreamAll or TransferStream over distinct().addresses; saved() is complete
// once that ended.
class SaveRun final {
public:
    SaveRun(const QStringList& addresses, const QStringList& targets, Naming naming, const QStringList& extensions,
            FetchProgress progress)
        : targets_(targets), extensions_(extensions), naming_(naming), progress_(std::move(progress)),
          total_(int(addresses.size())), distinct_(addresses),
          downloads_(static_cast<std::size_t>(distinct_.addresses.size())), saved_(total_)
    {
    }
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;

    const QStringList& addresses() const { return distinct_.addresses; }
    const QList<SavedPicture>& saved() const { return saved_; }

    StreamHandlers handlers()
    {
        StreamHandlers handlers;
        handlers.data = [this](qsizetype index, QByteArrayView bytes) { return take(index, bytes); };
        handlers.done = [this](qsizetype index, bool ok, const QByteArray&) { end(index, ok); };
        handlers.tooLarge = [this](qsizetype index) {
            for (int job : distinct_.positions[index])
                saved_[job].tooLarge = true;
        };
        return handlers;
    }

private:
    struct Download {
        std::unique_ptr<PartFile> part;
        QByteArray head;  // the first bytes, for the type
        bool notPicture = false;
    };

    bool openPart(qsizetype index)
    {
        Download& download = downloads_[std::size_t(index)];
        if (!download.part)
            download.part = std::make_unique<PartFile>(FolderOf(targets_[distinct_.positions[index].front()]));
        return download.part->isOpen();
    }

    bool take(qsizetype index, QByteArrayView bytes)
    {
        Download& download = downloads_[std::size_t(index)];
        if (naming_ == Naming::ByType && download.head.size() < kTypeBytes) {
            download.head.append(bytes.first(std::min(bytes.size(), kTypeBytes - download.head.size())));
            if (download.head.size() == kTypeBytes && !PictureExtensionOfBytes(download.head)) {
                download.notPicture = true;  // no file for it; the rest is only counted
                download.part.reset();
            }
        }
        if (download.notPicture)
            return true;
        return openPart(index) && download.part->write(bytes);
    }

    void end(qsizetype index, bool ok)
    {
        Download& download = downloads_[std::size_t(index)];
        const QList<int>& jobs = distinct_.positions[index];
        QString extension;
        if (ok && naming_ == Naming::ByType) {
            if (const auto type = PictureExtensionOfBytes(download.head))
                extension = *type;
            else
                download.notPicture = true;
        }
        if (ok && download.notPicture) {
            for (int job : jobs)
                saved_[job].status = SaveStatus::NotPicture;
        } else if (ok && openPart(index)) {
            // The last job that may take the file gets the part itself, the others a copy.
            int last = -1;
            const auto pathOf = [&](int job) {
                return targets_[job] + (naming_ == Naming::ByType && !extensions_[job].isEmpty() ? extensions_[job] : extension);
            };
            for (int job : jobs) {
                if (placements_.mayPlace(pathOf(job), job))
                    last = job;
            }
            for (int job : jobs) {
                const QString path = pathOf(job);
                bool placed = true;  // a later job's file stands there already
                if (placements_.mayPlace(path, job)) {
                    placed = job == last ? download.part->place(path) || download.part->placeCopy(path)
                                         : download.part->placeCopy(path);
                    if (placed)
                        placements_.placed(path, job);
                }
                if (placed)
                    saved_[job] = {SaveStatus::Saved, path};
            }
        }
        download.part.reset();
        download.head.clear();
        done_ += int(jobs.size());
        if (progress_)
            progress_(done_, total_);
    }

    const QStringList targets_;
    const QStringList extensions_;
    const Naming naming_;
    const FetchProgress progress_;
    const int total_;
    const DistinctAddresses distinct_;
    std::vector<Download> downloads_;
    QList<SavedPicture> saved_;
    Placements placements_;
    int done_ = 0;
};

} // namespace download_detail

using download_detail::SaveRun;

namespace {

QList<SavedPicture> SaveAll(Network& network, const QStringList& addresses, const QStringList& targets, Naming naming,
                            const QStringList& extensions, const PictureSource& referer, const FetchProgress& progress)
{
    SaveRun run(addresses, targets, naming, extensions, progress);
    StreamAll(network, run.addresses(), DownloadOptions(network, referer), run.handlers());
    return run.saved();
}

// Streams one address into the part file; whether all of it arrived.
bool StreamInto(Network& network, const QString& address, const FetchOptions& options, PartFile& part)
{
    if (!part.reset())
        return false;
    bool whole = false;
    StreamHandlers handlers;
    handlers.data = [&](qsizetype, QByteArrayView bytes) { return part.write(bytes); };
    handlers.done = [&](qsizetype, bool ok, const QByteArray&) { whole = ok; };
    StreamAll(network, {address}, options, handlers);
    return whole;
}

// The address's bytes once more.
bool FetchAgainInto(Network& network, const QString& address, FetchOptions options, PartFile& part)
{
    return StreamInto(network, address, options, part);
}

} // namespace

bool DownloadFile(Network& network, const QString& address, const QString& target, const PictureSource& referer)
{
    return DownloadFiles(network, {DownloadJob{address, target}}, {}, referer).front();
}

QList<bool> DownloadFiles(Network& network, const QList<DownloadJob>& jobs, const FetchProgress& progress,
                          const PictureSource& referer)
{
    QStringList addresses;
    QStringList targets;
    for (const DownloadJob& job : jobs) {
        addresses.append(job.address);
        targets.append(job.target);
    }
    QList<bool> saved;
    for (const SavedPicture& picture : SaveAll(network, addresses, targets, Naming::AsGiven, {}, referer, progress))
        saved.append(picture.status == SaveStatus::Saved);
    return saved;
}

QList<SavedPicture> SavePictures(Network& network, const QList<SaveJob>& jobs, const PictureSource& referer,
                                 const FetchProgress& progress)
{
    QStringList addresses;
    QStringList bases;
    QStringList extensions;
    for (const SaveJob& job : jobs) {
        addresses.append(job.address);
        bases.append(job.basePath);
        extensions.append(job.extension);
    }
    return SaveAll(network, addresses, bases, Naming::ByType, extensions, referer, progress);
}

QList<std::int64_t> ProbeSizes(Network& network, const QStringList& addresses, const QString& probePath,
                               const FetchProgress& progress, const PictureSource& referer)
{
    QList<std::int64_t> sizes;
    for (const PictureProbe& probe : ProbePictures(network, addresses, {probePath, referer}, progress))
        sizes.append(probe.size);
    return sizes;
}

// Every probe counts the bytes, keeps the first of them and feeds the digest; nothing else of a
// body is kept. The probe file must end as one download after another over it would leave it:
// holding the last address in list order that arrived whole. That one is streamed into a part
// file beside the probe file while it arrives (the candidate is the last address not yet failed,
// which is the last of the list unless it fails); only when the candidate fails after the next one
// has begun to arrive, or came from the reuse scope, is that picture fetched once more at the end,
// from the disk cache where it stands there.
QList<PictureProbe> ProbePictures(Network& network, const QStringList& addresses, const ProbeOptions& options,
                                  const FetchProgress& progress)
{
    const int total = int(addresses.size());
    QList<PictureProbe> probes(total);
    if (total == 0)
        return probes;

    const DistinctAddresses distinct(addresses);
    const qsizetype count = distinct.addresses.size();
    enum class State { Running, Arrived, Failed };
    struct Source {
        State state = State::Running;
        PictureProbe probe;
        std::int64_t bytes = 0;
        std::unique_ptr<QCryptographicHash> hash;
        bool streaming = false;  // its bytes go to the part file, all of them from the first
        bool headKept = false;   // the probe's head holds all it is to hold
        bool tooLarge = false;   // the body outgrew the picture limit
    };
    std::vector<Source> sources(static_cast<std::size_t>(count));
    // The distinct addresses by their last place in the list, last first: the probe file's
    // candidates in turn.
    std::vector<qsizetype> order(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        order[std::size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return distinct.positions[a].back() > distinct.positions[b].back();
    });
    std::size_t candidate = 0;  // into order

    ProbeReuse* reuse = network.probeReuse();
    // A probe file that cannot be written makes every probe fail, as it would one at a time.
    PartFile part(FolderOf(options.probePath));
    if (!part.isOpen()) {
        if (progress)
            progress(total, total);
        return probes;
    }
    bool partWhole = true;
    int done = 0;

    const auto report = [&](qsizetype index) {
        for (int position : distinct.positions[index])
            probes[position] = sources[std::size_t(index)].probe;
        done += int(distinct.positions[index].size());
        if (progress)
            progress(done, total);
    };
    // Moves the candidate past the addresses that failed; a candidate that has not yet received
    // a byte streams from now on.
    const auto nextCandidate = [&] {
        while (candidate < order.size() && sources[std::size_t(order[candidate])].state == State::Failed)
            ++candidate;
        if (candidate < order.size()) {
            Source& source = sources[std::size_t(order[candidate])];
            if (source.state == State::Running && source.bytes == 0 && !source.streaming) {
                source.streaming = true;
                partWhole = part.reset();
            }
        }
    };

    // Addresses the reuse scope knows need no transfer.
    QStringList toFetch;
    std::vector<qsizetype> fetchIndex;
    for (qsizetype i = 0; i < count; ++i) {
        Source& source = sources[std::size_t(i)];
        if (reuse) {
            if (auto known = reuse->find(options.referer.requestKey(distinct.addresses[i]), distinct.addresses[i], options.digest)) {
                source.state = State::Arrived;
                source.probe = *known;
                if (!options.digest)
                    source.probe.digest.clear();
                continue;
            }
        }
        if (options.digest)
            source.hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1);
        toFetch.append(distinct.addresses[i]);
        fetchIndex.push_back(i);
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (sources[std::size_t(i)].state == State::Arrived)
            report(i);
    }
    nextCandidate();

    StreamHandlers handlers;
    handlers.data = [&](qsizetype fetched, QByteArrayView bytes) {
        Source& source = sources[std::size_t(fetchIndex[std::size_t(fetched)])];
        source.bytes += bytes.size();
        if (!source.headKept)
            source.headKept = KeepPictureHead(source.probe.head, bytes, kProbeHeadBytes);
        if (source.hash)
            source.hash->addData(bytes);
        if (source.streaming && partWhole)
            partWhole = part.write(bytes);
        return true;
    };
    handlers.done = [&](qsizetype fetched, bool ok, const QByteArray&) {
        const qsizetype index = fetchIndex[std::size_t(fetched)];
        Source& source = sources[std::size_t(index)];
        if (ok) {
            source.state = State::Arrived;
            source.probe.size = source.bytes;
            if (source.hash)
                source.probe.digest = source.hash->result();
            if (reuse)
                reuse->remember(options.referer.requestKey(distinct.addresses[index]), distinct.addresses[index], source.probe);
        } else {
            source.state = State::Failed;
            source.probe = PictureProbe{};
            source.probe.tooLarge = source.tooLarge;
            source.streaming = false;
        }
        source.hash.reset();
        report(index);
        if (!ok)
            nextCandidate();
    };
    handlers.tooLarge = [&](qsizetype fetched) {
        sources[std::size_t(fetchIndex[std::size_t(fetched)])].tooLarge = true;
    };
    StreamAll(network, toFetch, DownloadOptions(network, options.referer), handlers);

    // The probe file takes the last address that arrived whole.
    const FetchOptions again = DownloadOptions(network, options.referer);
    for (; candidate < order.size(); ++candidate) {
        const qsizetype index = order[candidate];
        const Source& source = sources[std::size_t(index)];
        if (source.state != State::Arrived)
            continue;
        const QString& address = distinct.addresses[index];
        if (reuse && reuse->probeFileHolds(options.probePath, options.referer.requestKey(address), address))
            return probes;
        const bool whole = (source.streaming && partWhole) || FetchAgainInto(network, address, again, part);
        if (!whole)
            continue;  // gone meanwhile: the one before it takes its place
        if (!part.place(options.probePath))
            return QList<PictureProbe>(total);
        if (reuse)
            reuse->placedInProbeFile(options.probePath, options.referer.requestKey(address), address);
        return probes;
    }
    return probes;
}

struct SaveStream::State {
    std::unique_ptr<SaveRun> run;
    std::unique_ptr<TransferStream> stream;
};

SaveStream::SaveStream() : state_(std::make_unique<State>()) {}

SaveStream::~SaveStream() = default;

bool SaveStream::finished() const
{
    return state_->stream && state_->stream->finished();
}

std::unique_ptr<SaveStream> SaveStream::Pictures(Network& network, const QList<SaveJob>& jobs, const PictureSource& referer,
                                                 FetchProgress progress, Done done)
{
    QStringList addresses;
    QStringList bases;
    QStringList extensions;
    for (const SaveJob& job : jobs) {
        addresses.append(job.address);
        bases.append(job.basePath);
        extensions.append(job.extension);
    }
    std::unique_ptr<SaveStream> save(new SaveStream);
    save->start(network, std::make_unique<SaveRun>(addresses, bases, Naming::ByType, extensions, std::move(progress)),
                referer, std::move(done));
    return save;
}

std::unique_ptr<SaveStream> SaveStream::Files(Network& network, const QList<DownloadJob>& jobs, const PictureSource& referer,
                                              FetchProgress progress, Done done)
{
    QStringList addresses;
    QStringList targets;
    for (const DownloadJob& job : jobs) {
        addresses.append(job.address);
        targets.append(job.target);
    }
    std::unique_ptr<SaveStream> save(new SaveStream);
    save->start(network, std::make_unique<SaveRun>(addresses, targets, Naming::AsGiven, QStringList(), std::move(progress)),
                referer, std::move(done));
    return save;
}

void SaveStream::start(Network& network, std::unique_ptr<SaveRun> run, const PictureSource& referer, Done done)
{
    state_->run = std::move(run);
    SaveRun* saving = state_->run.get();
    state_->stream = std::make_unique<TransferStream>(network, saving->addresses(), DownloadOptions(network, referer),
                                                      saving->handlers(),
                                                      [saving, done = std::move(done)] {
                                                          if (done)
                                                              done(saving->saved());
                                                      });
}
