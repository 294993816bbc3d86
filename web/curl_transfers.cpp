/*
 * Lets the Qt event loop drive a curl multi handle. start() adds an easy handle for each transfer;
 * curl then says through the socket and timer callbacks what to wait for, and each notifier or
 * time-out enters drive(), where curl calls the header and data callbacks that feed the handlers.
 * Once curl returns, takeFinished() passes the ended transfers to finish(), which frees them and
 * calls end. depth_ is raised while drive() is inside curl, so a call that would enter curl again
 * or remove a handle there is put off.
 */
#include "curl_transfers.h"

#include <QSocketNotifier>

#include <curl/curl.h>

#ifndef Q_OS_WIN
#include <csignal>
#endif

#include <algorithm>
#include <limits>

namespace {

// A long, like kConnectionsPerHost, because curl's setopt functions are variadic and read these
// options as long.
constexpr long kBufferBytes = 64 * 1024;
// As many connections to a host as Qt Network and the browsers open; the rest wait for one.
constexpr long kConnectionsPerHost = 6;

bool CurlReady()
{
    // A function's static is initialized once even when threads race, so the setup runs at the
    // first call and later calls return its result.
    static const bool ready = [] {
#ifndef Q_OS_WIN
        // curl is told to use no signals, so a peer that closes a TLS connection under a write
        // must not end the program: the signal is ignored, as Qt Network ignores it too.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    return ready;
}

CURLM* Multi(void* multi)
{
    return static_cast<CURLM*>(multi);
}

// "HTTP/1.1 200 OK", "HTTP/2 404": the status and the reason, if any.
bool ReadStatusLine(QByteArrayView line, int& status, QByteArray& reason)
{
    const qsizetype space = line.indexOf(' ');
    // Three digits must follow the first space. "HTTP/2 404" has its space at 6 and 10 characters,
    // just the 6 + 4 needed, and leaves an empty reason. On failure neither output is touched.
    if (space < 0 || line.size() < space + 4)
        return false;
    int value = 0;
    for (qsizetype i = space + 1; i < space + 4; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    status = value;
    reason = line.sliced(space + 4).trimmed().toByteArray();
    return true;
}

} // namespace

// Owned by transfers_ from start() until finish() or the owner's destructor deletes it. Both take
// the easy handle out of the multi handle first, since the destructor here frees it. Not copyable,
// because curl holds its address as the callbacks' user data.
struct CurlTransfers::Transfer {
    Id id = 0;
    CurlTransfers* owner = nullptr;
    CURL* easy = nullptr;
    Handlers handlers;
    Answer answer;
    bool answered = false;  // the final answer's headers are in
    bool stopped = false;   // a handler or abort() ended it
    int stallMs = 0;
    qint64 lastActivity = 0;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
    }
};

// The notifiers of one socket; they stop with it.
struct CurlTransfers::Watch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;

    Watch() = default;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch()
    {
        for (QSocketNotifier* notifier : {read, write}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();  // it may be the one whose signal runs now
            }
        }
    }
};

// libcurl's callbacks, with the types it calls them with.
struct CurlCallbacks {
    // Creates a notifier the first time its direction is wanted, then switches it on and off as
    // curl's interest changes. The activation passes the socket and its event bit on to drive().
    static void want(CurlTransfers* self, QSocketNotifier*& notifier, curl_socket_t socket,
                     QSocketNotifier::Type type, bool wanted, int events)
    {
        if (!wanted) {
            if (notifier)
                notifier->setEnabled(false);
            return;
        }
        if (!notifier) {
            notifier = new QSocketNotifier(qintptr(socket), type, self);
            QObject::connect(notifier, &QSocketNotifier::activated, self,
                             [self, socket, events] { self->drive(qintptr(socket), events); });
        }
        notifier->setEnabled(true);
    }

