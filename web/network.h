#pragma once

#include <QObject>
#include <QString>

#include "host_queue.h"
#include "picture_store.h"
#include "transfer_limits.h"

#include <array>

class CookieJar;
class CurlMulti;

// The program's one connection to the web: libcurl on this thread (see CurlMulti), the one cookie
// jar, and the limits every transfer keeps. Each request's proxy comes from Qt's proxy factory:
// the system's settings unless an application factory is set after the first network was made.
class Network final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Network)

public:
    static constexpr int kDefaultTransferTimeoutMs = 30'000;

    // pictureFolder is where the picture store keeps this run's pictures; empty: a temporary folder
    // of the store's own (see PictureStore::setFolder).
    explicit Network(const QString& pictureFolder = {}, QObject* parent = nullptr);
    ~Network() override;

    CookieJar* cookieJar() const { return cookieJar_; }
    CurlMulti& curl() const { return *curl_; }

    // The certificate authorities (a PEM file) that TLS servers are verified against instead of
    // the system's; for tests and benchmarks only. Empty: the system's.
    void setCaFileForTesting(const QString& pemPath) { caFile_ = pemPath; }
    QString caFileForTesting() const { return caFile_; }

    // A transfer that moves no byte for this long is given up (超时).
    int transferTimeoutMs() const { return transferTimeoutMs_; }
    void setTransferTimeoutMs(int ms) { transferTimeoutMs_ = ms; }

    // A transfer whose answer moves fewer bytes a second than this, over a whole stall window, is
    // given up as too slow (下载太慢); 0: none is.
    qint64 minimumRate() const { return minimumRate_; }
    void setMinimumRate(qint64 bytesPerSecond) { minimumRate_ = bytesPerSecond; }

    // A transfer still running after this long is given up and counts as failed; 0, the default:
    // no such limit (see transfer_limits.h for what ends a transfer that crawls).
    static constexpr int kDefaultOverallLimitMs = 0;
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
    qint64 bodyLimit(BodyKind kind) const { return limits_[std::size_t(kind)]; }
    void setBodyLimit(BodyKind kind, qint64 bytes) { limits_[std::size_t(kind)] = bytes; }

    // The user agent that picture downloads send: the browsing pane's.
    QString downloadUserAgent() const { return downloadUserAgent_; }
    void setDownloadUserAgent(const QString& agent) { downloadUserAgent_ = agent; }

    // Where the pictures of this run are kept, each fetched once (see PictureStore).
    PictureStore& pictureStore() { return pictureStore_; }

    // The one queue per host that every transfer of this network waits in for its turn, whichever
    // command asked for it.
    HostQueue& hostQueue() { return hostQueue_; }

signals:
    // Running transfers end on this, each counting as failed.
    void transfersCancelled();

private:
    CookieJar* cookieJar_ = nullptr;
    CurlMulti* curl_ = nullptr;
    QString caFile_;
    PictureStore pictureStore_;
    HostQueue hostQueue_;
    int transferTimeoutMs_ = kDefaultTransferTimeoutMs;
    int overallLimitMs_ = kDefaultOverallLimitMs;
    bool cancelled_ = false;
    qint64 minimumRate_ = kDefaultMinimumBytesPerSecond;
    std::array<qint64, kBodyKindCount> limits_{DefaultBodyLimit(BodyKind::Picture), DefaultBodyLimit(BodyKind::Page),
                                               DefaultBodyLimit(BodyKind::Video)};
    QString downloadUserAgent_ = QStringLiteral("Mozilla/5.0");
};
