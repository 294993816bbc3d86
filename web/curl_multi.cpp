#include "curl_multi.h"

#include <QSocketNotifier>

#include <curl/curl.h>

#ifndef Q_OS_WIN
#include <csignal>
#endif

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// As many connections to one host as browsers open for HTTP/1.1; with HTTP/2 one of them
// carries up to this many streams.
constexpr long kConnectionsPerHost = 6;
constexpr long kStreamsPerConnection = 100;

bool CurlReady()
{
    static const bool ready = [] {
#ifndef Q_OS_WIN
        // curl uses no signals, so a peer that closes a TLS connection under a write must not end
        // the program.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    return ready;
}

} // namespace

struct CurlMultiCallbacks {
    static int socket(CURL*, curl_socket_t socket, int what, void* userp, void*)
    {
        auto* self = static_cast<CurlMulti*>(userp);
        const qintptr key = qintptr(socket);
        if (what == CURL_POLL_REMOVE) {
            for (QSocketNotifier* notifier : self->watches_.take(key)) {
                notifier->setEnabled(false);
                notifier->deleteLater();  // it may be the one whose signal runs now
            }
            return 0;
        }
        QList<QSocketNotifier*>& watch = self->watches_[key];
        if (watch.isEmpty()) {
            for (const auto type : {QSocketNotifier::Read, QSocketNotifier::Write}) {
                auto* notifier = new QSocketNotifier(key, type, self);
                const int events = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
                QObject::connect(notifier, &QSocketNotifier::activated, self,
                                 [self, key, events] { self->drive(key, events); });
                watch.append(notifier);
            }
        }
        watch[0]->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
        watch[1]->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
        return 0;
    }

    static int timer(CURLM*, long timeoutMs, void* userp)
    {
        auto* self = static_cast<CurlMulti*>(userp);
        if (timeoutMs < 0)
            self->timer_.stop();
        else
            self->timer_.start(int(std::min<long>(timeoutMs, std::numeric_limits<int>::max())));
        return 0;
    }
};

CurlMulti::CurlMulti(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { drive(qintptr(CURL_SOCKET_TIMEOUT), 0); });
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, &CurlMulti::closeWhenIdle);
    open();
}

CurlMulti::~CurlMulti()
{
    for (void* easy : running_.keys())
        curl_multi_remove_handle(multi_, easy);
    if (multi_)
        curl_multi_cleanup(multi_);
    for (const QList<QSocketNotifier*>& watch : std::as_const(watches_))
        qDeleteAll(watch);
}

void CurlMulti::open()
{
    multi_ = CurlReady() ? curl_multi_init() : nullptr;
    if (!multi_)
        return;
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMultiCallbacks::socket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMultiCallbacks::timer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    curl_multi_setopt(multi_, CURLMOPT_MAX_CONCURRENT_STREAMS, kStreamsPerConnection);
}

void CurlMulti::add(void* easy, Done done)
{
    idle_.stop();
    if (depth_ > 0) {
        toAdd_.append({easy, std::move(done)});
        return;
    }
    if (!multi_ || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        QMetaObject::invokeMethod(this, [done] { done(CURLE_FAILED_INIT); }, Qt::QueuedConnection);
        return;
    }
    running_.insert(easy, std::move(done));
    added_ = added_ || ending_;
}

void CurlMulti::stop(void* easy, int code)
{
    if (depth_ > 0)
        toStop_.append({easy, code});
    else
        end(easy, code);
}

void CurlMulti::end(void* easy, int code)
{
    const auto it = running_.find(easy);
    if (it == running_.end())
        return;
    const Done done = std::move(*it);
    running_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    if (running_.isEmpty())
        idle_.start(0);
    done(code);
}

void CurlMulti::drive(qintptr socket, int events)
{
    if (depth_ > 0) {
        // A handler let events through: curl must not be entered twice, so this waits its turn.
        QMetaObject::invokeMethod(this, [this, socket, events] { drive(socket, events); }, Qt::QueuedConnection);
        return;
    }
    int running = 0;
    ++depth_;
    curl_multi_socket_action(multi_, curl_socket_t(socket), events, &running);
    --depth_;
    afterCurl();
}

// What curl's callbacks asked for, and the requests that ended.
void CurlMulti::afterCurl()
{
    // A request that ends often lets the next one of its host start (see HostQueue): curl starts
    // it now, on the connection just freed, rather than after another turn of the event loop.
    for (;;) {
        while (!toAdd_.isEmpty()) {
            auto [easy, done] = toAdd_.takeFirst();
            add(easy, std::move(done));
        }
        while (!toStop_.isEmpty()) {
            const auto [easy, code] = toStop_.takeFirst();
            end(easy, code);
        }
        int left = 0;
        ending_ = true;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE)
                end(message->easy_handle, message->data.result);
        }
        ending_ = false;
        // What curl asked for while it sent requests added meanwhile (sendAdded) is done in the
        // next round too.
        const bool added = std::exchange(added_, false);
        if (!multi_ || (!added && toAdd_.isEmpty() && toStop_.isEmpty()))
            return;
        if (!added)
            continue;
        int running = 0;
        ++depth_;
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
        --depth_;
    }
}

void CurlMulti::sendAdded()
{
    if (!ending_ || depth_ > 0 || !multi_ || !std::exchange(added_, false))
        return;
    int running = 0;
    ++depth_;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    --depth_;
}

void CurlMulti::closeWhenIdle()
{
    if (!running_.isEmpty() || depth_ > 0 || !multi_)
        return;
    ++depth_;
    curl_multi_cleanup(multi_);
    --depth_;
    for (const QList<QSocketNotifier*>& watch : std::as_const(watches_))
        qDeleteAll(watch);
    watches_.clear();
    timer_.stop();
    open();
}
