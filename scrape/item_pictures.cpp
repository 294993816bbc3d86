#include "item_pictures.h"

#include "embedded_lists.h"
#include "html_tags.h"
#include "marketplace.h"
#include "original_address.h"

#include <QUrl>

namespace {

// An address piece of this length or shorter was never listed by the fixed-marker reading.
constexpr qsizetype kShortestPiece = 21;

bool IsHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'.';
}

bool IsValidHost(QStringView host)
{
    const qsizetype colon = host.indexOf(u':');
    const QStringView name = colon < 0 ? host : host.first(colon);
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!IsHostCharacter(c))
            return false;
    }
    if (colon >= 0) {
        const QStringView port = host.sliced(colon + 1);
        if (port.isEmpty() || port.size() > 5)
            return false;
        for (const QChar c : port) {
            if (c < u'0' || c > u'9')
                return false;
        }
    }
    return true;
}

bool IsValidPath(QStringView path)
{
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || c.isSpace() || u == u'"' || u == u'<'
            || u == u'>' || u == u'\\' || u == u'`' || u == u'{' || u == u'}' || u == u'|' || u == u'^')
            return false;
    }
    return true;
}

// The address of an element inside a block, as the page writes it; empty for none.
QString ElementAddress(const HtmlTag& tag)
{
    if (tag.isNamed(u"img")) {
        for (const QStringView name : {u"data-src", u"data-ks-lazyload", u"src"}) {
            const QString value = tag.attribute(name).trimmed();
            if (!value.isEmpty() && !value.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
                return value;
        }
    }
    // Most elements have no picture in their style: they are passed over before anything is copied.
    bool hasUrl = false;
    for (const auto& [name, value] : tag.attributes)
        hasUrl = hasUrl || (EqualsFolded(name, u"style") && value.contains(u"url", Qt::CaseInsensitive));
    if (!hasUrl)
        return {};
    const QString style = tag.attribute(u"style");
    const qsizetype background = style.indexOf(QStringLiteral("background"), 0, Qt::CaseInsensitive);
    if (background < 0)
        return {};
    const qsizetype url = style.indexOf(QStringLiteral("url("), background, Qt::CaseInsensitive);
    if (url < 0)
        return {};
    const qsizetype close = style.indexOf(u')', url + 4);
    QString inside = style.mid(url + 4, close < 0 ? -1 : close - url - 4).trimmed();
    if (inside.size() >= 2 && (inside.front() == u'"' || inside.front() == u'\'') && inside.back() == inside.front())
        inside = inside.mid(1, inside.size() - 2).trimmed();
    return inside;
}

// The rows of the elements from the reader's position to the end tag named end (or, when
// endsAtScript, a <script> start tag); nothing when neither comes.
QStringList BlockRows(HtmlTagReader& reader, QStringView end, bool endsAtScript)
{
    QStringList rows;
    HtmlTag tag;
    while (reader.next(tag)) {
        if (tag.closing) {
            if (tag.isNamed(end))
                return rows;
            continue;
        }
        if (endsAtScript && tag.isNamed(u"script"))
            return rows;
        const QString row = ItemPictureRow(ElementAddress(tag));
        if (!row.isEmpty())
            rows.append(row);
    }
    return {};
}

QStringList StripRows(const QString& page, const Marketplace& market)
{
    HtmlTagReader reader(page);
    HtmlTag tag;
    while (reader.next(tag)) {
        if (!tag.closing && EqualsFolded(QStringView(tag.attribute(u"id")).trimmed(), u"j_ulthumb"))
            return BlockRows(reader, u"ul", market.stripEndsAtScript);
    }
    return {};
}

QStringList ColourRows(const QString& page, const Marketplace& market)
{
    HtmlTagReader reader(page);
    HtmlTag tag;
    while (reader.next(tag)) {
        if (!tag.closing && tag.isNamed(u"dl") && HasClassToken(tag.attribute(u"class"), market.colourClass))
            return BlockRows(reader, u"dl", false);
    }
    return {};
}

QStringList Rows(const QStringList& addresses)
{
    QStringList rows;
    for (const QString& address : addresses) {
        const QString row = ItemPictureRow(address);
        if (!row.isEmpty())
            rows.append(row);
    }
    return rows;
}

bool IsHostOf(const QString& host, const QString& domain)
{
    return host == domain || host.endsWith(u'.' + domain);
}

} // namespace

QString ItemPictureRow(const QString& address)
{
    const QStringView text = QStringView(address).trimmed();
    qsizetype at = -1;
    if (text.startsWith(u"//"))
        at = 2;
    else if (text.startsWith(u"http://", Qt::CaseInsensitive))
        at = 7;
    else if (text.startsWith(u"https://", Qt::CaseInsensitive))
        at = 8;
    if (at < 0)
        return {};
    QStringView rest = text.sliced(at);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'?' || rest[i] == u'#') {
            rest = rest.first(i);
            break;
        }
    }
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return {};
    const QStringView host = rest.first(slash);
    const QStringView path = rest.sliced(slash);
    if (!IsValidHost(host) || path.size() < 2 || !IsValidPath(path))
        return {};
    const QString original = OriginalPictureAddress(QStringLiteral("//") + rest.toString());
    if (original.size() - 1 < kShortestPiece)
        return {};
    return QStringLiteral("http:") + original;
}

const Marketplace* MarketplaceOfPage(const QString& title, const QString& address)
{
    if (const Marketplace* market = MarketplaceOfTitle(title))
        return market;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return nullptr;
    QString host = url.host().toLower();
    if (host.endsWith(u'.'))
        host.chop(1);
    for (const Marketplace* market : {&Taobao(), &Tmall()}) {
        if (IsHostOf(host, market->host))
            return market;
    }
    return nullptr;
}

ItemPictures ReadItemPictures(const QString& page, const Marketplace& market)
{
    ItemPictures pictures;
    pictures.mainPictures = StripRows(page, market);
    pictures.colourPictures = ColourRows(page, market);
    if (pictures.mainPictures.isEmpty() || pictures.colourPictures.isEmpty()) {
        const PropertyPictures property = EmbeddedPropertyPictures(page);
        if (pictures.mainPictures.isEmpty()) {
            pictures.mainPictures = market.mainPicturesKey.isEmpty()
                ? Rows(property.defaultPictures)
                : Rows(EmbeddedStringArray(page, market.mainPicturesKey));
        }
        if (pictures.colourPictures.isEmpty())
            pictures.colourPictures = Rows(property.otherPictures);
    }
    return pictures;
}
