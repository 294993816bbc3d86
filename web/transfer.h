#pragma once

#include "cancel_scope.h"
#include "picture_source.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "transfer_limits.h"
#include "transfer_result.h"

#include <functional>
#include <memory>

class Network;

// What one fetch of an address gave.
struct FetchResult {
    bool ok = false;         // the whole body arrived, with a success status when that was asked for
    QByteArray body;         // the bytes received (all of them when ok)
    QByteArray contentType;  // the answer's Content-Type header, as sent
    QByteArray referrerPolicy;  // the answer's Referrer-Policy header, as sent
    bool tooLarge = false;   // failed because the body outgrew its limit; nothing of it is kept
    int status = 0;          // the final answer's HTTP status; 0 when no answer came
    QString error;           // why no whole answer came, in curl's words; empty when one did
    TransferResult result;   // how the transfer ended, and why
};

struct FetchOptions {
    QString userAgent;
    bool errorStatusFails = true;  // an HTTP error status makes the fetch a failure
    // The page the addresses came from and its referrer policies. Each request, at every
    // redirect, tells of the page what the strictest of the default policy and the page's and
    // element's own allow (see StrictestReferer), and carries the cookies that the page's site
    // may send to the request's host (see SameSiteCookies).
    PictureSource referer;
    // Which of the network's body limits the answers are held to.
    BodyKind body = BodyKind::Picture;
    // The command's cancel: its cancel ends these transfers, beside a cancel of the network's.
    QPointer<CancelScope> cancel{};
};

// Called after each address is done: how many are done, of how many.
using FetchProgress = std::function<void(int done, int total)>;

// Fetches every address at once through the program's network (http and https only, every
// redirect too; "data:" addresses are decoded here) and returns the results in the order of the
// addresses. An address that stands more than once is fetched once. Waits for the last one in a
// local event loop that leaves the user's input queued, so that windows keep painting; the
// program's commands use TransferStream and the streams built on it instead. Requests carry the
// network's cookies for their host, as far as the page's site allows.
QList<FetchResult> FetchAll(Network& network, const QStringList& addresses, const FetchOptions& options,
                            const FetchProgress& progress = {});

// How StreamAll hands over what arrives for the address at each index.
struct StreamHandlers {
    // The bytes of the answer as they arrive: those of the final answer only, never a redirect's,
    // and never an error answer's when error statuses fail. Returning false gives the transfer
    // up; it then fails.
    std::function<bool(qsizetype index, QByteArrayView bytes)> data;
    // The transfer of the address ended, successful or not; once for every index, in the order
    // the transfers end. It may cancel the network's transfers.
    std::function<void(qsizetype index, bool ok, const QByteArray& contentType)> done;
    // The Referrer-Policy header of the final answer, when it has one; just before done.
    std::function<void(qsizetype index, const QByteArray& value)> referrerPolicy;
    // How the transfer ended, and why when it failed (its body outgrew the network's limit for the
    // options' kind of body, an HTTP status, curl's words for a broken connection...); just before
    // done. Optional.
    std::function<void(qsizetype index, const TransferResult& result)> result;
};

// Fetches every address at once as FetchAll does, handing the bytes over as they arrive instead
// of keeping them. Every address is fetched, equal ones too. A transfer that runs longer than the
// network's overall limit, and every transfer running when the network's transfers are cancelled,
// fails; while the network stays cancelled, every address fails at once without a request. An
// answer whose body (a redirect's or an error's too) grows past the network's body limit ends its
// transfer at once, which fails as too large.
void StreamAll(Network& network, const QStringList& addresses, const FetchOptions& options,
               const StreamHandlers& handlers);

// Handlers that gather each transfer's answer into the FetchResult that at() gives for its
// index, as FetchAll keeps it; whole(index), when set, follows once that result is complete.
StreamHandlers GatheringHandlers(std::function<FetchResult&(qsizetype index)> at,
                                 std::function<void(qsizetype index)> whole = {});

namespace transfer_detail {
class Batch;
}

// StreamAll without the wait: the transfers start at once and go on in the event loop that runs,
// each handed over as StreamAll hands it, and finished is called once after the last done() (before
// the constructor returns when no transfer had to wait). The handlers may not destroy the stream;
// destroying it later gives up what still runs, without a handler being called.
class TransferStream final {
public:
    TransferStream(Network& network, const QStringList& addresses, const FetchOptions& options,
                   const StreamHandlers& handlers, std::function<void()> finished);
    ~TransferStream();
    TransferStream(const TransferStream&) = delete;
    TransferStream& operator=(const TransferStream&) = delete;

    // The last transfer ended.
    bool finished() const;

private:
    std::unique_ptr<transfer_detail::Batch> batch_;
};
