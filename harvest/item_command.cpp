/*
 * Reads what the item command needs from a page's markup and compares item addresses. ReadItemPage
 * first settles the marketplace, and only a page of a known one has its pictures read. The
 * marketplace it found is also what MarkedBlocks takes its markers from, so a page of no known
 * marketplace yields no blocks.
 */
#include "item_command.h"

#include "marketplace.h"
#include "scrape.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

bool ShowsSameItemPage(const QString& shown, const QString& typed)
{
    const QUrl a(shown.trimmed());
    const QUrl b(typed.trimmed());
    const auto web = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
    };
    if (!web(a) || !web(b))
        return false;
    // An address without a path and one ending in "/" after the host ask for the same page, so
    // both compare as "/".
    const auto path = [](const QUrl& url) { return url.path().isEmpty() ? QStringLiteral("/") : url.path(); };
    // Other query values are ignored: "?id=12&x=1" and "?id=12" on the same host and path are the
    // same item.
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && path(a) == path(b)
        && QUrlQuery(a).queryItemValue(QStringLiteral("id")) == QUrlQuery(b).queryItemValue(QStringLiteral("id"));
}

ItemPage ReadItemPage(const QString& html, const QString& address, ItemReading reading)
{
    ItemPage page;
    page.title = GetBetween(html, QStringLiteral("<title>"), QStringLiteral("</title>"));
    // The fixed markers go by the title alone and fill only the main pictures; the other reading
    // weighs the address too and fills all that ReadItemPictures finds.
    if (reading == ItemReading::FixedMarkers) {
        page.market = MarketplaceOfTitle(page.title);
        if (page.market)
            page.pictures.mainPictures = ReadFixedMarkerRows(html, *page.market);
        return page;
    }
    page.market = MarketplaceOfPage(page.title, address);
    if (page.market)
        page.pictures = ReadItemPictures(html, *page.market);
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
    // Static, so the pattern is built once. [^>]* keeps the match inside one tag, and the quote is
    // optional, so type=password counts like type="password".
    static const QRegularExpression passwordField(QStringLiteral(R"(<input\b[^>]*\btype\s*=\s*["']?password\b)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QStringList markers = {
        QStringLiteral("请登录"),           QStringLiteral("扫码登录"),         QStringLiteral("密码登录"),
        QStringLiteral("验证码"),           QStringLiteral("滑块"),             QStringLiteral("安全验证"),
        QStringLiteral("访问验证"),         QStringLiteral("login.taobao.com"), QStringLiteral("login.tmall.com"),
        QStringLiteral("/punish"),          QStringLiteral("captcha"),
    };
    for (const QString& marker : markers) {
        if (html.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return html.contains(passwordField);
}
