/*
 * Looks up referrer policies by name in constant tables and works out what a request may tell of
 * its page under them. RefererFor prepares the full address and the origin, then lets the policy
 * choose one of them or nothing. StrictestReferer runs it for the default and for each policy set,
 * and keeps the shortest value. Nothing but the constant tables is shared, so the calls need no
 * order.
 */
#include "referrer_policy.h"

#include "ascii_text.h"
#include "referer.h"
#include "web_address.h"

#include <array>
#include <utility>

namespace {

// Browsers cut a longer Referer down to the origin.
constexpr qsizetype kMaxRefererBytes = 4096;

// StrictestReferer also walks this table to find the policies set in its flags: one missing here
// would be passed over there.
constexpr std::array<std::pair<QStringView, ReferrerPolicy>, 8> kTokens{{
    {u"no-referrer", ReferrerPolicy::NoReferrer},
    {u"no-referrer-when-downgrade", ReferrerPolicy::NoReferrerWhenDowngrade},
    {u"same-origin", ReferrerPolicy::SameOrigin},
    {u"origin", ReferrerPolicy::Origin},
    {u"strict-origin", ReferrerPolicy::StrictOrigin},
    {u"origin-when-cross-origin", ReferrerPolicy::OriginWhenCrossOrigin},
    {u"strict-origin-when-cross-origin", ReferrerPolicy::StrictOriginWhenCrossOrigin},
    {u"unsafe-url", ReferrerPolicy::UnsafeUrl},
}};

// The older names of a <meta name="referrer">.
constexpr std::array<std::pair<QStringView, ReferrerPolicy>, 4> kMetaNames{{
    {u"never", ReferrerPolicy::NoReferrer},
    {u"default", ReferrerPolicy::StrictOriginWhenCrossOrigin},
    {u"always", ReferrerPolicy::UnsafeUrl},
    {u"origin-when-crossorigin", ReferrerPolicy::OriginWhenCrossOrigin},
}};

template <std::size_t N>
std::optional<ReferrerPolicy> Find(const std::array<std::pair<QStringView, ReferrerPolicy>, N>& names,
                                   QStringView token)
{
    for (const auto& [name, policy] : names) {
        // Letters A to Z only: no other letter may stand for one of them.
        if (EqualsFolded(token, name))
            return policy;
    }
    return std::nullopt;
}

int DefaultPort(const QString& scheme)
{
    // Every scheme but https gets 80, so this holds for http and https addresses only; RefererFor
    // lets no other through.
    return scheme == u"https" ? 443 : 80;
}

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host()
        && a.port(DefaultPort(a.scheme())) == b.port(DefaultPort(b.scheme()));
}

// "scheme://host[:port]/", the port only when it is not the scheme's own.
QByteArray OriginOf(const QUrl& url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    if (url.port(DefaultPort(url.scheme())) != DefaultPort(url.scheme()))
        origin.setPort(url.port());
    origin.setPath(QStringLiteral("/"));
    return origin.toEncoded();
}

} // namespace

std::optional<ReferrerPolicy> ReferrerPolicyOfToken(QStringView token)
{
    return Find(kTokens, token.trimmed());
}

std::optional<ReferrerPolicy> ReferrerPolicyOfHeader(QByteArrayView value)
{
    std::optional<ReferrerPolicy> policy;
    for (const QByteArray& token : value.toByteArray().split(',')) {
        // An unknown token leaves the earlier find in place: "origin, no-referrer, other" gives
        // NoReferrer.
        if (const auto known = ReferrerPolicyOfToken(QString::fromLatin1(token)))
            policy = known;
    }
    return policy;
}

std::optional<ReferrerPolicy> ReferrerPolicyOfMeta(QStringView content)
{
    if (const auto policy = ReferrerPolicyOfToken(content))
        return policy;
    return Find(kMetaNames, content.trimmed());
}

QByteArray RefererFor(const QString& page, const QUrl& requestUrl, ReferrerPolicy policy)
{
    const QByteArray full = RefererHeaderValue(page);
    if (full.isEmpty() || !IsWebUrl(requestUrl))
        return {};
    const QUrl pageUrl = QUrl::fromEncoded(full, QUrl::StrictMode);
    const QByteArray origin = OriginOf(pageUrl);
    // An address of exactly 4096 bytes still goes whole. The cut applies to the same origin too.
    const QByteArray address = full.size() > kMaxRefererBytes ? origin : full;
    const bool sameOrigin = SameOrigin(pageUrl, requestUrl);
    const bool downgrade = pageUrl.scheme() == u"https" && requestUrl.scheme() != u"https";

    switch (policy) {
    case ReferrerPolicy::NoReferrer:
        return {};
    case ReferrerPolicy::NoReferrerWhenDowngrade:
        return downgrade ? QByteArray() : address;
    case ReferrerPolicy::SameOrigin:
        return sameOrigin ? address : QByteArray();
    case ReferrerPolicy::Origin:
        return origin;
    case ReferrerPolicy::StrictOrigin:
        return downgrade ? QByteArray() : origin;
    case ReferrerPolicy::OriginWhenCrossOrigin:
        return sameOrigin ? address : origin;
    case ReferrerPolicy::StrictOriginWhenCrossOrigin:
        return sameOrigin ? address : downgrade ? QByteArray() : origin;
    case ReferrerPolicy::UnsafeUrl:
        return address;
    }
    // Reached when the value is no single policy, such as several bits combined: nothing is told.
    return {};
}

QByteArray StrictestReferer(const QString& page, const QUrl& requestUrl, ReferrerPolicies policies)
{
    // Each policy gives nothing, the origin or the full address, and each of these is a beginning
    // of the next: the shortest tells least.
    QByteArray strictest = RefererFor(page, requestUrl, kDefaultReferrerPolicy);
    for (const auto& [name, policy] : kTokens) {
        if (strictest.isEmpty())
            break;
        if (policies.testFlag(policy)) {
            const QByteArray value = RefererFor(page, requestUrl, policy);
            if (value.size() < strictest.size())
                strictest = value;
        }
    }
    return strictest;
}
