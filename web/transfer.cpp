#include "transfer.h"

#include "data_url.h"
#include "distinct_addresses.h"
#include "network.h"
#include "referer.h"
#include "wait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxRedirects = 20;
constexpr qint64 kReadChunk = 64 * 1024;
constexpr qint64 kReadAheadBytes = 1024 * 1024;
constexpr int kTransfersPerHost = 12;

bool IsWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QNetworkRequest::CacheLoadControl CacheLoad(CacheUse use)
{
    switch (use) {
    case CacheUse::Network:
        return QNetworkRequest::AlwaysNetwork;
    case CacheUse::Only:
        return QNetworkRequest::AlwaysCache;
    case CacheUse::Fresh:
        break;
    }
    return QNetworkRequest::PreferNetwork;
}

// One batch of StreamAll: every transfer, the local wait, and the way each answer is taken.
class Batch final {
public:
    Batch(Network& network, const FetchOptions& options, const StreamHandlers& handlers)
        : network_(network), options_(options), handlers_(handlers), referer_(RefererHeaderValue(options.referer))
    {
        QObject::connect(&network, &Network::transfersCancelled, &guard_, [this] { abortAll(); });
    }

    void run(const QStringList& addresses)
    {
        transfers_.resize(std::size_t(addresses.size()));
        for (qsizetype i = 0; i < addresses.size(); ++i)
            begin(i, addresses[i]);
        if (pending_ > 0)
            loop_.exec(WaitFlags());
    }

private:

    struct Transfer {
        QNetworkReply* reply = nullptr;  // the request running now, if any
        QString host;                    // the host whose share it takes
        QDeadlineTimer deadline;
        bool decided = false;   // whether the answer's bytes are handed over is known
        bool passing = false;   // the answer's bytes are handed over
        bool givenUp = false;   // the handler wanted no more
    };

    void begin(qsizetype index, const QString& address)
    {
        if (network_.cancelled()) {
            handlers_.done(index, false, {});
            return;
        }
        if (address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
            const auto bytes = DecodeDataUrl(address);
            const bool ok = bytes.has_value() && (bytes->isEmpty() || !handlers_.data || handlers_.data(index, *bytes));
            handlers_.done(index, ok, {});
            return;
        }
        const QUrl url(address, QUrl::TolerantMode);
        if (!IsWebUrl(url)) {
            handlers_.done(index, false, {});
            return;
        }
        ++pending_;
        Transfer& transfer = transfers_[std::size_t(index)];
        transfer.host = HostKey(url);
        hosts_[transfer.host].waiting.append({index, url});
        pump(transfer.host);
    }

    // Starts the host's waiting transfers while it has room for them; while the network is
    // cancelled they fail instead.
    void pump(const QString& hostKey)
    {
        for (;;) {
            Host& host = hosts_[hostKey];
            if (host.waiting.isEmpty() || host.running >= kTransfersPerHost)
                return;
            const auto [index, url] = host.waiting.takeFirst();
            if (network_.cancelled()) {
                --pending_;
                handlers_.done(index, false, {});
                if (pending_ == 0)
                    loop_.quit();
                continue;
            }
            ++host.running;
            transfers_[std::size_t(index)].deadline = QDeadlineTimer(network_.overallLimitMs());
            get(index, url, 0);
        }
    }

    // The transfer is over: its host takes the next one waiting, and the batch ends with the last.
    void end(qsizetype index, bool ok, const QByteArray& contentType)
    {
        const QString hostKey = transfers_[std::size_t(index)].host;
        --hosts_[hostKey].running;
        --pending_;
        handlers_.done(index, ok, contentType);
        pump(hostKey);
        if (pending_ == 0)
            loop_.quit();
    }

