#pragma once

#include <QByteArray>
#include <QString>

// The Referer header value for requests made on behalf of the page at this address: the address
// in its encoded form without its fragment, when it is a plain http or https address with a host
// and no user name or password; empty (send no Referer) for anything else, including addresses
// with control characters or blanks. The caller passes the address encoded, as
// QUrl::toString(QUrl::FullyEncoded) gives it.
QByteArray RefererHeaderValue(const QString& pageAddress);
