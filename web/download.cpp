#include "download.h"

#include "distinct_addresses.h"
#include "network.h"
#include "part_file.h"
#include "picture_store.h"
#include "picture_type.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Enough of a body to tell a picture's type from its first bytes.
constexpr qsizetype kTypeBytes = 16;

FetchOptions DownloadOptions(const Network& network, const PictureSource& referer, BodyKind body = BodyKind::Picture)
{
    FetchOptions options{network.downloadUserAgent(), /*errorStatusFails=*/true, referer};
    options.body = body;
    return options;
}

QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// Brings the addresses of a batch into the network's picture store, each distinct one once, and
// holds them there while it lives (PictureStore::hold), to be kept or dropped afterwards.
// start() tells ended() of those the store holds and hands back the others, to be fetched by one
// StreamAll or TransferStream with handlers(); ended() hears of each of them as its transfer ends.
// A picture that stands in the store comes with its file; one without a file failed, and a failure
// whose result is Done arrived but could not be written (unwritten tells where and why).
class StoreFill final {
public:
    using Ended = std::function<void(qsizetype index, const TransferResult& result, const QString& path,
                                     const WriteFailure& unwritten)>;

    StoreFill(Network& network, const QStringList& addresses, const PictureSource& referer, StoreUse use)
        : store_(network.pictureStore()), distinct_(addresses)
    {
        for (const QString& address : distinct_.addresses) {
            keys_.append(referer.requestKey(address) + u'\n' + address);
            store_.hold(keys_.back(), use);
        }
    }
    ~StoreFill()
    {
        // Part files on their way go first; then the pictures this batch alone held, if it drops them.
        fetches_.clear();
        for (const QString& key : std::as_const(keys_))
            store_.release(key);
    }
    StoreFill(const StoreFill&) = delete;
    StoreFill& operator=(const StoreFill&) = delete;

    const DistinctAddresses& distinct() const { return distinct_; }

    QStringList start(Ended ended)
    {
        ended_ = std::move(ended);
        QStringList missing;
        for (qsizetype i = 0; i < keys_.size(); ++i) {
            if (const QString path = store_.find(keys_[i]); !path.isEmpty()) {
                ended_(i, {TransferResult::Kind::Done}, path, {});
            } else {
                missing.append(distinct_.addresses[i]);
                fetches_.emplace_back().index = i;
            }
        }
        return missing;
    }

    StreamHandlers handlers()
    {
        StreamHandlers handlers;
        handlers.data = [this](qsizetype index, QByteArrayView bytes) {
            Fetch& fetch = fetches_[std::size_t(index)];
            if (!fetch.part)
                fetch.part = store_.newPart();
            fetch.unwritten = !fetch.part->write(bytes);
            return !fetch.unwritten;
        };
        handlers.result = [this](qsizetype index, const TransferResult& result) { fetches_[std::size_t(index)].result = result; };
        handlers.done = [this](qsizetype index, bool ok, const QByteArray&) {
            Fetch& fetch = fetches_[std::size_t(index)];
            QString path;
            if (ok) {
                if (!fetch.part)
                    fetch.part = store_.newPart();  // an empty body
                path = store_.keep(*fetch.part, keys_[fetch.index]);
            }
            if (ok || fetch.unwritten)
                fetch.result = {TransferResult::Kind::Done, fetch.result.status};
            const WriteFailure unwritten = path.isEmpty() && fetch.part ? fetch.part->failure() : WriteFailure{};
            fetch.part.reset();
            ended_(fetch.index, fetch.result, path, unwritten);
        };
        return handlers;
    }

private:
    struct Fetch {
        qsizetype index = 0;  // into distinct_.addresses
        std::unique_ptr<PartFile> part;
        TransferResult result{};
        bool unwritten = false;  // the store's file could not take the bytes
    };

    PictureStore& store_;
    const DistinctAddresses distinct_;
    QStringList keys_;
    std::vector<Fetch> fetches_;  // of the addresses start() handed back, in its order
    Ended ended_;
};

// The jobs of a save: addresses, targets, and for a save by type each job's own extension.
struct SaveJobs {
    QStringList addresses;
    QStringList targets;  // by type: base paths; else the files' paths
    QStringList extensions;
    bool byType = false;
};

SaveJobs JobsOf(const QList<SaveJob>& jobs)
{
    SaveJobs all;
    all.byType = true;
    for (const SaveJob& job : jobs) {
        all.addresses.append(job.address);
        all.targets.append(job.basePath);
        all.extensions.append(job.extension);
    }
    return all;
}

SaveJobs JobsOf(const QList<DownloadJob>& jobs)
{
    SaveJobs all;
    for (const DownloadJob& job : jobs) {
        all.addresses.append(job.address);
        all.targets.append(job.target);
    }
    return all;
}

} // namespace

