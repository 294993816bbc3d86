#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

// The program's cookie jar: Qt's, refusing what browsers refuse of an answer's cookies. An answer
// over plain http may neither set a cookie marked Secure (it would later go to the https site as
// if that site had set it) nor overwrite or delete one (ShadowsSecureCookie). Cookies put in
// directly (insertCookie, updateCookie, as the browsing pane's are mirrored) are the caller's to
// judge and pass unchecked.
class CookieJar final : public QNetworkCookieJar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CookieJar)

public:
    using QNetworkCookieJar::QNetworkCookieJar;

protected:
    bool validateCookie(const QNetworkCookie& cookie, const QUrl& url) const override;
};

// Whether the cookie, set by an answer over plain http, would overwrite or delete one of the
// stored Secure cookies: one of the same name whose domain domain-matches the cookie's or the
// other way round, and whose path the cookie's path path-matches (RFC 6265's matching, on
// normalised cookies as the jar keeps them: a domain cookie's domain with its leading dot).
bool ShadowsSecureCookie(const QNetworkCookie& cookie, const QList<QNetworkCookie>& stored);
