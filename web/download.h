#pragma once

#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "picture_store.h"
#include "part_file.h"
#include "transfer.h"

class Network;

// Every download here goes through the network's picture store (PictureStore): what it holds for
// the page needs no request, the rest is fetched into it once, and files are placed from there.

// Downloads the address into the target file and tells whether that worked. A failure leaves the
// target as it was. The request names the page as Referer as far as its policies allow.
bool DownloadFile(Network& network, const QString& address, const QString& target, const PictureSource& referer = {});

// One address and the file it goes to.
struct DownloadJob {
    QString address;
    QString target;
};

// DownloadFile for every job, the transfers made at once. Each file stands under its name the
// moment it is whole; where jobs share a target, the file ends as the jobs one after another in
// list order would leave it. Returns, for each job, whether its file was saved.
QList<bool> DownloadFiles(Network& network, const QList<DownloadJob>& jobs, const FetchProgress& progress = {},
                          const PictureSource& referer = {});

// What a size probe learnt of one address.
struct PictureProbe {
    std::int64_t size = -1;  // bytes; -1 when the download failed
    QString path;            // the store's file of the picture's bytes; empty when the download failed
    QByteArray digest;       // a digest of the whole body, when asked for; empty otherwise
    TransferResult result;   // how its transfer ended (Done for a picture the store held)
};

struct ProbeOptions {
    QString probePath;     // the probe file
    PictureSource referer; // the page the pictures came from, and its referrer policies
    bool digest = false;   // compute PictureProbe::digest
};

// Size probes as ProbeSizes makes them, with what else each probe learnt.
QList<PictureProbe> ProbePictures(Network& network, const QStringList& addresses, const ProbeOptions& options,
                                  const FetchProgress& progress = {});

// Size probes: each address's size in bytes, -1 for a download that failed, the transfers made at
// once. Afterwards the probe file holds the last picture in list order that arrived whole, as
// one download after another over it would leave it.
QList<std::int64_t> ProbeSizes(Network& network, const QStringList& addresses, const QString& probePath,
                               const FetchProgress& progress = {}, const PictureSource& referer = {});

// One picture of a save: its address, its file's path without the extension, and the extension
// (with its dot) when the file is to take that one rather than its picture's real type's.
struct SaveJob {
    QString address;
    QString basePath;
    QString extension{};  // empty: the extension of the type its bytes show
};

enum class SaveStatus { Saved, Failed, NotPicture };

struct SavedPicture {
    SaveStatus status = SaveStatus::Failed;
    QString path;           // the file written, when saved
    TransferResult result{};  // how its transfer ended; Done where the file could not be written
    WriteFailure unwritten{};  // where the file could not be written: which file, and why
    QByteArray digest{};       // a digest of the saved bytes (PictureStore::digest), when saved
};

// Saves every job's picture under its base path plus its extension, or, for a job without one,
// the extension of the type its first bytes show (PictureExtensionOfBytes), replacing a file of
// that name. A job with its own extension takes a picture of any type, and refuses only bytes
// that are plainly no picture (PlainlyNoPicture: nothing, a web page, JSON, text); a job without
// one refuses also bytes of a type not known by them. Refused bytes, and failed downloads, leave
// no file. Each file is one of its own (a clone or a copy of the store's, never a link).
// Transfers are made at once; each picture stands under its name the moment it is whole, and no
// partial file ever does. A picture larger than the network's picture limit fails as too large.
QList<SavedPicture> SavePictures(Network& network, const QList<SaveJob>& jobs, const PictureSource& referer,
                                 const FetchProgress& progress = {});

namespace download_detail {
class ProbeRun;
class SaveRun;
}

// ProbePictures without the wait: the transfers go on in the event loop that runs, and done gets
// the probes once the last one ended, always on the event loop, never inside the constructor. Its
// transfers end as cancelled with a cancel of the given scope's. Destroying the stream gives up
// what still runs, and done is not called.
class ProbeStream final {
public:
    using Done = std::function<void(const QList<PictureProbe>& probes)>;

    ProbeStream(Network& network, const QStringList& addresses, const ProbeOptions& options, FetchProgress progress,
                Done done, CancelScope* cancel = nullptr);
    ~ProbeStream();
    ProbeStream(const ProbeStream&) = delete;
    ProbeStream& operator=(const ProbeStream&) = delete;

private:
    std::shared_ptr<download_detail::ProbeRun> run_;
    std::unique_ptr<TransferStream> stream_;
};

// SavePictures or DownloadFiles without the wait (see TransferStream): the transfers go on in the
// event loop that runs, and done gets what became of each job once the last one ended (before the
// stream is handed back when none had to wait). A file of Files is Saved or Failed. The callbacks
// may not destroy the stream; destroying it later gives up what still runs, and lets the store
// drop the pictures it used when use says so (StoreUse::Drop). Its transfers end as cancelled
// with a cancel of the network's transfers, or of the given scope's.
class SaveStream final {
public:
    using Done = std::function<void(const QList<SavedPicture>& saved)>;

    static std::unique_ptr<SaveStream> Pictures(Network& network, const QList<SaveJob>& jobs, const PictureSource& referer,
                                                FetchProgress progress, Done done, StoreUse use = StoreUse::Keep,
                                                CancelScope* cancel = nullptr);
    // body: which of the network's body limits the files are held to (a video's, for one).
    static std::unique_ptr<SaveStream> Files(Network& network, const QList<DownloadJob>& jobs, const PictureSource& referer,
                                             FetchProgress progress, Done done, StoreUse use = StoreUse::Keep,
                                             BodyKind body = BodyKind::Picture, CancelScope* cancel = nullptr);
    ~SaveStream();
    SaveStream(const SaveStream&) = delete;
    SaveStream& operator=(const SaveStream&) = delete;

    // The last transfer ended.
    bool finished() const;

private:
    SaveStream();
    static std::unique_ptr<SaveStream> Start(Network& network, std::unique_ptr<download_detail::SaveRun> run,
                                             const PictureSource& referer, Done done, BodyKind body,
                                             CancelScope* cancel);

    std::unique_ptr<download_detail::SaveRun> run_;
    std::unique_ptr<TransferStream> stream_;
};
