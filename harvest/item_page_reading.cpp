/*
 * Turns an item page's markup into a title, a marketplace and rows of pictures, and answers side
 * questions about pages: whether two addresses mean one item, and whether markup asks for a login.
 * ReadItemPage settles the marketplace first, because the markers it cuts by depend on it, and
 * turns to the whole-item listing when they yield no main picture. No result is kept between
 * calls.
 */
#include "item_page_reading.h"

#include "item_listing.h"
#include "marketplace.h"
#include "scrape.h"
#include "web_address.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

bool ShowsSameItemPage(const QString& shown, const QString& typed)
{
    const QUrl a(shown.trimmed());
    const QUrl b(typed.trimmed());
    if (!IsWebUrl(a) || !IsWebUrl(b))
        return false;
    // A bare host and the same host with a closing "/" count as one path.
    const auto path = [](const QUrl& url) { return url.path().isEmpty() ? QStringLiteral("/") : url.path(); };
    // Scheme, port, fragment and other query fields are ignored: "item.htm?id=5&spm=a" matches
    // "item.htm?id=5#top" on the same host, but not "item.htm?id=6". Two addresses without an id
    // match on host and path alone.
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && path(a) == path(b)
        && QUrlQuery(a).queryItemValue(QStringLiteral("id")) == QUrlQuery(b).queryItemValue(QStringLiteral("id"));
}

namespace {

// The rows of the whole-item reader's main and colour pictures, in the form the item command
// lists them (ItemPictureRow), each once.
ItemPictures ListingRows(const ItemListing& listing)
{
    ItemPictures rows;
    const auto add = [](QStringList& list, const QString& address) {
        const QString row = ItemPictureRow(address);
        // Each list is checked on its own, so a picture may stand in both.
        if (!row.isEmpty() && !list.contains(row))
            list.append(row);
    };
    for (const QString& picture : listing.mainPictures)
        add(rows.mainPictures, picture);
    for (const ItemColour& colour : listing.colours)
        add(rows.colourPictures, colour.picture);
    return rows;
}

} // namespace

ItemPage ReadItemPage(const QString& html, const QString& address, ItemReading reading)
{
    ItemPage page;
    page.title = GetBetween(html, QStringLiteral("<title>"), QStringLiteral("</title>"));
    // Here the title alone decides the marketplace, and colour pictures stay empty.
    if (reading == ItemReading::FixedMarkers) {
        page.market = MarketplaceOfTitle(page.title);
        if (page.market)
            page.pictures.mainPictures = ReadFixedMarkerRows(html, *page.market);
        return page;
    }
    page.market = MarketplaceOfPage(page.title, address);
    if (!page.market)
        return page;
    page.pictures = ReadItemPictures(html, *page.market);
    // The listing replaces both lists, colour rows included.
    if (page.pictures.mainPictures.isEmpty())
        page.pictures = ListingRows(ReadItemListing(html, address));
    return page;
}

QString MarkedBlocks(const QString& html, const Marketplace* market)
{
    if (!market)
        return {};
    return GetBetween(html, market->stripStart, market->stripEnd)
        + GetBetween(html, market->colourStart, market->colourEnd);
}

bool IsLoginOrVerificationPage(const QString& html)
{
    static const QRegularExpression passwordField(QStringLiteral(R"(<input\b[^>]*\btype\s*=\s*["']?password\b)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QStringList markers = {
        QStringLiteral("请登录"),           QStringLiteral("扫码登录"),         QStringLiteral("密码登录"),
        QStringLiteral("验证码"),           QStringLiteral("滑块"),             QStringLiteral("安全验证"),
        QStringLiteral("访问验证"),         QStringLiteral("login.taobao.com"), QStringLiteral("login.tmall.com"),
        QStringLiteral("/punish"),          QStringLiteral("captcha"),
    };
    // One marker anywhere is enough, scripts and links included; the password pattern runs only
    // when none is found.
    for (const QString& marker : markers) {
        if (html.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return html.contains(passwordField);
}
