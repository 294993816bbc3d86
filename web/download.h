#pragma once

#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "transfer.h"

class Network;

// Downloads the address into the target file and tells whether that worked. The bytes go to a
// hidden part file beside the target as they arrive, which takes the target's place only once all
// of them have arrived with a success status: a failure leaves the target as it was. The request
// names the page as Referer as far as its policies allow (see FetchOptions). Never throws.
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

// The most first bytes of a body that a probe keeps: enough for Qt's image reader to find a JPEG's,
// PNG's, GIF's or WebP's size behind a large EXIF block. Of a JPEG or PNG whose header's length
// its first bytes tell, the probe keeps only the header (KeepPictureHead).
inline constexpr qsizetype kProbeHeadBytes = 256 * 1024;

// What a size probe learnt of one address.
struct PictureProbe {
    std::int64_t size = -1;  // bytes; -1 when the download failed
    QByteArray head;         // the first bytes of the body, enough to read a picture's type and size
    QByteArray digest;       // a digest of the whole body, when asked for; empty otherwise
    bool tooLarge = false;   // the download failed because the body outgrew the picture limit
};

struct ProbeOptions {
    QString probePath;     // the probe file
    PictureSource referer; // the page the pictures came from, and its referrer policies
    bool digest = false;   // compute PictureProbe::digest
};

// Size probes as ProbeSizes makes them, with what else each probe learnt.
QList<PictureProbe> ProbePictures(Network& network, const QStringList& addresses, const ProbeOptions& options,
                                  const FetchProgress& progress = {});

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
    QString path;  // the file written, when saved
    bool tooLarge = false;  // failed because the body outgrew the picture limit
};

// Saves every job's picture under its base path plus its extension, or, for a job without one,
// the extension of the type its first bytes show (".jpg", ".png", ".gif", ".webp", ".bmp"),
// replacing a file of that name. Bytes that are no picture, and failed downloads, leave no file.
// Transfers are made at once; each picture stands under its name the moment it is whole, and no
// partial file ever does. A picture larger than the network's picture limit fails as too large.
QList<SavedPicture> SavePictures(Network& network, const QList<SaveJob>& jobs, const PictureSource& referer,
                                 const FetchProgress& progress = {});

namespace download_detail {
class SaveRun;
}

// SavePictures or DownloadFiles without the wait (see TransferStream): the transfers go on in the
// event loop that runs, and done gets what became of each job once the last one ended (before the
// stream is handed back when none had to wait). A file of Files is Saved or Failed. The callbacks
// may not destroy the stream; destroying it later gives up what still runs.
class SaveStream final {
public:
    using Done = std::function<void(const QList<SavedPicture>& saved)>;

    static std::unique_ptr<SaveStream> Pictures(Network& network, const QList<SaveJob>& jobs, const PictureSource& referer,
                                                FetchProgress progress, Done done);
    static std::unique_ptr<SaveStream> Files(Network& network, const QList<DownloadJob>& jobs, const PictureSource& referer,
                                             FetchProgress progress, Done done);
    ~SaveStream();
    SaveStream(const SaveStream&) = delete;
    SaveStream& operator=(const SaveStream&) = delete;

    // The last transfer ended.
    bool finished() const;

private:
    SaveStream();
    void start(Network& network, std::unique_ptr<download_detail::SaveRun> run, const PictureSource& referer, Done done);

    struct State;
    std::unique_ptr<State> state_;
};

// Size probes: each address downloaded over the probe file, one after another as far as any
// result can tell, the transfers made at once. Returns each probe's size in bytes, -1 for a
// download that failed. Afterwards the probe file holds the last picture that arrived whole.
QList<std::int64_t> ProbeSizes(Network& network, const QStringList& addresses, const QString& probePath,
                               const FetchProgress& progress = {}, const PictureSource& referer = {});
