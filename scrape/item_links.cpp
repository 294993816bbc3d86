/*
 * Turns links to marketplace items into one canonical spelling per item, and collects them from a
 * page's markup. ItemLinksOfPage first undoes the escapes in a copy of the text, then lets one
 * pattern find addresses on the item hosts wherever they stand, without parsing tags. The pattern
 * judges just the host and where an address ends; each match goes through CanonicalItemAddress,
 * which decides whether it names an item and gives an empty string if not. Duplicates are dropped
 * after that step, so links that differ in tracking parameters count once.
 */
#include "item_links.h"

#include "ascii_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The item number of a query's "id" item: digits only, else empty.
QString ItemNumber(const QString& query)
{
    for (const QString& item : query.split(u'&', Qt::SkipEmptyParts)) {
        // The "=" must stand at index 2, so "skuId=7" (index 5) is passed over, and so is a bare
        // "id". The first item named id decides: "id=abc&id=34" gives an empty string, since the
        // second one is not tried.
        const qsizetype equals = item.indexOf(u'=');
        if (equals != 2 || !EqualsFolded(QStringView(item).first(2), u"id"))
            continue;
        const QString value = item.mid(3);
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
        return digits.match(value).hasMatch() ? value : QString();
    }
    return {};
}

// The markup with the escapes under which pages carry addresses in script data and attributes
// undone: "\/", "\u002F", "&amp;", "&#x2F;" and the percent-encoded separators of an address
// carried inside another.
QString Unescaped(const QString& markup)
{
    static const QList<std::pair<QString, QString>> escapes = {
        {QStringLiteral("\\/"), QStringLiteral("/")},      {QStringLiteral("\\u002F"), QStringLiteral("/")},
        {QStringLiteral("\\u002f"), QStringLiteral("/")},  {QStringLiteral("\\u0026"), QStringLiteral("&")},
        {QStringLiteral("&amp;"), QStringLiteral("&")},    {QStringLiteral("&#x2F;"), QStringLiteral("/")},
        {QStringLiteral("&#47;"), QStringLiteral("/")},    {QStringLiteral("%3A"), QStringLiteral(":")},
        {QStringLiteral("%3a"), QStringLiteral(":")},      {QStringLiteral("%2F"), QStringLiteral("/")},
        {QStringLiteral("%2f"), QStringLiteral("/")},      {QStringLiteral("%3F"), QStringLiteral("?")},
        {QStringLiteral("%3f"), QStringLiteral("?")},      {QStringLiteral("%3D"), QStringLiteral("=")},
        {QStringLiteral("%3d"), QStringLiteral("=")},      {QStringLiteral("%26"), QStringLiteral("&")},
    };
    QString text = markup;
    for (const auto& [from, to] : escapes)
        text.replace(from, to);
    return text;
}

} // namespace

QString CanonicalItemAddress(const QString& link)
{
    QString text = link.trimmed();
    if (text.startsWith(u"//"))
        text.prepend(QStringLiteral("https:"));
    else if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("https://"));
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        return {};
    const QString host = url.host().toLower();
    const QString path = url.path();
    if (host == u"detail.1688.com") {
        static const QRegularExpression offer(QStringLiteral("^/offer/([0-9]{1,20})\\.html$"));
        const QRegularExpressionMatch match = offer.match(path);
        return match.hasMatch() ? QStringLiteral("https://detail.1688.com/offer/%1.html").arg(match.captured(1)) : QString();
    }
    const bool taobao = host == u"item.taobao.com";
    const bool tmall = host == u"detail.tmall.com" || host == u"detail.tmall.hk" || host == u"chaoshi.detail.tmall.com";
    if ((!taobao && !tmall) || path != u"/item.htm")
        return {};
    const QString number = ItemNumber(url.query(QUrl::FullyEncoded));
    if (number.isEmpty())
        return {};
    // The Tmall hosts share one form, so the same number on detail.tmall.hk and detail.tmall.com
    // gives equal strings and counts as one item in ItemLinksOfPage.
    return (taobao ? QStringLiteral("https://item.taobao.com/item.htm?id=") : QStringLiteral("https://detail.tmall.com/item.htm?id="))
        + number;
}

QStringList ItemLinksOfPage(const QString& markup)
{
    // An address of one of the item hosts, with or without its scheme, up to what ends it in
    // markup or script.
    static const QRegularExpression link(
        QStringLiteral("(?:https?:)?//(?:item\\.taobao\\.com|detail\\.tmall\\.com|detail\\.tmall\\.hk|"
                       "chaoshi\\.detail\\.tmall\\.com|detail\\.1688\\.com)/[^\\s\"'<>\\\\`(){}\\[\\]]*"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList items;
    QSet<QString> seen;
    const QString text = Unescaped(markup);
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString address = CanonicalItemAddress(it.next().captured(0));
        if (!address.isEmpty() && !seen.contains(address)) {
            seen.insert(address);
            items.append(address);
        }
    }
    return items;
}
