#include "transfer.h"

#include "cache_entry.h"
#include "cache_writer.h"
#include "data_url.h"
#include "distinct_addresses.h"
#include "network.h"
#include "same_site.h"
#include "wait.h"
#include "web_address.h"

#ifdef DUDEDA_HAVE_CURL
#include "curl_transfers.h"
#endif

#include <QAbstractNetworkCache>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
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

// Whether the manager sends a request for the address without a proxy, as it would choose.
bool GoesDirect(const QNetworkAccessManager& manager, const QUrl& url)
{
    const QNetworkProxyQuery query(url);
    QList<QNetworkProxy> proxies;
    if (QNetworkProxyFactory* factory = manager.proxyFactory())
        proxies = factory->queryProxy(query);
    else if (manager.proxy().type() != QNetworkProxy::DefaultProxy)
        proxies = {manager.proxy()};
    else
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    return !proxies.isEmpty() && proxies.first().type() == QNetworkProxy::NoProxy;
}

#ifdef DUDEDA_HAVE_CURL
// The cookies an answer sets go to the jar, as Qt Network puts them there.
void StoreCookies(QNetworkCookieJar* jar, const QUrl& url, const CurlTransfers::Answer& answer)
{
    const QByteArray setCookie = answer.header("set-cookie", "\n");
    if (!jar || setCookie.isEmpty())
        return;
    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(setCookie);
    if (!cookies.isEmpty())
        jar->setCookiesFromUrl(cookies, url);
}
#endif

} // namespace

namespace transfer_detail {

// One batch of StreamAll or of a TransferStream: every transfer, and the way each answer is taken.
class Batch final {
public:
    Batch(Network& network, const FetchOptions& options, const StreamHandlers& handlers, std::function<void()> finished = {})
        : network_(network), options_(options), handlers_(handlers), finished_(std::move(finished)),
          bodyLimit_(network.bodyLimit(options.body))
    {
        QObject::connect(&network, &Network::transfersCancelled, &guard_, [this] { abortAll(); });
    }

    // Gives up what still runs without a word to the handlers.
    ~Batch()
    {
        silenced_ = true;
        abortAll();
    }

    // Starts every transfer and waits for the last one in a local event loop.
    void run(const QStringList& addresses)
    {
        start(addresses);
        if (pending_ > 0)
            loop_.exec(WaitFlags());
        // What came by curl stands in the disk cache before the batch ends, as Qt Network's
        // answers do.
        if (CacheWriter* writer = network_.cacheWriter())
            writer->flush();
    }

    // Starts every transfer; finished() follows the last one's done(), at once when none runs.
    void start(const QStringList& addresses)
    {
        transfers_.resize(std::size_t(addresses.size()));
        policies_.resize(std::size_t(addresses.size()));
        starting_ = true;
        for (qsizetype i = 0; i < addresses.size(); ++i)
            begin(i, addresses[i]);
        starting_ = false;
        if (pending_ == 0)
            complete();
    }

    bool finished() const { return finished_called_; }

private:
    // The last transfer ended.
    void complete()
    {
        if (starting_ || finished_called_)
            return;
        finished_called_ = true;
        if (loop_.isRunning())
            loop_.quit();
        if (finished_)
            finished_();
    }

    struct Transfer {
        QNetworkReply* reply = nullptr;  // the request running now, if any
        quint64 curl = 0;                // or the curl transfer running now
        QString host;                    // the host whose share it takes
        QDeadlineTimer deadline;
        bool decided = false;   // whether the answer's bytes are handed over is known
        bool passing = false;   // the answer's bytes are handed over
        bool givenUp = false;   // the handler wanted no more
        qint64 received = 0;    // the decoded bytes of the answer so far
        bool tooLarge = false;  // the answer outgrew the body limit
        int status = 0;         // the final answer's status, once told
        QString error{};        // the transport's words for a failure, once told
    };

    void begin(qsizetype index, const QString& address)
    {
        if (network_.cancelled()) {
            tellResult(index, {TransferResult::Kind::Cancelled});
            handlers_.done(index, false, {});
            return;
        }
        if (address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
            const auto bytes = DecodeDataUrl(address);
            const bool tooLarge = bytes.has_value() && bytes->size() > bodyLimit_;
            const bool ok = bytes.has_value() && !tooLarge
                && (bytes->isEmpty() || !handlers_.data || handlers_.data(index, *bytes));
            if (tooLarge && handlers_.tooLarge)
                handlers_.tooLarge(index);
            tellResult(index, ok ? TransferResult{TransferResult::Kind::Done}
                                 : TransferResult{tooLarge ? TransferResult::Kind::TooLarge : TransferResult::Kind::Refused});
            handlers_.done(index, ok, {});
            return;
        }
        const QUrl url(address, QUrl::TolerantMode);
        if (!IsWebUrl(url)) {
            tellResult(index, {TransferResult::Kind::Refused});
            handlers_.done(index, false, {});
            return;
        }
        ++pending_;
        policies_[std::size_t(index)] = options_.referer.policiesFor(address);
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
                tellResult(index, {TransferResult::Kind::Cancelled});
                handlers_.done(index, false, {});
                if (pending_ == 0)
                    complete();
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
        if (silenced_)
            return;
        const QString hostKey = transfers_[std::size_t(index)].host;
        --hosts_[hostKey].running;
        --pending_;
        const Transfer& transfer = transfers_[std::size_t(index)];
        if (transfer.tooLarge && handlers_.tooLarge)
            handlers_.tooLarge(index);
        tellResult(index, resultOf(transfer, ok));
        handlers_.done(index, ok, contentType);
        pump(hostKey);
        if (pending_ == 0)
            complete();
    }

