#include "cookie_jar.h"

#include <QNetworkCookie>
#include <QUrl>

bool CookieJar::validateCookie(const QNetworkCookie& cookie, const QUrl& url) const
{
    if (cookie.isSecure() && url.scheme().compare(u"https", Qt::CaseInsensitive) != 0)
        return false;
    return QNetworkCookieJar::validateCookie(cookie, url);
}