    static int socket(CURL*, curl_socket_t socket, int what, void* userp, void*)
    {
        auto* self = static_cast<CurlTransfers*>(userp);
        CurlTransfers::Watch*& watch = self->watches_[qintptr(socket)];
        // curl is done with this socket. Its number may be given to a new connection later, which
        // must start with a fresh Watch.
        if (what == CURL_POLL_REMOVE) {
            delete watch;
            self->watches_.remove(qintptr(socket));
            return 0;
        }
        if (!watch)
            watch = new CurlTransfers::Watch;
        // The values are bits: CURL_POLL_INOUT is 3, which holds both CURL_POLL_IN (1) and
        // CURL_POLL_OUT (2), so it enables both notifiers.
        want(self, watch->read, socket, QSocketNotifier::Read, (what & CURL_POLL_IN) != 0, CURL_CSELECT_IN);
        want(self, watch->write, socket, QSocketNotifier::Write, (what & CURL_POLL_OUT) != 0, CURL_CSELECT_OUT);
        return 0;
    }

    static int timer(CURLM*, long timeoutMs, void* userp)
    {
        auto* self = static_cast<CurlTransfers*>(userp);
        // A negative time-out means that curl wants no timer. Zero still goes through the event
        // loop, because curl must not be called back from inside its own callback. Larger values
        // are capped, since QTimer takes an int.
        if (timeoutMs < 0)
            self->curlTimer_.stop();
        else
            self->curlTimer_.start(int(std::min<long>(timeoutMs, std::numeric_limits<int>::max())));
        return 0;
    }

    // Gets one header line per call. Returning anything but the full length makes curl fail the
    // transfer, which is how a handler's refusal or a malformed status line ends it.
    static size_t header(char* bytes, size_t size, size_t count, void* userp)
    {
        auto* transfer = static_cast<CurlTransfers::Transfer*>(userp);
        const size_t length = size * count;
        if (transfer->stopped)
            return 0;
        transfer->lastActivity = transfer->owner->now_;
        QByteArrayView line(bytes, qsizetype(length));
        while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
            line.chop(1);
        CurlTransfers::Answer& answer = transfer->answer;
        // Each status line begins a new header block, so what an informational answer brought is
        // dropped: after "HTTP/1.1 103" and its headers, "HTTP/1.1 200 OK" starts again from an
        // empty answer.
        if (line.startsWith("HTTP/")) {
            answer = {};
            transfer->answered = false;
            if (!ReadStatusLine(line, answer.status, answer.reason))
                return 0;
            return length;
        }
        if (transfer->answered)
            return length;  // a trailer after a chunked body
        if (line.isEmpty()) {
            if (answer.status >= 100 && answer.status < 200)
                return length;  // an informational answer: the real one follows
            transfer->answered = true;
            if (transfer->handlers.answer && !transfer->handlers.answer(answer)) {
                transfer->stopped = true;
                return 0;
            }
            return length;
        }
        if (line.front() == ' ' || line.front() == '\t') {
            // A folded line continues the header before it.
            if (!answer.headers.isEmpty())
                answer.headers.last().second += ' ' + line.trimmed().toByteArray();
            return length;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            answer.headers.append({line.first(colon).trimmed().toByteArray(),
                                   line.sliced(colon + 1).trimmed().toByteArray()});
        return length;
    }

    static size_t data(char* bytes, size_t size, size_t count, void* userp)
    {
        auto* transfer = static_cast<CurlTransfers::Transfer*>(userp);
        const size_t length = size * count;
        // No body byte may reach the data handler before the answer handler has accepted the
        // headers.
        if (transfer->stopped || !transfer->answered)
            return 0;
        transfer->lastActivity = transfer->owner->now_;
        // An empty chunk is not passed on; the zero returned for it equals its length, so curl
        // takes it as accepted.
        if (length > 0 && transfer->handlers.data
            && !transfer->handlers.data(QByteArrayView(bytes, qsizetype(length)))) {
            transfer->stopped = true;
            return 0;
        }
        return length;
    }
};

QByteArray CurlTransfers::Answer::header(QByteArrayView name, QByteArrayView separator) const
{
    QByteArray joined;
    // A flag rather than a test for an empty result, because a header may have an empty value: ""
    // and "b" joined by ", " give ", b".
    bool first = true;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!first)
            joined += separator;
        joined += value;
        first = false;
    }
    return joined;
}