    // One request for the address, or for the place that a redirect sent it to. Redirects are
    // followed here, each with a request of its own: Qt 6.4's own following can lose the body of
    // a page reached through two redirects, and crash on it when it comes compressed.
    void get(qsizetype index, const QUrl& url, int redirects)
    {
#ifdef DUDEDA_HAVE_CURL
        if (CurlTransfers* curl = curlFor(url)) {
            getByCurl(*curl, index, url, redirects);
            return;
        }
#endif
        Transfer& transfer = transfers_[std::size_t(index)];
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, options_.userAgent);
        if (const QByteArray referer = refererFor(index, url); !referer.isEmpty())
            request.setRawHeader("Referer", referer);
        // The jar's cookies as the page's site may send them, instead of all the jar holds.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        if (const QByteArray cookies = cookiesFor(url); !cookies.isEmpty())
            request.setRawHeader("Cookie", cookies);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, CacheLoad(options_.cache));
        request.setTransferTimeout(network_.transferTimeoutMs());
#if QT_CONFIG(ssl)
        if (!network_.caFileForTesting().isEmpty()) {
            QSslConfiguration tls = request.sslConfiguration();
            tls.setCaCertificates(QSslCertificate::fromPath(network_.caFileForTesting()));
            request.setSslConfiguration(tls);
        }
#endif

        QNetworkReply* reply = network_.manager()->get(request);
        // Qt's network thread reads no further ahead of us than this: without a bound it queues
        // whatever the socket gives, and a fast server fills memory with bodies not yet taken.
        reply->setReadBufferSize(kReadAheadBytes);
        transfer = Transfer{reply, 0, transfer.host, transfer.deadline};
        QObject::connect(reply, &QNetworkReply::readyRead, &guard_, [this, index] { take(index); });
        QObject::connect(reply, &QNetworkReply::finished, &guard_,
                         [this, index, reply, url, redirects] { finish(index, reply, url, redirects); });
        // A transfer that trickles in slowly enough never stalls; this ends it all the same.
        if (!transfer.deadline.isForever())
            QTimer::singleShot(std::max<qint64>(0, transfer.deadline.remainingTime()), reply,
                               [reply] { reply->abort(); });
    }