    // One request for the address, or for the place that a redirect sent it to. Redirects are
    // followed here, each with a request of its own: Qt 6.4's own following can lose the body of
    // a page reached through two redirects, and crash on it when it comes compressed.
    void get(qsizetype index, const QUrl& url, int redirects)
    {
        Transfer& transfer = transfers_[std::size_t(index)];
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, options_.userAgent);
        if (!referer_.isEmpty())
            request.setRawHeader("Referer", referer_);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, CacheLoad(options_.cache));
        request.setTransferTimeout(network_.transferTimeoutMs());

        QNetworkReply* reply = network_.manager()->get(request);
        // Qt's network thread reads no further ahead of us than this: without a bound it queues
        // whatever the socket gives, and a fast server fills memory with bodies not yet taken.
        reply->setReadBufferSize(kReadAheadBytes);
        transfer = Transfer{reply, transfer.host, transfer.deadline};
        QObject::connect(reply, &QNetworkReply::readyRead, &guard_, [this, index] { take(index); });
        QObject::connect(reply, &QNetworkReply::finished, &guard_,
                         [this, index, reply, url, redirects] { finish(index, reply, url, redirects); });
        // A transfer that trickles in slowly enough never stalls; this ends it all the same.
        if (!transfer.deadline.isForever())
            QTimer::singleShot(std::max<qint64>(0, transfer.deadline.remainingTime()), reply,
                               [reply] { reply->abort(); });
    }

    // Takes the bytes that wait in the transfer's reply.
    void take(qsizetype index)
    {
        Transfer& transfer = transfers_[std::size_t(index)];
        QNetworkReply* reply = transfer.reply;
        if (!reply || !reply->isOpen())
            return;
        if (!transfer.decided) {
            transfer.decided = true;
            const bool redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            transfer.passing = !redirect && !(options_.errorStatusFails && status >= 400);
        }
        while (reply->bytesAvailable() > 0) {
            const qint64 count = reply->read(buffer_, kReadChunk);
            if (count <= 0)
                break;
            if (transfer.passing && !transfer.givenUp && handlers_.data
                && !handlers_.data(index, QByteArrayView(buffer_, count))) {
                transfer.givenUp = true;
                reply->abort();
                return;
            }
        }
    }

    void finish(qsizetype index, QNetworkReply* reply, const QUrl& url, int redirects)
    {
        Transfer& transfer = transfers_[std::size_t(index)];
        take(index);
        transfer.reply = nullptr;
        reply->deleteLater();

        const QNetworkReply::NetworkError error = reply->error();
        const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        bool ok = false;
        if (error == QNetworkReply::NoError && target.isValid()) {
            const QUrl next = url.resolved(target.toUrl());
            // A page must not steer a download to a local file or another scheme.
            if (IsWebUrl(next) && redirects < kMaxRedirects && !network_.cancelled() && !transfer.givenUp) {
                get(index, next, redirects + 1);
                return;
            }
        } else {
            const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            const bool errorStatus = answered && error >= QNetworkReply::ContentAccessDenied
                && error <= QNetworkReply::UnknownServerError;
            ok = !transfer.givenUp && (error == QNetworkReply::NoError || (!options_.errorStatusFails && errorStatus));
        }
        end(index, ok, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    }

    void abortAll()
    {
        // Aborting a reply may end it at once, and its handler may cancel again: work on a copy.
        QList<QPointer<QNetworkReply>> running;
        for (const Transfer& transfer : transfers_) {
            if (transfer.reply)
                running.append(transfer.reply);
        }
        for (const QPointer<QNetworkReply>& reply : running) {
            if (reply && reply->isRunning())
                reply->abort();
        }
    }

    // The transfers to one host. Qt opens six connections to a host and queues the rest, but
    // answers from the disk cache come all at once, each whole in memory; a batch therefore runs
    // twice as many at a time as Qt has connections: enough that a connection never waits for the
    // next request, few enough that cache answers stay a handful of pictures.
    struct Host {
        int running = 0;
        QList<std::pair<qsizetype, QUrl>> waiting;
    };

    static QString HostKey(const QUrl& url)
    {
        return url.scheme().toLower() + u'/' + url.host() + u':' + QString::number(url.port(-1));
    }

    Network& network_;
    const FetchOptions& options_;
    const StreamHandlers& handlers_;
    const QByteArray referer_;
    std::vector<Transfer> transfers_;
    QHash<QString, Host> hosts_;
    int pending_ = 0;
    char buffer_[kReadChunk];
    QObject guard_;  // the context of every connection: none outlives the batch
    QEventLoop loop_;
};

} // namespace

void StreamAll(Network& network, const QStringList& addresses, const FetchOptions& options,
               const StreamHandlers& handlers)
{
    auto batch = std::make_unique<Batch>(network, options, handlers);
    batch->run(addresses);
}

QList<FetchResult> FetchAll(Network& network, const QStringList& addresses, const FetchOptions& options,
                            const FetchProgress& progress)
{
    const int total = int(addresses.size());
    QList<FetchResult> results(total);
    // Each distinct address once; the positions that take its result.
    const DistinctAddresses distinct(addresses);
    const QList<QList<int>>& positions = distinct.positions;

    QList<FetchResult> fetched(distinct.addresses.size());
    int done = 0;
    StreamHandlers handlers;
    handlers.data = [&](qsizetype index, QByteArrayView bytes) {
        fetched[index].body.append(bytes);
        return true;
    };
    handlers.done = [&](qsizetype index, bool ok, const QByteArray& contentType) {
        FetchResult& result = fetched[index];
        result.ok = ok;
        result.contentType = contentType;
        for (int position : positions[index])
            results[position] = result;
        result = FetchResult{};
        done += int(positions[index].size());
        if (progress)
            progress(done, total);
    };
    StreamAll(network, distinct.addresses, options, handlers);
    return results;
}
