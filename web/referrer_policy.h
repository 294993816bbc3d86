#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFlags>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// How much of a page's address the requests made for it may tell as Referer, as browsers know
// them. Each is a bit of its own, so that the policies that bind one request (the program's own,
// the page's, the element's) go together in a ReferrerPolicies.
enum class ReferrerPolicy : unsigned {
    NoReferrer = 1u << 0,                   // nothing
    NoReferrerWhenDowngrade = 1u << 1,      // the full address, nothing from https to http
    SameOrigin = 1u << 2,                   // the full address to the same origin, else nothing
    Origin = 1u << 3,                       // the origin, everywhere
    StrictOrigin = 1u << 4,                 // the origin, nothing from https to http
    OriginWhenCrossOrigin = 1u << 5,        // the full address to the same origin, else the origin
    StrictOriginWhenCrossOrigin = 1u << 6,  // as the last, and nothing from https to http
    UnsafeUrl = 1u << 7,                    // the full address, everywhere
};
Q_DECLARE_FLAGS(ReferrerPolicies, ReferrerPolicy)
Q_DECLARE_OPERATORS_FOR_FLAGS(ReferrerPolicies)

// What every request of the program keeps to, whatever a page asks: browsers' own default.
inline constexpr ReferrerPolicy kDefaultReferrerPolicy = ReferrerPolicy::StrictOriginWhenCrossOrigin;

// The policy a token names ("no-referrer", "strict-origin", ...), letters A to Z in any case,
// blanks around it ignored; nothing for an unknown or empty token. This is how an element's
// referrerpolicy attribute is read.
std::optional<ReferrerPolicy> ReferrerPolicyOfToken(QStringView token);

// The policy of a Referrer-Policy header: a comma-separated list whose last known token counts;
// unknown tokens are passed over. Nothing when no token is known.
std::optional<ReferrerPolicy> ReferrerPolicyOfHeader(QByteArrayView value);

// The policy of a <meta name="referrer"> element's content: one token, or one of the older
// names browsers still read (never, default, always, origin-when-crossorigin).
std::optional<ReferrerPolicy> ReferrerPolicyOfMeta(QStringView content);

// The Referer that a request for the address requestUrl, made on behalf of the page, carries under
// the policy: the page's address without fragment (RefererHeaderValue, with all its checks), its
// origin with a trailing slash ("https://shop.example/"), or nothing (an empty value). From https
// to anything but https counts as a downgrade. A page address longer than 4096 bytes goes as its
// origin, as browsers send it. Nothing for a request that is not http or https.
QByteArray RefererFor(const QString& page, const QUrl& requestUrl, ReferrerPolicy policy);

// The Referer under every one of the policies and the program's default at once: the value that
// tells least of them. A stricter policy of a page or an element thus always wins, a looser one
// never loosens the default.
QByteArray StrictestReferer(const QString& page, const QUrl& requestUrl, ReferrerPolicies policies);