#ifdef DUDEDA_HAVE_CURL
    // The curl transfers when they may carry a request for the address: a request that reads
    // the disk cache only when its copy is fresh, for an address with no user name, that Qt
    // Network would send without a proxy and that has no copy in the cache. Everything else, and
    // so every reading of the cache, goes through Qt Network.
    CurlTransfers* curlFor(const QUrl& url)
    {
        CurlTransfers* curl = network_.curlTransfers();
        if (!curl || !curl->isValid() || options_.cache != CacheUse::Fresh || !url.userInfo().isEmpty())
            return nullptr;
        const QString key = HostKey(url);
        auto direct = directHosts_.constFind(key);
        if (direct == directHosts_.cend())
            direct = directHosts_.insert(key, GoesDirect(*network_.manager(), url));
        if (!*direct)
            return nullptr;
        QAbstractNetworkCache* cache = network_.manager()->cache();
        if (cache && cache->metaData(url).isValid())
            return nullptr;
        return curl;
    }

    // The request as Qt Network would make it, carried by curl: the same headers and cookies,
    // the cookies it sets stored, the answer kept in the cache as Qt keeps its own, and the
    // answer taken as take() and finish() take a reply.
    void getByCurl(CurlTransfers& curl, qsizetype index, const QUrl& url, int redirects)
    {
        Transfer& transfer = transfers_[std::size_t(index)];
        transfer = Transfer{nullptr, 0, transfer.host, transfer.deadline};
        CurlTransfers::Request request;
        request.url = url;
        request.userAgent = options_.userAgent.toUtf8();
        request.referer = refererFor(index, url);
        request.cookies = cookiesFor(url);
        request.stallMs = network_.transferTimeoutMs();
        if (!transfer.deadline.isForever())
            request.limitMs = std::max<qint64>(0, transfer.deadline.remainingTime());

        struct Exchange {
            CacheEntryWriter cache;
            int status = 0;
            bool redirect = false;
            QUrl target;
            QByteArray contentType;
            QByteArray referrerPolicy;
        };
        auto exchange = std::make_shared<Exchange>();
        CurlTransfers::Handlers handlers;
        handlers.answer = [this, index, url, exchange](const CurlTransfers::Answer& answer) {
            StoreCookies(network_.manager()->cookieJar(), url, answer);
            exchange->status = answer.status;
            exchange->redirect = IsRedirectStatus(answer.status);
            if (exchange->redirect)
                exchange->target = RedirectTarget(answer.last("location"));
            exchange->contentType = answer.header("content-type");
            exchange->referrerPolicy = answer.header("referrer-policy");
            exchange->cache.begin(network_.cacheWriter(), url, answer.status, answer.reason, answer.headers);
            Transfer& t = transfers_[std::size_t(index)];
            t.decided = true;
            t.passing = !exchange->redirect && !(options_.errorStatusFails && answer.status >= 400);
            return true;
        };
        handlers.data = [this, index, exchange](QByteArrayView bytes) {
            Transfer& t = transfers_[std::size_t(index)];
            if (!withinLimit(t, bytes.size()))
                return false;  // curl stops reading, and decoding, at once
            exchange->cache.write(bytes);
            if (t.passing && !t.givenUp && handlers_.data && !handlers_.data(index, bytes)) {
                t.givenUp = true;
                return false;
            }
            return true;
        };
        handlers.end = [this, index, url, redirects, exchange](bool complete, const QString& error) {
            Transfer& t = transfers_[std::size_t(index)];
            t.curl = 0;
            const bool errorStatus = exchange->status >= 400;
            exchange->cache.end(complete && !errorStatus);
            bool ok = false;
            if (complete && exchange->redirect) {
                const QUrl next = url.resolved(exchange->target);
                if (IsWebUrl(next) && redirects < kMaxRedirects && !network_.cancelled() && !t.givenUp) {
                    get(index, next, redirects + 1);
                    return;
                }
            } else if (complete) {
                ok = !t.givenUp && (!errorStatus || !options_.errorStatusFails);
                tellReferrerPolicy(index, exchange->referrerPolicy);
            }
            tellOutcome(index, exchange->status, complete ? QString() : error);
            end(index, ok, exchange->contentType);
        };
        transfer.curl = curl.start(request, std::move(handlers));
    }
