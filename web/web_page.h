#pragma once

#include <QByteArray>
#include <QString>

class Network;

// The user agent that page fetches send.
inline constexpr char16_t kPageUserAgent[] = u"Internet Explorer 6.0";

// A page as a fetch gave it.
struct WebPage {
    QString text;               // as DecodePageText reads it
    QByteArray referrerPolicy;  // the answer's Referrer-Policy header, as sent
    int status = 0;             // the answer's HTTP status; 0 when no answer came
    QString error;              // why no whole answer came, in curl's words; empty when one did
    bool tooLarge = false;      // the page was larger than the network's page limit
};

// Fetches the document at the address (http or https), with the network's cookies, and returns its text as DecodePageText reads it. A failure gives the empty
// string, and so does a page larger than the network's page limit; an error status gives its body
// like any page; a transfer cut off gives the bytes received before.
WebPage FetchWebPage(Network& network, const QString& address);

// The text of FetchWebPage.
QString GetWebPage(Network& network, const QString& address);
