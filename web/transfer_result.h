#pragma once

#include <QString>

// How one transfer ended, and why when it failed.
struct TransferResult {
    enum class Kind {
        Done,        // the whole answer arrived (with a success status where one was asked for)
        HttpStatus,  // the server answered with an error status (see status)
        Dns,         // the host's name could not be resolved
        Connection,  // no connection could be made, or it broke off before any answer
        Interrupted, // the server broke the answer off: an HTTP/2 stream or session reset, or a
                     // connection lost after the answer had begun
        Tls,         // the TLS handshake or the server's certificate failed
        TooLarge,    // the body outgrew its limit
        TimedOut,    // no byte moved for a whole stall window, or the transfer ran past an overall limit set
        TooSlow,     // bytes moved, but slower than the minimum rate over a whole stall window
        Cancelled,   // the user cancelled, or the receiver gave the transfer up
        Refused,     // not an http or https address, a redirect to another scheme, or too many redirects
    };

    Kind kind = Kind::Cancelled;
    int status = 0;  // the final answer's HTTP status; 0 when no answer came
    QString detail{};  // the transport's own words for a failure (curl's text); may be empty

    bool ok() const { return kind == Kind::Done; }
};

// Why we ended a transfer ourselves, if we did.
enum class TransferStop { None, TooLarge, Cancelled, TooSlow };

// How a transfer ended, from curl's code for its last request (a CURLcode), what we ended it for,
// and the final answer's status; an error status is a failure only where errorStatusFails.
TransferResult ResultOfTransfer(int curlCode, TransferStop stop, int status, bool errorStatusFails,
                                const QString& detail = {});