#endif

    // Takes the bytes that wait in the transfer's reply.
    void take(qsizetype index)
    {
        Transfer& transfer = transfers_[std::size_t(index)];
        QNetworkReply* reply = transfer.reply;
        if (silenced_ || !reply || !reply->isOpen())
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
            if (!withinLimit(transfer, count)) {
                reply->abort();
                return;
            }
            if (transfer.passing && !transfer.givenUp && handlers_.data
                && !handlers_.data(index, QByteArrayView(buffer_, count))) {
                transfer.givenUp = true;
                reply->abort();
                return;
            }
        }
    }

    // Counts the decoded bytes that arrived for the transfer's answer: false, and the transfer
    // given up as too large, once they are more than the body limit.
    bool withinLimit(Transfer& transfer, qint64 bytes)
    {
        transfer.received += bytes;
        if (transfer.received <= bodyLimit_)
            return true;
        transfer.tooLarge = true;
        transfer.givenUp = true;
        return false;
    }

    void finish(qsizetype index, QNetworkReply* reply, const QUrl& url, int redirects)
    {
        Transfer& transfer = transfers_[std::size_t(index)];
        take(index);
        transfer.reply = nullptr;
        reply->deleteLater();
        if (silenced_)
            return;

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
            const bool errorStatus = errorStatusOf(reply);
            ok = !transfer.givenUp && (error == QNetworkReply::NoError || (!options_.errorStatusFails && errorStatus));
            tellReferrerPolicy(index, reply->rawHeader("Referrer-Policy"));
        }
        // An error status came as a whole answer: its status tells what happened.
        const bool whole = error == QNetworkReply::NoError || (errorStatusOf(reply) && !transfer.givenUp);
        tellOutcome(index, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                    whole ? QString() : reply->errorString());
        end(index, ok, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    }

    // The Referer of a request for the address's transfer, now at url: worked out again at every
    // redirect, as the origin it goes to may differ.
    QByteArray refererFor(qsizetype index, const QUrl& url) const
    {
        return options_.referer.refererFor(url, policies_[std::size_t(index)]);
    }

    // The Cookie header of a request for url, on behalf of the batch's page.
    QByteArray cookiesFor(const QUrl& url) const
    {
        return CookieHeaderFor(network_.manager()->cookieJar(), options_.referer.page, url);
    }

    void tellReferrerPolicy(qsizetype index, const QByteArray& value)
    {
        if (handlers_.referrerPolicy && !value.isEmpty())
            handlers_.referrerPolicy(index, value);
    }

    void tellResult(qsizetype index, const TransferResult& result)
    {
        if (handlers_.result)
            handlers_.result(index, result);
    }

    // How the transfer ended, from what it was told.
    TransferResult resultOf(const Transfer& transfer, bool ok) const
    {
        using Kind = TransferResult::Kind;
        TransferResult result{Kind::Done, transfer.status, transfer.error};
        if (ok)
            return result;
        const QString& error = transfer.error;
        if (transfer.tooLarge)
            result.kind = Kind::TooLarge;
        else if (network_.cancelled() || transfer.givenUp)
            result.kind = Kind::Cancelled;
        else if (transfer.status >= 400)
            result.kind = Kind::HttpStatus;
        else if (error.contains(u"timed out", Qt::CaseInsensitive) || error.contains(u"timeout", Qt::CaseInsensitive))
            result.kind = Kind::TimedOut;
        else if (error.contains(u"resolve", Qt::CaseInsensitive) || error.contains(u"not found", Qt::CaseInsensitive))
            result.kind = Kind::Dns;
        else if (error.contains(u"SSL", Qt::CaseInsensitive) || error.contains(u"certificate", Qt::CaseInsensitive))
            result.kind = Kind::Tls;
        else if (error.isEmpty() && transfer.status == 0)
            result.kind = Kind::Refused;
        else
            result.kind = Kind::Connection;
        return result;
    }

    void tellOutcome(qsizetype index, int status, const QString& error)
    {
        transfers_[std::size_t(index)].status = status;
        transfers_[std::size_t(index)].error = error;
        if (handlers_.outcome)
            handlers_.outcome(index, status, error);
    }

    // Whether the reply ended on an HTTP error status that the server sent.
    static bool errorStatusOf(const QNetworkReply* reply)
    {
        const QNetworkReply::NetworkError error = reply->error();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
            && error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownServerError;
    }

    void abortAll()
    {
        // Aborting a reply may end it at once, and its handler may cancel again: work on a copy.
        QList<QPointer<QNetworkReply>> running;
        QList<quint64> curlRunning;
        for (const Transfer& transfer : transfers_) {
            if (transfer.reply)
                running.append(transfer.reply);
            if (transfer.curl)
                curlRunning.append(transfer.curl);
        }
        for (const QPointer<QNetworkReply>& reply : running) {
            if (reply && reply->isRunning())
                reply->abort();
        }
#ifdef DUDEDA_HAVE_CURL
        if (CurlTransfers* curl = network_.curlTransfers()) {
            for (quint64 id : curlRunning)
                curl->abort(id);
        }
#endif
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
    const FetchOptions options_;
    const StreamHandlers handlers_;
    const std::function<void()> finished_;
    const qint64 bodyLimit_;
    bool starting_ = false;         // start() is still beginning transfers
    bool finished_called_ = false;  // the last transfer ended
    bool silenced_ = false;         // going: no handler is called any more
    std::vector<Transfer> transfers_;
    std::vector<ReferrerPolicies> policies_;  // of each address: the page's and its elements'

    QHash<QString, Host> hosts_;
    QHash<QString, bool> directHosts_;  // whether a host's requests go without a proxy
    int pending_ = 0;
    char buffer_[kReadChunk];
    QObject guard_;  // the context of every connection: none outlives the batch
    QEventLoop loop_;
};

} // namespace transfer_detail

void StreamAll(Network& network, const QStringList& addresses, const FetchOptions& options,
               const StreamHandlers& handlers)
{
    auto batch = std::make_unique<transfer_detail::Batch>(network, options, handlers);
    batch->run(addresses);
}

TransferStream::TransferStream(Network& network, const QStringList& addresses, const FetchOptions& options,
                               const StreamHandlers& handlers, std::function<void()> finished)
    : batch_(std::make_unique<transfer_detail::Batch>(network, options, handlers, std::move(finished)))
{
    batch_->start(addresses);
}

TransferStream::~TransferStream() = default;

bool TransferStream::finished() const
{
    return batch_->finished();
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
    handlers.referrerPolicy = [&](qsizetype index, const QByteArray& value) { fetched[index].referrerPolicy = value; };
    handlers.tooLarge = [&](qsizetype index) { fetched[index].tooLarge = true; };
    handlers.outcome = [&](qsizetype index, int status, const QString& error) {
        fetched[index].status = status;
        fetched[index].error = error;
    };
    handlers.done = [&](qsizetype index, bool ok, const QByteArray& contentType) {
        FetchResult& result = fetched[index];
        result.ok = ok;
        result.contentType = contentType;
        if (result.tooLarge)
            result.body.clear();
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
