#pragma once

#include "referrer_policy.h"
#include "transfer_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTimer>
#include <QUrl>

#include <functional>

class Network;
struct FetchOptions;

// Whether bytes moved over a window of windowMs fall short of the minimum rate (bytes a second);
// a minimum of 0 never does. See transfer_limits.h.
bool TooSlow(qint64 bytes, qint64 windowMs, qint64 minimumRate);

// One address's transfer: a GET on one curl handle, made again on it for every redirect, which
// are followed here only (to http and https, at most 20). Each request carries the Referer, the
// cookies and the proxy for the address it goes to; every answer's cookies go to the jar. It keeps
// the network's stall and overall limits and the body limit, and ends with a TransferResult.
class CurlTransfer final {
public:
    struct Handlers {
        // The final answer's bytes, decoded; never a redirect's, nor an error answer's where error
        // statuses fail. False gives the transfer up.
        std::function<bool(QByteArrayView)> data;
        // The server speaks HTTP/2: its TLS handshake agreed on it, or an answer came over it.
        // Optional; once a transfer at most.
        std::function<void()> http2;
        // Whether http2 is wanted as soon as the handshake tells, before the first answer: while
        // the host's protocol is not known yet.
        bool http2Early = false;
        // The proxy for a request to the address.
        std::function<QNetworkProxy(const QUrl&)> proxy;
        // Once, when the transfer is over; never inside start().
        std::function<void(const TransferResult&)> done;
    };

    CurlTransfer(Network& network, const FetchOptions& options, ReferrerPolicies policies, qint64 bodyLimit,
                 Handlers handlers);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    void start(const QUrl& url);
    // Ends the transfer, now or as soon as curl returns, with the result that says why.
    void stop(TransferStop why);

    // Of the final answer.
    const QByteArray& contentType() const { return contentType_; }
    const QByteArray& referrerPolicy() const { return referrerPolicy_; }

private:
    friend struct CurlTransferCallbacks;

    void request(const QUrl& url);
    // curl is about to send the request: the stall clock starts.
    void began();
    bool header(QByteArrayView line);
    // A line of curl's own account of the transfer.
    void told(QByteArrayView text);
    // The server speaks HTTP/2: handlers_.http2, once.
    void spokeHttp2();
    void answered();
    bool data(QByteArrayView bytes);
    void finished(int code);
    void end(const TransferResult& result);
    void checkStall();
    // Bytes of an answer moved: the stall clock starts again, and the rate window counts them.
    void moved(qint64 bytes);
    void checkRate();

    Network& network_;
    const FetchOptions& options_;
    const ReferrerPolicies policies_;
    const qint64 bodyLimit_;
    Handlers handlers_;
    void* easy_ = nullptr;
    char error_[256] = {};  // curl's words for the last failure
    QDeadlineTimer deadline_;
    QElapsedTimer activity_;  // since a byte last moved
    QTimer stall_;
    QTimer rate_;             // ends each window over which the rate is judged
    qint64 windowBytes_ = 0;  // bytes moved in the window running now
    QUrl url_;             // where the request running now goes
    int redirects_ = 0;
    bool running_ = false;
    bool http2Told_ = false;
    TransferStop stop_ = TransferStop::None;
    // The answer coming now.
    int status_ = 0;
    bool headed_ = false;   // its headers are all in
    bool passing_ = false;  // its bytes are handed over
    qint64 received_ = 0;   // its decoded bytes so far
    QByteArray location_, cookies_, contentType_, referrerPolicy_;
};
