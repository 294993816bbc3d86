#include "transfer.h"

#include "curl_multi.h"
#include "curl_transfer.h"
#include "data_url.h"
#include "distinct_addresses.h"
#include "host_queue.h"
#include "network.h"
#include "web_address.h"

#include <QEventLoop>
#include <QHash>
#include <QNetworkProxyFactory>
#include <QUrl>

#include <memory>
#include <vector>

namespace transfer_detail {

// One batch of StreamAll or of a TransferStream: every address's transfer, started as its host
// has room in the network's one queue (see HostQueue), beside the transfers of every other batch,
// and the handlers told how each ended.
class Batch final {
public:
    Batch(Network& network, const FetchOptions& options, const StreamHandlers& handlers, std::function<void()> finished = {})
        : network_(network), options_(options), handlers_(handlers), finished_(std::move(finished)),
          bodyLimit_(network.bodyLimit(options.body))
    {
        QObject::connect(&network, &Network::transfersCancelled, &guard_, [this] { stopAll(); });
        if (options.cancel)
            QObject::connect(options.cancel.data(), &CancelScope::cancelRequested, &guard_, [this] { stopAll(); });
    }

    // Gives up what still runs or waits, without a word to the handlers, and gives its room at
    // the hosts to the transfers of other batches.
    ~Batch()
    {
        silenced_ = true;
        HostQueue& queue = network_.hostQueue();
        for (Slot& slot : slots_) {  // first, so that no room given back below starts one of these
            if (slot.state == Slot::State::Waiting) {
                queue.withdraw(slot.ticket);
                slot.state = Slot::State::Ended;
            }
        }
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].state == Slot::State::Running) {
                slots_[i].state = Slot::State::Ended;
                transfers_[i].reset();
                queue.ended(slots_[i].host);
            }
        }
        transfers_.clear();
    }

    // Starts every transfer and waits for the last one in a local event loop, the user's input
    // left queued till it ends.
    void run(const QStringList& addresses)
    {
        start(addresses);
        if (pending_ > 0)
            loop_.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // Starts every transfer; finished() follows the last one's done(), at once when none runs.
    void start(const QStringList& addresses)
    {
        const std::size_t count = std::size_t(addresses.size());
        transfers_.resize(count);
        slots_.resize(count);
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

    // The network's transfers or the command's are cancelled.
    bool cancelled() const { return network_.cancelled() || (options_.cancel && options_.cancel->cancelled()); }

    void begin(qsizetype index, const QString& address)
    {
        if (cancelled())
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
        Slot& slot = slots_[std::size_t(index)];
        slot.url = url;
        slot.host = HostQueue::KeyOf(url);
        slot.state = Slot::State::Waiting;
        slot.ticket = network_.hostQueue().enqueue(slot.host, [this, index] { launch(index); },
                                                   /*urgent=*/options_.body == BodyKind::Page);
    }

    // The host has room for the transfer: it starts, unless the network or the command is
    // cancelled, when it fails instead.
    void launch(qsizetype index)
    {
        Slot& slot = slots_[std::size_t(index)];
        slot.state = Slot::State::Running;
        if (cancelled())
            return ended(index, {Kind::Cancelled});
        CurlTransfer::Handlers handlers;
        handlers.data = [this, index](QByteArrayView bytes) { return !handlers_.data || handlers_.data(index, bytes); };
        handlers.http2 = [this, host = slot.host] { network_.hostQueue().sawHttp2(host); };
        handlers.http2Early = !network_.hostQueue().http2(slot.host);
        handlers.proxy = [this](const QUrl& url) { return proxyFor(url); };
        handlers.done = [this, index](const TransferResult& result) { ended(index, result); };
        auto& transfer = transfers_[std::size_t(index)];
        transfer = std::make_unique<CurlTransfer>(network_, options_, options_.referer.policiesFor(slot.url.toString()),
                                                  bodyLimit_, std::move(handlers));
        transfer->start(slot.url);
    }

    // The transfer is over: its host takes the next one waiting (of this batch or another) at
    // once, so that what the handlers do with the answer (placing files, digests) keeps no request
    // back; then the handlers are told, and the batch ends with the last.
    void ended(qsizetype index, const TransferResult& result)
    {
        if (silenced_)
            return;
        Slot& slot = slots_[std::size_t(index)];
        const bool heldRoom = slot.state == Slot::State::Running;  // not when withdrawn while it waited
        slot.state = Slot::State::Ended;
        --pending_;
        // A transfer of this batch that the room starts may end within: the batch ends after this one.
        ++ending_;
        if (heldRoom) {
            network_.hostQueue().ended(slot.host);
            network_.curl().sendAdded();
        }
        if (const CurlTransfer* transfer = transfers_[std::size_t(index)].get())
            tell(index, result, transfer->contentType(), transfer->referrerPolicy());
        else
            tell(index, result);
        --ending_;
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
        if (starting_ || ending_ > 0 || finishedCalled_)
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

    // The transfers that run now fail as cancelled; those that wait fail as they get room, at once
    // since the network or the command is cancelled.
    void stopAll()
    {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].state == Slot::State::Running && transfers_[i])
                transfers_[i]->stop(TransferStop::Cancelled);
        }
    }

    Network& network_;
    const FetchOptions options_;
    const StreamHandlers handlers_;
    const std::function<void()> finished_;
    const qint64 bodyLimit_;
    bool starting_ = false;        // start() is still beginning transfers
    int ending_ = 0;               // ended() calls under way
    bool finishedCalled_ = false;  // the last transfer ended
    bool silenced_ = false;        // going: no handler is called any more
    // Where the transfer of an address stands.
    struct Slot {
        enum class State { None, Waiting, Running, Ended };
        QUrl url;
        QString host;  // what it counts against in the network's queue
        HostQueue::Ticket ticket = 0;
        State state = State::None;
    };
    std::vector<std::unique_ptr<CurlTransfer>> transfers_;
    std::vector<Slot> slots_;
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

StreamHandlers GatheringHandlers(std::function<FetchResult&(qsizetype index)> at, std::function<void(qsizetype index)> whole)
{
    StreamHandlers handlers;
    handlers.data = [at](qsizetype index, QByteArrayView bytes) {
        at(index).body.append(bytes);
        return true;
    };
    handlers.referrerPolicy = [at](qsizetype index, const QByteArray& value) { at(index).referrerPolicy = value; };
    handlers.result = [at](qsizetype index, const TransferResult& result) {
        const bool answered = result.kind == TransferResult::Kind::Done || result.kind == TransferResult::Kind::HttpStatus;
        FetchResult& fetched = at(index);
        fetched.result = result;
        fetched.tooLarge = result.kind == TransferResult::Kind::TooLarge;
        fetched.status = result.status;
        fetched.error = answered ? QString() : result.detail;
    };
    handlers.done = [at, whole = std::move(whole)](qsizetype index, bool ok, const QByteArray& contentType) {
        FetchResult& fetched = at(index);
        fetched.ok = ok;
        fetched.contentType = contentType;
        if (fetched.tooLarge)
            fetched.body.clear();
        if (whole)
            whole(index);
    };
    return handlers;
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
    const StreamHandlers handlers = GatheringHandlers([&](qsizetype index) -> FetchResult& { return fetched[index]; },
                                                      [&](qsizetype index) {
                                                          for (int position : distinct.positions[index])
                                                              results[position] = fetched[index];
                                                          fetched[index] = FetchResult{};
                                                          done += int(distinct.positions[index].size());
                                                          if (progress)
                                                              progress(done, total);
                                                      });
    StreamAll(network, distinct.addresses, options, handlers);
    return results;
}
