#include "transfer.h"

#include "curl_transfer.h"
#include "data_url.h"
#include "distinct_addresses.h"
#include "host_queue.h"
#include "network.h"
#include "wait.h"
#include "web_address.h"

#include <QEventLoop>
#include <QHash>
#include <QNetworkProxyFactory>
#include <QUrl>

#include <memory>
#include <vector>

namespace transfer_detail {

// One batch of StreamAll or of a TransferStream: every address's transfer, started as its host
// has room (see HostQueue), and the handlers told how each ended.
class Batch final {
public:
    Batch(Network& network, const FetchOptions& options, const StreamHandlers& handlers, std::function<void()> finished = {})
        : network_(network), options_(options), handlers_(handlers), finished_(std::move(finished)),
          bodyLimit_(network.bodyLimit(options.body))
    {
        QObject::connect(&network, &Network::transfersCancelled, &guard_, [this] { stopAll(); });
    }

    // Gives up what still runs without a word to the handlers.
    ~Batch()
    {
        silenced_ = true;
        transfers_.clear();
    }

    // Starts every transfer and waits for the last one in a local event loop.
    void run(const QStringList& addresses)
    {
        start(addresses);
        if (pending_ > 0)
            loop_.exec(WaitFlags());
    }

    // Starts every transfer; finished() follows the last one's done(), at once when none runs.
    void start(const QStringList& addresses)
    {
        const std::size_t count = std::size_t(addresses.size());
        transfers_.resize(count);
        waiting_.resize(count);
        starting_ = true;
        for (qsizetype i = 0; i < addresses.size(); ++i)
            begin(i, addresses[i]);
        starting_ = false;
        if (pending_ == 0)
            complete();
    }

    bool finished() const { return finishedCalled_; }

private:
    using Kind = TransferResult::Kind;

    void begin(qsizetype index, const QString& address)
    {
        if (network_.cancelled())
            return tell(index, {Kind::Cancelled});
        if (address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
            const auto bytes = DecodeDataUrl(address);
            if (!bytes)
                return tell(index, {Kind::Refused});
            if (bytes->size() > bodyLimit_)
                return tell(index, {Kind::TooLarge});
            const bool taken = bytes->isEmpty() || !handlers_.data || handlers_.data(index, *bytes);
            return tell(index, {taken ? Kind::Done : Kind::Cancelled});
        }
        const QUrl url(address, QUrl::TolerantMode);
        if (!IsWebUrl(url))
            return tell(index, {Kind::Refused, 0, QStringLiteral("not an http or https address")});
        ++pending_;
        waiting_[std::size_t(index)] = {url, HostQueue::KeyOf(url)};
        hosts_.append(waiting_[std::size_t(index)].second, index);
        pump(waiting_[std::size_t(index)].second);
    }

    // Starts the host's waiting transfers while it has room for them; while the network is
    // cancelled they fail instead.
    void pump(const QString& host)
    {
        for (qsizetype index = hosts_.take(host); index >= 0; index = hosts_.take(host)) {
            if (network_.cancelled()) {
                ended(index, {Kind::Cancelled});
                continue;
            }
            CurlTransfer::Handlers handlers;
            handlers.data = [this, index](QByteArrayView bytes) { return !handlers_.data || handlers_.data(index, bytes); };
            handlers.http2 = [this, host] {
                hosts_.sawHttp2(host);
                pump(host);
            };
            handlers.proxy = [this](const QUrl& url) { return proxyFor(url); };
            handlers.done = [this, index](const TransferResult& result) { ended(index, result); };
            const QUrl& url = waiting_[std::size_t(index)].first;
            auto& transfer = transfers_[std::size_t(index)];
            transfer = std::make_unique<CurlTransfer>(network_, options_, options_.referer.policiesFor(url.toString()),
                                                      bodyLimit_, std::move(handlers));
            transfer->start(url);
        }
    }

