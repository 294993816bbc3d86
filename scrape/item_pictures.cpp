#include "item_pictures.h"

#include "element_picture.h"
#include "embedded_lists.h"
#include "html_tags.h"
#include "listing_address.h"
#include "marketplace.h"
#include "original_address.h"
#include "scrape.h"
#include "web_address.h"

#include <QUrl>

namespace {

// An address piece of this length or shorter was never listed by the fixed-marker reading.
constexpr qsizetype kShortestPiece = 21;

// ItemPictureRow for a view, which makes a string only for an address that is kept.
QString RowOf(QStringView address)
{
    const std::optional<WrittenAddress> written = SplitWrittenAddress(address);
    // The original is never longer than "//host/path": a shorter one is never a row.
    if (!written || written->path.size() < 2 || written->slashed.size() - 1 < kShortestPiece)
        return {};
    const QStringView slashed = written->slashed;
    const auto [cut, after] = CutForOriginal(slashed);
    const qsizetype originalSize = cut + slashed.size() - after;
    if (originalSize - 1 < kShortestPiece)
        return {};
    QString row;
    row.reserve(5 + originalSize);
    row.append(QStringView(u"http:")).append(slashed.first(cut)).append(slashed.sliced(after));
    return row;
}

void AppendRow(QStringList& rows, const HtmlTag& tag)
{
    QString storage;
    QString row = RowOf(ElementPictureAddress(tag, storage));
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
    if (title.contains(Alibaba1688().nameInTitle))
        return &Alibaba1688();
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!IsWebUrl(url))
        return nullptr;
    QString host = url.host().toLower();
    if (host.endsWith(u'.'))
        host.chop(1);
    for (const Marketplace* market : {&Taobao(), &Tmall(), &Alibaba1688()}) {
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
