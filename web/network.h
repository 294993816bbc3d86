#pragma once

#include <QObject>
#include <QString>

#include "transfer_limits.h"

#include <memory>

class CacheWriter;
class CurlTransfers;
class ProbeReuse;
class QNetworkAccessManager;

// The program's one connection to the web: a QNetworkAccessManager with the system's proxy
// settings, an HTTP cache of bounded size on disk, and a stall time-out for every transfer.
class Network final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Network)

public:
    static constexpr qint64 kCacheBytes = 256LL * 1024 * 1024;
    static constexpr int kDefaultTransferTimeoutMs = 30'000;

    // cacheFolder holds the HTTP cache; an empty one means no cache.
    explicit Network(const QString& cacheFolder, QObject* parent = nullptr);
    ~Network() override;

    QNetworkAccessManager* manager() const { return manager_; }

    // The picture transfers' shorter way: libcurl on this thread, for a transfer that goes to
    // the network without a proxy and has no copy in the cache (see StreamAll). Null when the
    // program was built without libcurl, when DUDEDA_NO_CURL=1 was set as the network was made,
    // or after setCurlTransfersUsed(false).
    CurlTransfers* curlTransfers() const { return curlUsed_ ? curl_ : nullptr; }
    void setCurlTransfersUsed(bool used) { curlUsed_ = used; }
    // Where the curl transfers' answers go into the disk cache; null without a cache.
    CacheWriter* cacheWriter() const { return cacheWriter_.get(); }

    // A transfer that moves no byte for this long is given up.
    int transferTimeoutMs() const { return transferTimeoutMs_; }
    void setTransferTimeoutMs(int ms) { transferTimeoutMs_ = ms; }

    // A transfer still running after this long is given up and counts as failed.
    static constexpr int kDefaultOverallLimitMs = 120'000;
    int overallLimitMs() const { return overallLimitMs_; }
    void setOverallLimitMs(int ms) { overallLimitMs_ = ms; }

    // Ends the transfers that run now: each counts as failed. Until clearCancel(), every transfer
    // asked for fails at once, without a request, so the rest of a command ends quickly. Safe to
    // call from a progress callback.
    void cancelTransfers();
    bool cancelled() const { return cancelled_; }
    void clearCancel() { cancelled_ = false; }

    // The most bytes a transfer keeps of one answer's body of the kind, after decoding: past it the
    // transfer fails as too large (see transfer_limits.h).
    qint64 bodyLimit(BodyKind kind) const { return kind == BodyKind::Page ? pageLimit_ : pictureLimit_; }
    void setBodyLimit(BodyKind kind, qint64 bytes) { (kind == BodyKind::Page ? pageLimit_ : pictureLimit_) = bytes; }

    // The user agent that picture downloads send: the browsing pane's.
    QString downloadUserAgent() const { return downloadUserAgent_; }
    void setDownloadUserAgent(const QString& agent) { downloadUserAgent_ = agent; }

    // The scope in which size probes answer addresses already probed from memory; set and unset
    // by ProbeReuse itself.
    ProbeReuse* probeReuse() const { return probeReuse_; }
    void setProbeReuse(ProbeReuse* reuse) { probeReuse_ = reuse; }

    // For tests and benchmarks only: every later transfer trusts the certificate authorities of
    // that PEM file instead of the system's. Verification stays on; the program never calls this.
    void setCaFileForTesting(const QString& pemPath);
    QString caFileForTesting() const { return caFile_; }

signals:
    // Running transfers end on this, each counting as failed.
    void transfersCancelled();

private:
    QNetworkAccessManager* manager_ = nullptr;
    CurlTransfers* curl_ = nullptr;
    std::unique_ptr<CacheWriter> cacheWriter_;
    bool curlUsed_ = true;
    ProbeReuse* probeReuse_ = nullptr;
    int transferTimeoutMs_ = kDefaultTransferTimeoutMs;
    int overallLimitMs_ = kDefaultOverallLimitMs;
    bool cancelled_ = false;
    qint64 pictureLimit_ = DefaultBodyLimit(BodyKind::Picture);
    qint64 pageLimit_ = DefaultBodyLimit(BodyKind::Page);
    QString downloadUserAgent_ = QStringLiteral("Mozilla/5.0");
    QString caFile_;
};