namespace download_detail {

// The save of a batch: each picture placed from the store under each of its jobs' names the
// moment it stands there. A save by type names a file by its job's extension or its bytes' type,
// and places no bytes that are plainly no picture.
class SaveRun final {
public:
    SaveRun(Network& network, SaveJobs jobs, const PictureSource& referer, FetchProgress progress, StoreUse use)
        : jobs_(std::move(jobs)), store_(network.pictureStore()), fill_(network, jobs_.addresses, referer, use),
          progress_(std::move(progress)), saved_(jobs_.addresses.size())
    {
    }

    // The addresses to fetch with handlers().
    QStringList start()
    {
        return fill_.start([this](qsizetype index, const TransferResult& result, const QString& stored,
                                  const WriteFailure& unwritten) { place(index, result, stored, unwritten); });
    }
    StreamHandlers handlers() { return fill_.handlers(); }
    const QList<SavedPicture>& saved() const { return saved_; }

private:
    void place(qsizetype index, const TransferResult& result, const QString& stored, const WriteFailure& unwritten)
    {
        const QList<int>& jobs = fill_.distinct().positions[index];
        QByteArray head;
        if (!stored.isEmpty() && jobs_.byType) {
            QFile file(stored);
            if (file.open(QIODevice::ReadOnly))
                head = file.read(kPictureHeadBytes);
        }
        const std::optional<QString> type = jobs_.byType ? PictureExtensionOfBytes(head) : std::nullopt;
        const bool noPicture = jobs_.byType && PlainlyNoPicture(head);
        for (int job : jobs) {
            SavedPicture& saved = saved_[job];
            saved.result = result;
            saved.unwritten = unwritten;
            if (stored.isEmpty())
                continue;
            // A job named by its address takes every picture, of whatever type; one named by its
            // picture's type only a picture of a type known by its bytes.
            const QString& own = jobs_.byType ? jobs_.extensions[job] : QString();
            if (jobs_.byType && (noPicture || (own.isEmpty() && !type))) {
                saved.status = SaveStatus::NotPicture;
                continue;
            }
            const QString path = jobs_.targets[job] + (own.isEmpty() && type ? *type : own);
            // A file is placed only over an earlier job's (in list order), so a batch ends as the
            // same downloads one after another would; a later job's file may stand there already.
            int& after = placed_[QFileInfo(path).absoluteFilePath()];
            if (after > job + 1 || PlaceCopy(stored, path, &saved.unwritten)) {
                after = std::max(after, job + 1);
                saved.status = SaveStatus::Saved;
                saved.path = path;
                saved.unwritten = {};
                saved.digest = store_.digest(stored);
            }
        }
        done_ += int(jobs.size());
        if (progress_)
            progress_(done_, int(saved_.size()));
    }

    const SaveJobs jobs_;
    PictureStore& store_;
    StoreFill fill_;
    const FetchProgress progress_;
    QList<SavedPicture> saved_;
    QHash<QString, int> placed_;  // of each target, 1 + the last job placed there
    int done_ = 0;
};

// The size probes of a batch: each address's picture brought into the store, its size taken, and
// at the end the probe file given the last picture in list order that arrived whole. A probe file
// that cannot be written makes every probe fail, as it would one at a time.
class ProbeRun final {
public:
    ProbeRun(Network& network, const QStringList& addresses, const ProbeOptions& options, FetchProgress progress)
        : options_(options), progress_(std::move(progress)), probes_(addresses.size())
    {
        if (!addresses.isEmpty() && PartFile(QFileInfo(options.probePath).path()).isOpen())
            fill_.emplace(network, addresses, options.referer, StoreUse::Keep);
    }

    // The addresses to fetch with handlers(); none when every probe is known already.
    QStringList start()
    {
        if (!fill_) {
            for (PictureProbe& probe : probes_)
                probe.result = {TransferResult::Kind::Done};
            if (progress_ && !probes_.isEmpty())
                progress_(int(probes_.size()), int(probes_.size()));
            return {};
        }
        return fill_->start([this](qsizetype index, const TransferResult& result, const QString& stored,
                                   const WriteFailure&) { take(index, result, stored); });
    }
    StreamHandlers handlers() { return fill_ ? fill_->handlers() : StreamHandlers{}; }

    // The probes, once the last transfer ended; the probe file now holds the last whole picture.
    QList<PictureProbe> finish() const
    {
        if (!fill_)
            return probes_;
        const auto last = std::find_if(probes_.crbegin(), probes_.crend(), [](const PictureProbe& p) { return p.size >= 0; });
        return last == probes_.crend() || PlaceCopy(last->path, options_.probePath) ? probes_
                                                                                     : QList<PictureProbe>(probes_.size());
    }

private:
    void take(qsizetype index, const TransferResult& result, const QString& stored)
    {
        const PictureProbe probe = stored.isEmpty() ? PictureProbe{-1, {}, {}, result}
            : PictureProbe{QFileInfo(stored).size(), stored, options_.digest ? FileDigest(stored) : QByteArray(), result};
        const QList<int>& positions = fill_->distinct().positions[index];
        for (int position : positions)
            probes_[position] = probe;
        done_ += int(positions.size());
        if (progress_)
            progress_(done_, int(probes_.size()));
    }