QByteArray CurlTransfers::Answer::last(QByteArrayView name) const
{
    for (auto it = headers.crbegin(); it != headers.crend(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            return it->second;
    }
    return {};
}

CurlTransfers::CurlTransfers(QObject* parent) : QObject(parent)
{
    clock_.start();
    curlTimer_.setSingleShot(true);
    // CURL_SOCKET_TIMEOUT tells curl that its time-out ran out, not that a socket is ready. The
    // timer fires once; curl asks again through the timer callback when it needs another.
    connect(&curlTimer_, &QTimer::timeout, this, [this] { drive(qintptr(CURL_SOCKET_TIMEOUT), 0); });
    stallTimer_.setSingleShot(true);
    connect(&stallTimer_, &QTimer::timeout, this, &CurlTransfers::checkStalls);
    idleTimer_.setSingleShot(true);
    connect(&idleTimer_, &QTimer::timeout, this, &CurlTransfers::closeConnections);
    if (CurlReady())
        multi_ = openMulti();
}

void* CurlTransfers::openMulti()
{
    CURLM* multi = curl_multi_init();
    if (!multi)
        return nullptr;
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &CurlCallbacks::socket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &CurlCallbacks::timer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    return multi;
}

void CurlTransfers::closeConnections()
{
    // A transfer may have been started between arming the idle timer and its firing; its handle
    // still belongs to this multi handle, which must then stay.
    if (!multi_ || !transfers_.isEmpty() || depth_ > 0)
        return;
    ++depth_;
    curl_multi_cleanup(Multi(multi_));
    --depth_;
    multi_ = nullptr;
    // The cleanup may itself report sockets as removed through the socket callback, which edits
    // watches_, so what is left is deleted after it and not before.
    qDeleteAll(watches_);
    watches_.clear();
    // A time-out set by the old multi handle means nothing to the new one.
    curlTimer_.stop();
    multi_ = openMulti();
}

// Ends the running transfers without calling their end handlers. The order matters: easy handles
// leave the multi handle before they are freed, and the watches outlive its cleanup, which may
// still call the socket callback. depth_ stays raised, so nothing drives curl meanwhile.
CurlTransfers::~CurlTransfers()
{
    ++depth_;
    for (Transfer* transfer : std::as_const(transfers_)) {
        if (transfer->easy)
            curl_multi_remove_handle(Multi(multi_), transfer->easy);
        delete transfer;
    }
    transfers_.clear();
    if (multi_)
        curl_multi_cleanup(Multi(multi_));
    qDeleteAll(watches_);
}

// Registers the transfer before touching curl, so that a failed setup ends through the same
// abort() and finish() path and its end handler is still called.
CurlTransfers::Id CurlTransfers::start(const Request& request, Handlers handlers)
{
    auto transfer = std::make_unique<Transfer>();
    Transfer* t = transfer.get();
    t->id = nextId_++;
    t->owner = this;
    t->handlers = std::move(handlers);
    t->stallMs = request.stallMs;
    t->lastActivity = now_ = clock_.elapsed();
    const Id id = t->id;
    transfers_.insert(id, transfer.release());

    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    t->easy = easy;
    if (easy) {
        const QByteArray url = request.url.toEncoded();
        // curl copies string options, so the temporary byte array may go out of scope.
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // An empty string, unlike leaving the option unset, also makes curl ignore the proxy
        // environment variables.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferBytes);
        if (!caFile_.isEmpty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, caFile_.constData());
        if (!request.userAgent.isEmpty())
            curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.constData());
        if (!request.referer.isEmpty())
            curl_easy_setopt(easy, CURLOPT_REFERER, request.referer.constData());
        if (!request.cookies.isEmpty())
            curl_easy_setopt(easy, CURLOPT_COOKIE, request.cookies.constData());
        if (!request.acceptEncoding.isEmpty())
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, request.acceptEncoding.constData());
        // curl reads a time-out of 0 as no limit, so a limit of 0 ms becomes 1 ms; a negative one
        // leaves the option unset.
        if (request.limitMs >= 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, request.limitMs)));
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlCallbacks::header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlCallbacks::data);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
        // Adding the handle makes curl ask for a time-out through the timer callback; the transfer
        // gets going when that timer enters drive().
        if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            t->easy = nullptr;
        }
    }
    if (!t->easy) {
        // Ends after the caller has its id, never inside this call.
        QMetaObject::invokeMethod(this, [this, id] { abort(id); }, Qt::QueuedConnection);
        return id;
    }
    scheduleStallCheck();
    return id;
}

