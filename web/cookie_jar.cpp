/*
 * Puts one check ahead of Qt's own: unless the answer came over https, a cookie that is Secure, or
 * that shadows a stored Secure one, is refused. Shadowing compares names exactly, then domains in
 * lower case without their leading dot, then paths.
 */
#include "cookie_jar.h"

#include <QHostAddress>
#include <QUrl>

namespace {

QString BareDomain(const QString& domain)
{
    return (domain.startsWith(u'.') ? domain.sliced(1) : domain).toLower();
}

// The host domain-matches the domain: the same, or a name under it (never an IP address).
bool DomainMatches(const QString& host, const QString& domain)
{
    if (host == domain)
        return true;
    return !domain.isEmpty() && host.endsWith(u'.' + domain) && QHostAddress(host).isNull();
}

// The request's path path-matches the cookie's path.
bool PathMatches(const QString& requestPath, const QString& cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.startsWith(cookiePath))
        return false;
    // The request path is longer here, so at() stays in range: "/account" fails against "/acc",
    // "/acc/x" passes.
    return cookiePath.endsWith(u'/') || requestPath.at(cookiePath.size()) == u'/';
}

} // namespace

bool ShadowsSecureCookie(const QNetworkCookie& cookie, const QList<QNetworkCookie>& stored)
{
    const QString domain = BareDomain(cookie.domain());
    for (const QNetworkCookie& secure : stored) {
        if (!secure.isSecure() || secure.name() != cookie.name())
            continue;
        const QString secureDomain = BareDomain(secure.domain());
        // Domains match either way round, paths one way only: against a Secure cookie at "/login",
        // "/login/en" is refused and "/" is not.
        if ((DomainMatches(domain, secureDomain) || DomainMatches(secureDomain, domain))
            && PathMatches(cookie.path(), secure.path()))
            return true;
    }
    return false;
}

bool CookieJar::validateCookie(const QNetworkCookie& cookie, const QUrl& url) const
{
    if (url.scheme().compare(u"https", Qt::CaseInsensitive) != 0
        && (cookie.isSecure() || ShadowsSecureCookie(cookie, allCookies())))
        return false;
    return QNetworkCookieJar::validateCookie(cookie, url);
}
