#include "curl_transfer.h"

#include "cookie_jar.h"
#include "curl_multi.h"
#include "network.h"
#include "same_site.h"
#include "transfer.h"
#include "web_address.h"

#include <QNetworkCookie>

#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMaxRedirects = 20;
constexpr long kBufferBytes = 64 * 1024;

// curl's name of the proxy; empty when Qt names none.
QByteArray ProxyName(const QNetworkProxy& proxy)
{
    const QNetworkProxy::ProxyType type = proxy.type();
    const char* scheme = type == QNetworkProxy::Socks5Proxy ? "socks5h://" : "http://";
    if (proxy.hostName().isEmpty() || (type != QNetworkProxy::HttpProxy && type != QNetworkProxy::HttpCachingProxy
                                       && type != QNetworkProxy::Socks5Proxy))
        return "";
    const QString host = proxy.hostName().contains(u':') ? u'[' + proxy.hostName() + u']' : proxy.hostName();
    return scheme + host.toUtf8() + ':' + QByteArray::number(proxy.port());
}

// A string option, or none when the value is empty.
void SetText(void* easy, CURLoption option, const QByteArray& value)
{
    curl_easy_setopt(easy, option, value.isEmpty() ? nullptr : value.constData());
}

} // namespace

struct CurlTransferCallbacks {
    static size_t header(char* bytes, size_t size, size_t count, void* self)
    {
        return static_cast<CurlTransfer*>(self)->header(QByteArrayView(bytes, qsizetype(size * count))) ? size * count : 0;
    }
    static size_t data(char* bytes, size_t size, size_t count, void* self)
    {
        return static_cast<CurlTransfer*>(self)->data(QByteArrayView(bytes, qsizetype(size * count))) ? size * count : 0;
    }
    // curl's account of the transfer, asked for only while the host's protocol is not known.
    static int debug(CURL*, curl_infotype type, char* text, size_t size, void* self)
    {
        if (type == CURLINFO_TEXT)
            static_cast<CurlTransfer*>(self)->told(QByteArrayView(text, qsizetype(size)));
        return 0;
    }
    // curl has a connection for the request and is about to send it.
    static int prerequest(void* self, char*, char*, int, int)
    {
        static_cast<CurlTransfer*>(self)->began();
        return CURL_PREREQFUNC_OK;
    }
};

CurlTransfer::CurlTransfer(Network& network, const FetchOptions& options, ReferrerPolicies policies,
                           qint64 bodyLimit, Handlers handlers)
    : network_(network), options_(options), policies_(policies), bodyLimit_(bodyLimit),
      handlers_(std::move(handlers)), easy_(curl_easy_init())
{
    stall_.setSingleShot(true);
    QObject::connect(&stall_, &QTimer::timeout, &stall_, [this] { checkStall(); });
    QObject::connect(&rate_, &QTimer::timeout, &rate_, [this] { checkRate(); });
    if (!easy_)
        return;
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");  // Qt decided: curl reads no proxy variable itself
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kBufferBytes);
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
    SetText(easy_, CURLOPT_USERAGENT, options.userAgent.toUtf8());
    // The system's trust store is libcurl's own setting (its bundle file, its folder): it is left as
    // it is, and replaced only by an authority that a test names.
    if (!network.caFileForTesting().isEmpty())
        SetText(easy_, CURLOPT_CAINFO, network.caFileForTesting().toLocal8Bit());
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransferCallbacks::header);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransferCallbacks::data);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CurlTransferCallbacks::prerequest);
    curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
    // Until the request is sent, the stall limit holds as curl's connect time-out (the name, the
    // connection, TLS): the stall clock itself starts with the request.
    if (network.transferTimeoutMs() > 0)
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(network.transferTimeoutMs()));
}

CurlTransfer::~CurlTransfer()
{
    handlers_ = {};
    if (running_)
        network_.curl().stop(easy_, CURLE_ABORTED_BY_CALLBACK);
    if (easy_)
        curl_easy_cleanup(easy_);
}

