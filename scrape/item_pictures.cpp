#include "item_pictures.h"

#include "char_masks.h"
#include "embedded_lists.h"
#include "html_tags.h"
#include "marketplace.h"
#include "original_address.h"
#include "scrape.h"

#include <QUrl>

#include <string_view>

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

// ItemPictureRow for a view, which makes a string only for an address that is kept.
QString RowOf(QStringView address)
{
    const QStringView text = address.trimmed();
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
    // The original is never longer than "//" + rest: a shorter one is never a row.
    if (rest.size() + 1 < kShortestPiece)
        return {};
    const qsizetype slash = charmasks::IndexOf(rest, 0, u'/');
    if (slash < 0)
        return {};
    const QStringView host = rest.first(slash);
    const QStringView path = rest.sliced(slash);
    if (!IsValidHost(host) || path.size() < 2 || !IsValidPath(path))
        return {};
    // Every accepted form has "//" just before the host, so "//" + rest is a view of the text.
    const QStringView slashed = text.sliced(at - 2, rest.size() + 2);
    const auto [cut, after] = CutForOriginal(slashed);
    const qsizetype originalSize = cut + slashed.size() - after;
    if (originalSize - 1 < kShortestPiece)
        return {};
    QString row;
    row.reserve(5 + originalSize);
    row.append(QStringView(u"http:")).append(slashed.first(cut)).append(slashed.sliced(after));
    return row;
}

// The address of an element inside a block, as the page writes it; empty for none. The view
// points into the page or into storage.
QStringView ElementAddress(const HtmlTag& tag, QString& storage)
{
    if (tag.isNamed(u"img")) {
        static constexpr std::u16string_view kPictureAttributes[] = {u"data-src", u"data-ks-lazyload", u"src"};
        for (const std::u16string_view name : kPictureAttributes) {
            const QStringView* raw = tag.rawAttribute(name);
            if (!raw)
                continue;
            const QStringView value = DecodedValue(*raw, storage).trimmed();
            if (!value.isEmpty() && !value.startsWith(QStringView(u"data:"), Qt::CaseInsensitive))
                return value;
        }
    }
    // Most elements have no picture in their style: they are passed over before anything is copied
    // (a style written with character references is always decoded and read; one of fewer than
    // three units decodes to no picture either).
    bool hasUrl = false;
    for (const auto& [name, value] : tag.attributes) {
        hasUrl = hasUrl
            || (EqualsFolded(name, u"style") && value.size() >= 3
                && (value.contains(QStringView(u"url"), Qt::CaseInsensitive) || charmasks::IndexOf(value, 0, u'&') >= 0));
    }
    if (!hasUrl)
        return {};
    const QStringView style = DecodedValue(*tag.rawAttribute(u"style"), storage);
    const qsizetype background = style.indexOf(QStringView(u"background"), 0, Qt::CaseInsensitive);
    if (background < 0)
        return {};
    const qsizetype url = style.indexOf(QStringView(u"url("), background, Qt::CaseInsensitive);
    if (url < 0)
        return {};
    const qsizetype close = style.indexOf(u')', url + 4);
    QStringView inside = style.sliced(url + 4, close < 0 ? style.size() - url - 4 : close - url - 4).trimmed();
    if (inside.size() >= 2 && (inside.front() == u'"' || inside.front() == u'\'') && inside.back() == inside.front())
        inside = inside.sliced(1, inside.size() - 2).trimmed();
    return inside;
}

void AppendRow(QStringList& rows, const HtmlTag& tag)
{
    QString storage;
    QString row = RowOf(ElementAddress(tag, storage));
    if (!row.isEmpty())
        rows.append(std::move(row));
}

bool IsStripStart(const HtmlTag& tag)
{
    const QStringView* id = tag.rawAttribute(u"id");
    if (!id)
        return false;
    QString storage;
    return EqualsFolded(DecodedValue(*id, storage).trimmed(), u"j_ulthumb");
}

// One of the two blocks of an item page as the tags go by: from its start tag to its end.
struct Block {
    enum class State { Looking, Inside, Closed };
    State state = State::Looking;
    QStringList rows;

    // The rows of a block that was closed; nothing for one never found or never closed.
    QStringList closedRows() const { return state == State::Closed ? rows : QStringList(); }
};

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

QStringList ReadFixedMarkerRows(const QString& page, const Marketplace& market)
{
    const QString blocks = GetBetween(page, market.stripStart, market.stripEnd)
        + GetBetween(page, market.colourStart, market.colourEnd);
    QStringList rows;
    for (const QString& piece : ExtractPictureAddresses(blocks).addresses)
        rows.append(QStringLiteral("http:/") + piece);
    return rows;
}

QString ItemPictureRow(const QString& address)
{
    return RowOf(address);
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
    // Both blocks follow the same tags in one pass, each as a pass of its own from the start of the
    // page would see them; the pass ends when both are closed.
    using State = Block::State;
    Block strip;
    Block colour;
    HtmlTagReader reader(page);
    HtmlTag tag;
    while ((strip.state != State::Closed || colour.state != State::Closed) && reader.next(tag)) {
        if (strip.state == State::Inside) {
            if (tag.closing ? tag.isNamed(u"ul") : market.stripEndsAtScript && tag.isNamed(u"script"))
                strip.state = State::Closed;
            else if (!tag.closing)
                AppendRow(strip.rows, tag);
        } else if (strip.state == State::Looking && !tag.closing && IsStripStart(tag)) {
            strip.state = State::Inside;
        }
        if (colour.state == State::Inside) {
            if (tag.closing && tag.isNamed(u"dl"))
                colour.state = State::Closed;
            else if (!tag.closing)
                AppendRow(colour.rows, tag);
        } else if (colour.state == State::Looking && !tag.closing && tag.isNamed(u"dl")
                   && HasClassToken(tag.attribute(u"class"), market.colourClass)) {
            colour.state = State::Inside;
        }
    }

    ItemPictures pictures;
    pictures.mainPictures = strip.closedRows();
    pictures.colourPictures = colour.closedRows();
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