void CurlTransfers::abort(Id id)
{
    Transfer* transfer = transfers_.value(id);
    if (!transfer)
        return;
    if (depth_ > 0) {
        // Makes the callbacks refuse further bytes at once; takeFinished() does the rest from
        // toAbort_. An unknown or already ended id was ignored above.
        transfer->stopped = true;
        if (!toAbort_.contains(id))
            toAbort_.append(id);
        return;
    }
    finish(transfer, false);
}

void CurlTransfers::drive(qintptr socket, int events)
{
    if (depth_ > 0) {
        // A handler let events through: curl must not be entered twice, so this waits its turn.
        QMetaObject::invokeMethod(this, [this, socket, events] { drive(socket, events); }, Qt::QueuedConnection);
        return;
    }
    // Read once per entry into curl; the callbacks use it as the time of each arrival.
    now_ = clock_.elapsed();
    int running = 0;
    ++depth_;
    curl_multi_socket_action(Multi(multi_), curl_socket_t(socket), events, &running);
    --depth_;
    if (depth_ == 0)
        takeFinished();
}

void CurlTransfers::takeFinished()
{
    // Aborted transfers go first, so they end with an empty error. finish() removes their handles,
    // and curl drops the messages still queued for those.
    while (!toAbort_.isEmpty()) {
        if (Transfer* transfer = transfers_.value(toAbort_.takeFirst()))
            finish(transfer, false);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Copied now, because removing the handle in finish() invalidates the message.
        const CURLcode result = message->data.result;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer && transfers_.contains(transfer->id))
            finish(transfer, result == CURLE_OK && transfer->answered && !transfer->stopped,
                   result == CURLE_OK ? QString() : QString::fromUtf8(curl_easy_strerror(result)));
    }
}

// Must run outside curl, as it removes the handle. The transfer leaves transfers_ and toAbort_
// first and end is moved out before the delete, so the handler runs last, may start or abort other
// transfers, and finds this id gone.
void CurlTransfers::finish(Transfer* transfer, bool complete, const QString& error)
{
    transfers_.remove(transfer->id);
    toAbort_.removeAll(transfer->id);
    if (transfer->easy)
        curl_multi_remove_handle(Multi(multi_), transfer->easy);
    std::function<void(bool, const QString&)> end = std::move(transfer->handlers.end);
    delete transfer;
    if (end)
        end(complete, error);
    // Nothing more to carry for now: the connections kept open for reuse are closed once control
    // is back in the event loop, so that they hold no place at a server that Qt Network's
    // connections, or the next transfers', may need.
    if (transfers_.isEmpty())
        idleTimer_.start(0);
}

void CurlTransfers::scheduleStallCheck()
{
    // The maximum stands for no deadline, which is what remains when no transfer has a stall
    // limit.
    qint64 next = std::numeric_limits<qint64>::max();
    for (const Transfer* transfer : std::as_const(transfers_)) {
        if (transfer->stallMs > 0)
            next = std::min(next, transfer->lastActivity + transfer->stallMs);
    }
    if (next == std::numeric_limits<qint64>::max()) {
        stallTimer_.stop();
        return;
    }
    // With the last activity at 1000, a limit of 5000 and the clock at 4000, the wait is 6000 -
    // 4000 + 1 = 2001 ms. A deadline already past gives 0.
    const int wait = int(std::clamp<qint64>(next - clock_.elapsed() + 1, 0, std::numeric_limits<int>::max()));
    // The timer is only ever brought forward here. If activity has moved the deadline on, the
    // check comes early, finds nothing stalled and schedules the next one.
    if (!stallTimer_.isActive() || stallTimer_.remainingTime() > wait)
        stallTimer_.start(wait);
}

void CurlTransfers::checkStalls()
{
    const qint64 now = clock_.elapsed();
    // Ids are collected first, because finish() changes transfers_ and its end handler may end
    // others of them; each id is looked up again below.
    QList<Id> stalled;
    for (const Transfer* transfer : std::as_const(transfers_)) {
        if (transfer->stallMs > 0 && now - transfer->lastActivity >= transfer->stallMs)
            stalled.append(transfer->id);
    }
    for (Id id : stalled) {
        // Outside curl the transfer ends with curl's time-out text; inside it, abort() defers the
        // end.
        if (Transfer* transfer = transfers_.value(id); transfer && depth_ == 0)
            finish(transfer, false, QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
        else
            abort(id);
    }
    scheduleStallCheck();
}