    // The transfer is over: its host takes the next one waiting, and the batch ends with the last.
    void ended(qsizetype index, const TransferResult& result)
    {
        if (silenced_)
            return;
        const QString host = waiting_[std::size_t(index)].second;
        hosts_.ended(host);
        --pending_;
        if (const CurlTransfer* transfer = transfers_[std::size_t(index)].get())
            tell(index, result, transfer->contentType(), transfer->referrerPolicy());
        else
            tell(index, result);
        pump(host);
        if (pending_ == 0)
            complete();
    }

    void tell(qsizetype index, const TransferResult& result, const QByteArray& contentType = {},
              const QByteArray& referrerPolicy = {})
    {
        const bool answered = result.kind == Kind::Done || result.kind == Kind::HttpStatus;
        if (answered && handlers_.referrerPolicy && !referrerPolicy.isEmpty())
            handlers_.referrerPolicy(index, referrerPolicy);
        if (handlers_.result)
            handlers_.result(index, result);
        handlers_.done(index, result.ok(), contentType);
    }

    // The last transfer ended.
    void complete()
    {
        if (starting_ || finishedCalled_)
            return;
        finishedCalled_ = true;
        if (loop_.isRunning())
            loop_.quit();
        if (finished_)
            finished_();
    }

    // The proxy that Qt names for the address's host, asked once a batch.
    QNetworkProxy proxyFor(const QUrl& url)
    {
        const QString key = HostQueue::KeyOf(url);
        auto it = proxies_.constFind(key);
        if (it == proxies_.cend())
            it = proxies_.insert(key, QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)).value(0));
        return *it;
    }

    void stopAll()
    {
        for (const auto& transfer : transfers_) {
            if (transfer)
                transfer->stop(TransferStop::Cancelled);
        }
    }

    Network& network_;
    const FetchOptions options_;
    const StreamHandlers handlers_;
    const std::function<void()> finished_;
    const qint64 bodyLimit_;
    bool starting_ = false;        // start() is still beginning transfers
    bool finishedCalled_ = false;  // the last transfer ended
    bool silenced_ = false;        // going: no handler is called any more
    std::vector<std::unique_ptr<CurlTransfer>> transfers_;
    std::vector<std::pair<QUrl, QString>> waiting_;  // each address and its host
    HostQueue hosts_;
    QHash<QString, QNetworkProxy> proxies_;
    int pending_ = 0;
    QObject guard_;  // the context of every connection: none outlives the batch
    QEventLoop loop_;
};

} // namespace transfer_detail

void StreamAll(Network& network, const QStringList& addresses, const FetchOptions& options,
               const StreamHandlers& handlers)
{
    transfer_detail::Batch(network, options, handlers).run(addresses);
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
    QList<FetchResult> fetched(distinct.addresses.size());
    int done = 0;
    StreamHandlers handlers;
    handlers.data = [&](qsizetype index, QByteArrayView bytes) {
        fetched[index].body.append(bytes);
        return true;
    };
    handlers.referrerPolicy = [&](qsizetype index, const QByteArray& value) { fetched[index].referrerPolicy = value; };
    handlers.result = [&](qsizetype index, const TransferResult& result) {
        const bool answered = result.kind == TransferResult::Kind::Done || result.kind == TransferResult::Kind::HttpStatus;
        fetched[index].result = result;
        fetched[index].tooLarge = result.kind == TransferResult::Kind::TooLarge;
        fetched[index].status = result.status;
        fetched[index].error = answered ? QString() : result.detail;
    };
    handlers.done = [&](qsizetype index, bool ok, const QByteArray& contentType) {
        FetchResult& result = fetched[index];
        result.ok = ok;
        result.contentType = contentType;
        if (result.tooLarge)
            result.body.clear();
        for (int position : distinct.positions[index])
            results[position] = result;
        result = FetchResult{};
        done += int(distinct.positions[index].size());
        if (progress)
            progress(done, total);
    };
    StreamAll(network, distinct.addresses, options, handlers);
    return results;
}
