#pragma once

#include "cancel_scope.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class Network;
class TransferStream;

// The user agent that page fetches send.
inline constexpr char16_t kPageUserAgent[] = u"Internet Explorer 6.0";

// A page as a fetch gave it.
struct WebPage {
    QString text;               // as DecodePageText reads it
    QByteArray referrerPolicy;  // the answer's Referrer-Policy header, as sent
    int status = 0;             // the answer's HTTP status; 0 when no answer came
    QString error;              // why no whole answer came, in curl's words; empty when one did
    bool tooLarge = false;      // the page was larger than the network's page limit
    bool cancelled = false;     // the fetch was cancelled before the page came whole
};

// Fetches the document at the address (http or https), with the network's cookies, and returns its text as DecodePageText reads it. A failure gives the empty
// string, and so does a page larger than the network's page limit; an error status gives its body
// like any page; a transfer cut off gives the bytes received before.
WebPage FetchWebPage(Network& network, const QString& address);

// The text of FetchWebPage.
QString GetWebPage(Network& network, const QString& address);

// FetchWebPage without the wait: the fetch goes on in the event loop that runs, and done gets the
// page once its transfer ended, always on the event loop, never inside the constructor. The fetch
// ends as cancelled with the given scope. Destroying it gives up the fetch, and done is not called.
class WebPageFetch final {
public:
    WebPageFetch(Network& network, const QString& address, std::function<void(const WebPage&)> done,
                 CancelScope* cancel = nullptr);
    ~WebPageFetch();
    WebPageFetch(const WebPageFetch&) = delete;
    WebPageFetch& operator=(const WebPageFetch&) = delete;

private:
    struct Answer;
    std::shared_ptr<Answer> answer_;
    std::unique_ptr<TransferStream> stream_;
};