void CurlTransfer::start(const QUrl& url)
{
    const int overall = network_.overallLimitMs();
    deadline_ = overall > 0 ? QDeadlineTimer(overall) : QDeadlineTimer(QDeadlineTimer::Forever);
    request(url);
}

void CurlTransfer::stop(TransferStop why)
{
    if (!running_)
        return;
    if (stop_ == TransferStop::None)
        stop_ = why;
    network_.curl().stop(easy_, CURLE_ABORTED_BY_CALLBACK);
}

void CurlTransfer::request(const QUrl& url)
{
    url_ = url;
    status_ = 0;
    headed_ = passing_ = false;
    received_ = 0;
    error_[0] = '\0';
    running_ = true;
    if (easy_) {
        SetText(easy_, CURLOPT_URL, url.toEncoded());
        // HTTP/2 comes over TLS only: there a request waits for the first connection to the host
        // to learn whether it takes more streams, rather than open one of its own.
        curl_easy_setopt(easy_, CURLOPT_PIPEWAIT, long(url.scheme() == u"https"));
        // Whether the host takes many streams is known once the TLS handshake has agreed on a
        // protocol, an answer's wait before: curl's account of the handshake tells it.
        const bool early = handlers_.http2Early && !http2Told_ && url.scheme() == u"https";
        curl_easy_setopt(easy_, CURLOPT_VERBOSE, long(early));
        curl_easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, early ? &CurlTransferCallbacks::debug : nullptr);
        curl_easy_setopt(easy_, CURLOPT_DEBUGDATA, early ? this : nullptr);
        SetText(easy_, CURLOPT_REFERER, options_.referer.refererFor(url, policies_));
        SetText(easy_, CURLOPT_COOKIE, CookieHeaderFor(network_.cookieJar(), options_.referer.page, url));
        const QNetworkProxy proxy = handlers_.proxy ? handlers_.proxy(url) : QNetworkProxy(QNetworkProxy::NoProxy);
        curl_easy_setopt(easy_, CURLOPT_PROXY, ProxyName(proxy).constData());
        SetText(easy_, CURLOPT_PROXYUSERNAME, proxy.user().toUtf8());
        SetText(easy_, CURLOPT_PROXYPASSWORD, proxy.password().toUtf8());
        if (!deadline_.isForever())
            curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, deadline_.remainingTime())));
    }
    stall_.stop();
    network_.curl().add(easy_, [this](int code) { finished(code); });
}

void CurlTransfer::began()
{
    activity_.start();
    if (network_.transferTimeoutMs() > 0)
        stall_.start(network_.transferTimeoutMs());
}

bool CurlTransfer::header(QByteArrayView line)
{
    moved(line.size());
    if (stop_ != TransferStop::None)
        return false;
    line = line.trimmed();
    if (line.startsWith("HTTP/")) {  // a new answer: an informational one, or the final one
        status_ = line.toByteArray().split(' ').value(1).toInt();
        headed_ = false;
        location_.clear();
        cookies_.clear();
        contentType_.clear();
        referrerPolicy_.clear();
        return true;
    }
    if (headed_)
        return true;  // a trailer after a chunked body
    if (line.isEmpty()) {
        if (status_ >= 200)
            answered();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return true;
    const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    if (name == "location")
        location_ = value;
    else if (name == "content-type")
        contentType_ = value;
    else if (name == "referrer-policy")
        referrerPolicy_ += (referrerPolicy_.isEmpty() ? "" : ", ") + value;
    else if (name == "set-cookie")
        cookies_ += value + '\n';
    return true;
}

// The headers of an answer are in: its cookies go to the jar, and whether its bytes are handed
// over is known.
void CurlTransfer::answered()
{
    headed_ = true;
    if (!cookies_.isEmpty())
        network_.cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies(cookies_), url_);
    long version = 0;
    curl_easy_getinfo(easy_, CURLINFO_HTTP_VERSION, &version);
    if (version >= CURL_HTTP_VERSION_2_0)
        spokeHttp2();
    const bool redirect = (status_ >= 301 && status_ <= 303) || status_ == 307 || status_ == 308;
    if (!redirect)
        location_.clear();
    passing_ = location_.isEmpty() && !(options_.errorStatusFails && status_ >= 400);
}

