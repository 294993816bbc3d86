/*
 * Fetches a web page and turns the answer into decoded text with its status and error, either
 * waiting for it or through the event loop; both ways share the same options and conversion.
 */
#include "web_page.h"

#include "page_text.h"
#include "transfer.h"

#include <QTimer>

namespace {

FetchOptions PageOptions(CancelScope* cancel = nullptr)
{
    FetchOptions options{QString::fromUtf16(kPageUserAgent), /*errorStatusFails=*/false, {}};
    options.body = BodyKind::Page;
    options.cancel = cancel;
    return options;
}

WebPage PageOf(const FetchResult& result)
{
    // The part received is dropped undecoded; other failures keep theirs, so text alone does not
    // prove a whole page.
    if (result.tooLarge)
        return {{}, {}, result.status, result.error, /*tooLarge=*/true};
    WebPage page{DecodePageText(result.body, result.contentType), result.referrerPolicy, result.status, result.error};
    page.cancelled = result.result.kind == TransferResult::Kind::Cancelled;
    return page;
}

} // namespace

WebPage FetchWebPage(Network& network, const QString& address)
{
    return PageOf(FetchAll(network, {address}, PageOptions()).front());
}

QString GetWebPage(Network& network, const QString& address)
{
    return FetchWebPage(network, address).text;
}

struct WebPageFetch::Answer {
    FetchResult result;
};

WebPageFetch::WebPageFetch(Network& network, const QString& address, std::function<void(const WebPage&)> done,
                           CancelScope* cancel)
    : answer_(std::make_shared<Answer>())
{
    // The handlers write through this raw pointer, so stream_ is declared after answer_ and
    // destroyed first.
    Answer* answer = answer_.get();
    const StreamHandlers handlers = GatheringHandlers([answer](qsizetype) -> FetchResult& { return answer->result; });
    // The zero timer runs done outside the stream's callback, where destroying the stream is
    // possible.
    stream_ = std::make_unique<TransferStream>(network, QStringList{address}, PageOptions(cancel), handlers,
                                               [weak = std::weak_ptr<Answer>(answer_), done = std::move(done)] {
                                                   // done may destroy the fetch; the answer stays till it returns
                                                   QTimer::singleShot(0, [weak, done] {
                                                       // Once the fetch is destroyed, lock() gives null and
                                                       // a call already queued does nothing.
                                                       if (const auto answer = weak.lock())
                                                           done(PageOf(answer->result));
                                                   });
                                               });
}

// Defined here because unique_ptr needs the complete TransferStream to delete it.
WebPageFetch::~WebPageFetch() = default;
