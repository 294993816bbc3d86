/*
 * Works on item addresses as text, without any request: one function completes a pasted address,
 * the other adds the address box's item to a batch draft.
 */
#include "item_address.h"

#include "item_links.h"

#include <algorithm>
#include <array>

namespace {

// The hosts of the marketplaces' item pages.
constexpr std::array<const char16_t*, 7> kItemHosts{
    u"item.taobao.com", u"world.taobao.com", u"detail.tmall.com", u"chaoshi.detail.tmall.com",
    u"detail.tmall.hk", u"detail.1688.com", u"m.1688.com"};

// Matches the whole host in any letter case, so a port or an extra subdomain makes it unknown.
bool IsItemHost(QStringView host)
{
    return std::any_of(kItemHosts.begin(), kItemHosts.end(),
                       [host](const char16_t* known) { return host.compare(QStringView(known), Qt::CaseInsensitive) == 0; });
}

} // namespace

QString CompletedItemAddress(const QString& text)
{
    const QString address = text.trimmed();
    const bool relative = address.startsWith(u"//");
    const QStringView rest = QStringView(address).mid(relative ? 2 : 0);
    const auto hostEnd = std::find_if(rest.begin(), rest.end(), [](QChar c) { return c == u'/' || c == u'?' || c == u'#'; });
    if (hostEnd == rest.end() || *hostEnd == u'#' || !IsItemHost(QStringView(rest.begin(), hostEnd)))
        return address;
    return (relative ? QStringLiteral("https:") : QStringLiteral("https://")) + address;
}

QString BatchStartText(const QString& draft, const QString& addressBox)
{
    const QString item = CanonicalItemAddress(addressBox);
    if (item.isEmpty())
        return draft;
    // Lines are compared in canonical form, so the item may be written differently in the draft.
    for (const QString& line : draft.split(u'\n')) {
        if (CanonicalItemAddress(line) == item)
            return draft;
    }
    if (draft.trimmed().isEmpty())
        return item;
    return draft.endsWith(u'\n') ? draft + item : draft + u'\n' + item;
}