void CurlTransfer::told(QByteArrayView text)
{
    // "ALPN: server accepted h2" (curl 7.86 on), "ALPN, server accepted to use h2" (before).
    if (text.contains("ALPN") && text.contains("accepted") && text.contains("h2"))
        spokeHttp2();
}

void CurlTransfer::spokeHttp2()
{
    if (!std::exchange(http2Told_, true) && handlers_.http2)
        handlers_.http2();
}

bool CurlTransfer::data(QByteArrayView bytes)
{
    moved(bytes.size());
    if (stop_ != TransferStop::None || !headed_)
        return false;
    received_ += bytes.size();
    if (received_ > bodyLimit_)
        stop_ = TransferStop::TooLarge;  // curl stops reading, and decoding, at once
    else if (passing_ && handlers_.data && !handlers_.data(bytes))
        stop_ = TransferStop::Cancelled;
    return stop_ == TransferStop::None;
}

void CurlTransfer::finished(int code)
{
    running_ = false;
    stall_.stop();
    rate_.stop();
    const QString detail = QString::fromUtf8(error_[0] ? error_ : curl_easy_strerror(CURLcode(code)));
    if (code != CURLE_OK || stop_ != TransferStop::None || location_.isEmpty()) {
        end(ResultOfTransfer(code, stop_, status_, options_.errorStatusFails, detail));
        return;
    }
    // A redirect: never to a local file or another scheme.
    QUrl next(QString::fromUtf8(location_));
    if (!next.isValid())
        next = QUrl(QString::fromLatin1(location_));
    next = url_.resolved(next);
    using Kind = TransferResult::Kind;
    if (network_.cancelled() || (options_.cancel && options_.cancel->cancelled()))
        end({Kind::Cancelled, status_, QStringLiteral("cancelled")});
    else if (!IsWebUrl(next))
        end({Kind::Refused, status_, QStringLiteral("a redirect to %1, which is no web address").arg(next.toDisplayString())});
    else if (++redirects_ > kMaxRedirects)
        end({Kind::Refused, status_, QStringLiteral("more than %1 redirects").arg(kMaxRedirects)});
    else
        request(next);
}

void CurlTransfer::end(const TransferResult& result)
{
    // The handle's buffers go now: a batch of thousands keeps its ended transfers.
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
    if (handlers_.done)
        handlers_.done(result);
}

void CurlTransfer::checkStall()
{
    const qint64 left = network_.transferTimeoutMs() - activity_.elapsed();
    if (running_ && left > 0)
        stall_.start(int(left));
    else if (running_)
        network_.curl().stop(easy_, CURLE_OPERATION_TIMEDOUT);
}

void CurlTransfer::moved(qint64 bytes)
{
    activity_.restart();
    windowBytes_ += bytes;
    // The first byte of an answer begins the windows over which its rate is judged.
    const int window = network_.transferTimeoutMs();
    if (!rate_.isActive() && window > 0 && network_.minimumRate() > 0) {
        windowBytes_ = bytes;
        rate_.start(window);
    }
}

void CurlTransfer::checkRate()
{
    const qint64 bytes = std::exchange(windowBytes_, 0);
    // A window without a byte is the stall check's to judge (超时).
    if (running_ && bytes > 0 && TooSlow(bytes, rate_.interval(), network_.minimumRate()))
        stop(TransferStop::TooSlow);
}

bool TooSlow(qint64 bytes, qint64 windowMs, qint64 minimumRate)
{
    return minimumRate > 0 && windowMs > 0 && bytes * 1000 < minimumRate * windowMs;
}
