#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

class QNetworkCookieJar;

// Whether two hosts are of one site: of the same registrable domain, as the public suffix list
// gives it ("img.shop.example.co.uk" and "shop.example.co.uk"). A host that is an IP address or
// has no registrable domain (a public suffix itself, "localhost") is of one site only with itself.
bool SameSiteHosts(const QString& a, const QString& b);

// The cookies that a request for requestUrl, made on behalf of the page, may carry, in their
// order: all of them when the page is of the request's site, or when there is no page (the user's
// own request); else only those marked SameSite=None. A cookie without the attribute counts as
// SameSite=Lax, as browsers treat it now. A page that is no http or https address with a host is
// of no site the request can share.
QList<QNetworkCookie> SameSiteCookies(const QList<QNetworkCookie>& cookies, const QString& page, const QUrl& requestUrl);

// The Cookie header for a request for the address on behalf of the page: the jar's cookies for
// it (as QNetworkCookieJar::cookiesForUrl picks them) that SameSiteCookies lets through. Empty: none.
QByteArray CookieHeaderFor(const QNetworkCookieJar* jar, const QString& page, const QUrl& requestUrl);