    const ProbeOptions options_;
    const FetchProgress progress_;
    QList<PictureProbe> probes_;
    std::optional<StoreFill> fill_;
    int done_ = 0;
};

} // namespace download_detail

using download_detail::ProbeRun;
using download_detail::SaveRun;

namespace {

QList<SavedPicture> SaveAll(Network& network, SaveJobs jobs, const PictureSource& referer, const FetchProgress& progress)
{
    SaveRun run(network, std::move(jobs), referer, progress, StoreUse::Keep);
    const QStringList missing = run.start();
    StreamAll(network, missing, DownloadOptions(network, referer), run.handlers());
    return run.saved();
}

} // namespace

bool DownloadFile(Network& network, const QString& address, const QString& target, const PictureSource& referer)
{
    return DownloadFiles(network, {DownloadJob{address, target}}, {}, referer).front();
}

QList<bool> DownloadFiles(Network& network, const QList<DownloadJob>& jobs, const FetchProgress& progress,
                          const PictureSource& referer)
{
    QList<bool> saved;
    for (const SavedPicture& picture : SaveAll(network, JobsOf(jobs), referer, progress))
        saved.append(picture.status == SaveStatus::Saved);
    return saved;
}

QList<SavedPicture> SavePictures(Network& network, const QList<SaveJob>& jobs, const PictureSource& referer,
                                 const FetchProgress& progress)
{
    return SaveAll(network, JobsOf(jobs), referer, progress);
}

QList<std::int64_t> ProbeSizes(Network& network, const QStringList& addresses, const QString& probePath,
                               const FetchProgress& progress, const PictureSource& referer)
{
    QList<std::int64_t> sizes;
    for (const PictureProbe& probe : ProbePictures(network, addresses, {probePath, referer}, progress))
        sizes.append(probe.size);
    return sizes;
}

QList<PictureProbe> ProbePictures(Network& network, const QStringList& addresses, const ProbeOptions& options,
                                  const FetchProgress& progress)
{
    ProbeRun run(network, addresses, options, progress);
    const QStringList missing = run.start();
    if (!missing.isEmpty())
        StreamAll(network, missing, DownloadOptions(network, options.referer), run.handlers());
    return run.finish();
}

ProbeStream::ProbeStream(Network& network, const QStringList& addresses, const ProbeOptions& options,
                         FetchProgress progress, Done done, CancelScope* cancel)
    : run_(std::make_shared<ProbeRun>(network, addresses, options, std::move(progress)))
{
    const QStringList missing = run_->start();
    FetchOptions fetch = DownloadOptions(network, options.referer);
    fetch.cancel = cancel;
    stream_ = std::make_unique<TransferStream>(network, missing, fetch, run_->handlers(),
                                               [run = std::weak_ptr<ProbeRun>(run_), done = std::move(done)] {
                                                   // done may destroy the stream; the probes stay till it returns
                                                   QTimer::singleShot(0, [run, done] {
                                                       if (const auto probes = run.lock())
                                                           done(probes->finish());
                                                   });
                                               });
}

ProbeStream::~ProbeStream() = default;

SaveStream::SaveStream() = default;

SaveStream::~SaveStream() = default;

bool SaveStream::finished() const
{
    return stream_ && stream_->finished();
}

std::unique_ptr<SaveStream> SaveStream::Pictures(Network& network, const QList<SaveJob>& jobs, const PictureSource& referer,
                                                 FetchProgress progress, Done done, StoreUse use, CancelScope* cancel)
{
    return Start(network, std::make_unique<SaveRun>(network, JobsOf(jobs), referer, std::move(progress), use), referer,
                 std::move(done), BodyKind::Picture, cancel);
}

std::unique_ptr<SaveStream> SaveStream::Files(Network& network, const QList<DownloadJob>& jobs, const PictureSource& referer,
                                              FetchProgress progress, Done done, StoreUse use, BodyKind body,
                                              CancelScope* cancel)
{
    return Start(network, std::make_unique<SaveRun>(network, JobsOf(jobs), referer, std::move(progress), use), referer,
                 std::move(done), body, cancel);
}

std::unique_ptr<SaveStream> SaveStream::Start(Network& network, std::unique_ptr<SaveRun> run, const PictureSource& referer,
                                              Done done, BodyKind body, CancelScope* cancel)
{
    std::unique_ptr<SaveStream> save(new SaveStream);
    save->run_ = std::move(run);
    SaveRun* saving = save->run_.get();
    const QStringList missing = saving->start();
    FetchOptions options = DownloadOptions(network, referer, body);
    options.cancel = cancel;
    save->stream_ = std::make_unique<TransferStream>(network, missing, options, saving->handlers(),
                                                     [saving, done = std::move(done)] {
                                                         if (done)
                                                             done(saving->saved());
                                                     });
    return save;
}
