/*
 * Picks the cookies a request may carry by comparing the page's site with the request's.
 * CookieHeaderFor takes the jar's cookies for the address, passes them through SameSiteCookies and
 * joins the rest into one header. SameSiteHosts makes the comparison, with a suffix list loaded at
 * first use and shared by all later calls.
 */
#include "same_site.h"

#include "web_address.h"

#include <QHostAddress>
#include <QNetworkCookieJar>

#include <libpsl.h>

namespace {

// The public suffix list: the system's newest copy, else the one built into libpsl.
const psl_ctx_t* SuffixList()
{
    // Loaded once and kept until the program ends; null when neither copy is available.
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

bool IsIpAddress(const QString& host)
{
    return !QHostAddress(host).isNull();
}

// The host in its ASCII form, lower case, without a trailing dot.
QByteArray AsciiHost(const QString& host)
{
    QByteArray ascii = QUrl::toAce(host).toLower();
    while (ascii.endsWith('.'))
        ascii.chop(1);
    return ascii;
}

} // namespace

bool SameSiteHosts(const QString& a, const QString& b)
{
    const QByteArray hostA = AsciiHost(a);
    const QByteArray hostB = AsciiHost(b);
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (IsIpAddress(a) || IsIpAddress(b))
        return QHostAddress(a) == QHostAddress(b);
    // Comes before the lookup so that "localhost", which has no registrable domain, still matches
    // itself.
    if (hostA == hostB)
        return true;
    if (!SuffixList())
        return false;
    // The results point into hostA and hostB, which must outlive the comparison.
    const char* siteA = psl_registrable_domain(SuffixList(), hostA.constData());
    const char* siteB = psl_registrable_domain(SuffixList(), hostB.constData());
    return siteA && siteB && qstrcmp(siteA, siteB) == 0;
}

QList<QNetworkCookie> SameSiteCookies(const QList<QNetworkCookie>& cookies, const QString& page, const QUrl& requestUrl)
{
    if (page.isEmpty())
        return cookies;
    const QUrl pageUrl(page, QUrl::TolerantMode);
    const bool webPage = IsWebUrl(pageUrl);
    if (webPage && SameSiteHosts(pageUrl.host(), requestUrl.host()))
        return cookies;
    QList<QNetworkCookie> crossSite;
    for (const QNetworkCookie& cookie : cookies) {
        if (cookie.sameSitePolicy() == QNetworkCookie::SameSite::None)
            crossSite.append(cookie);
    }
    return crossSite;
}

QByteArray CookieHeaderFor(const QNetworkCookieJar* jar, const QString& page, const QUrl& requestUrl)
{
    QByteArray header;
    if (!jar)
        return header;
    for (const QNetworkCookie& cookie : SameSiteCookies(jar->cookiesForUrl(requestUrl), page, requestUrl)) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    return header;
}
