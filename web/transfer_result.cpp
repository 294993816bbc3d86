#include "transfer_result.h"

#include <curl/curl.h>

namespace {

// The kind of curl's code for a request whose final answer had the status (0: none came).
TransferResult::Kind KindOf(CURLcode code, int status)
{
    using Kind = TransferResult::Kind;
    switch (code) {
    case CURLE_OK:
        return Kind::Done;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Kind::Dns;
    case CURLE_OPERATION_TIMEDOUT:
        return Kind::TimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
        return Kind::Refused;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:  // a receiver gave the transfer up
        return Kind::Cancelled;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return Kind::Tls;
    case CURLE_HTTP2:         // the server reset the session (GOAWAY) or broke its framing
    case CURLE_HTTP2_STREAM:  // the server reset the stream (RST_STREAM)
        return Kind::Interrupted;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return status > 0 ? Kind::Interrupted : Kind::Connection;
    default:  // a connection refused, or broken off before an answer
        return Kind::Connection;
    }
}

} // namespace

TransferResult ResultOfTransfer(int curlCode, TransferStop stop, int status, bool errorStatusFails,
                                const QString& detail)
{
    using Kind = TransferResult::Kind;
    if (stop == TransferStop::TooLarge)
        return {Kind::TooLarge, status, detail};
    if (stop == TransferStop::Cancelled)
        return {Kind::Cancelled, status, detail};
    if (stop == TransferStop::TooSlow)
        return {Kind::TooSlow, status, detail};
    const Kind kind = KindOf(CURLcode(curlCode), status);
    if (kind == Kind::Done && status >= 400 && errorStatusFails)
        return {Kind::HttpStatus, status, {}};
    return {kind, status, kind == Kind::Done ? QString() : detail};
}
