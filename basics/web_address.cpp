/*
 * Tests for http or https URLs with a host; written addresses are parsed strictly, then take the
 * same test.
 */
#include "web_address.h"

bool IsWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool IsWebAddress(const QString& address)
{
    return IsWebUrl(QUrl(address, QUrl::StrictMode));
}
