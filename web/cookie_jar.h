#pragma once

#include <QNetworkCookieJar>

// The program's cookie jar: Qt's, refusing what browsers refuse of an answer's cookies. A
// cookie marked Secure that an answer over plain http sets is refused: it would later go to the
// https site as if that site had set it. Cookies put in directly (insertCookie, updateCookie, as
// the browsing pane's are mirrored) are the caller's to judge and pass unchecked.
class CookieJar final : public QNetworkCookieJar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CookieJar)

public:
    using QNetworkCookieJar::QNetworkCookieJar;

protected:
    bool validateCookie(const QNetworkCookie& cookie, const QUrl& url) const override;
};
