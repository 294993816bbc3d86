/*
 * Reads an item page in one pass over its tags, gathering rival sources for the title, pictures,
 * colours, videos and description, and afterwards picks among them. ListingReader::read hands each
 * tag to four followers, which keep their own open elements and states and store addresses as
 * written; script text goes to ReadItemData, which fills the shared data_. Nothing is chosen
 * during the pass, because a better source may still come later in the page. listing() must
 * therefore run after read(): it tries the sources in order of preference, resolves their
 * addresses and drops duplicates.
 */
#include "item_listing.h"

#include "element_picture.h"
#include "html_tags.h"
#include "item_data.h"
#include "item_pictures.h"
#include "item_title.h"
#include "listing_address.h"
#include "marketplace.h"

#include <QHash>
#include <QSet>

#include <string_view>

namespace {

// A name is read from this much of an option's or a title's markup at most.
constexpr qsizetype kMaxNameMarkup = 4096;
// No item shows more: options and pictures beyond these are hostile markup and left out.
constexpr qsizetype kMaxOptions = 1000;
constexpr qsizetype kMaxPictures = 2000;

template <typename T>
void AppendBounded(QList<T>& list, T value, qsizetype bound)
{
    // A full list keeps its first values and silently drops the new one, so reading goes on
    // without growing memory.
    if (list.size() < bound)
        list.append(std::move(value));
}

void AppendPicture(QStringList& list, QStringView raw)
{
    // Duplicates still count towards the bound here, since addresses are compared only later, once
    // pictures() has resolved them. The videos of the gallery are collected through this function
    // too.
    if (!raw.isEmpty() && list.size() < kMaxPictures)
        list.append(raw.toString());
}

bool SameName(QStringView a, QStringView b)
{
    // Letters are folded so that "</DIV>" closes "<div>"; the size check first keeps the loop
    // below within both views.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode()))
            return false;
    }
    return true;
}

bool IsVoidElement(const HtmlTag& tag)
{
    // These elements have no end tag. A span opened on one would wait for an end that does not
    // come and take in the rest of the page.
    static constexpr std::u16string_view kVoid[] = {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img",
                                                    u"input", u"link", u"meta", u"param", u"source", u"track", u"wbr"};
    for (const std::u16string_view name : kVoid) {
        if (tag.isNamed(name))
            return true;
    }
    return false;
}

// Where a tag's "<" stands in the text whose view the tag's name is.
qsizetype TagStart(QStringView text, const HtmlTag& tag)
{
    // The name must be a view into this very text, as the result is a difference of pointers. In
    // "<b></b>" the second name is at index 5, and 5 - 1 - 1 = 3 is where "</b>" begins.
    return (tag.name.data() - text.data()) - 1 - (tag.closing ? 1 : 0);
}

// The position after the ">" that ends the tag beginning at the position, quoted values passed
// over; the text's size when it never ends.
qsizetype TagEnd(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    QChar last;
    for (qsizetype i = at + 1; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'>')
            return i + 1;
        // A quote opens a value only when the last non-blank character was "=", so a stray
        // apostrophe in a tag does not swallow markup. In <a title="x>y"> the jump to the closing
        // quote passes over the inner ">". A value that never closes makes the tag run to the end
        // of the text.
        if ((c == u'"' || c == u'\'') && last == u'=') {
            const qsizetype close = text.indexOf(c, i + 1);
            if (close < 0)
                return n;
            i = close;
            last = c;
            continue;
        }
        if (!c.isSpace())
            last = c;
    }
    return n;
}

QString DecodedText(QStringView raw)
{
    QString text = raw.toString();
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "), Qt::CaseInsensitive);
    QString storage;
    // The decoded view is turned into a string of its own before the two local strings it may
    // point into are gone.
    return DecodedValue(text, storage).toString().simplified();
}

// The text that a piece of markup shows: tags and comments left out, character references read,
// blanks collapsed.
QString VisibleText(QStringView markup)
{
    // The cut may fall inside a tag or comment; what is left of it then runs to the end of the
    // view and adds no text.
    markup = markup.first(std::min(markup.size(), kMaxNameMarkup));
    QString text;
    const qsizetype n = markup.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = markup[i];
        if (c == u'<' && i + 1 < n) {
            const QChar next = markup[i + 1];
            if (markup.sliced(i).startsWith(u"<!--")) {
                const qsizetype close = markup.indexOf(u"-->", i + 4);
                i = close < 0 ? n : close + 3;
                continue;
            }
            // A "<" followed by anything else is ordinary text, so "5 < 6" keeps its sign.
            if (next.isLetter() || next == u'/' || next == u'!' || next == u'?') {
                i = TagEnd(markup, i);
                // A blank stands in for the tag, so "Red<br>Blue" reads "Red Blue" and not
                // "RedBlue"; DecodedText collapses surplus blanks afterwards.
                text += u' ';
                continue;
            }
        }
        text += c;
        ++i;
    }
    return DecodedText(text);
}

// Calls f with each blank-separated class name of the tag.
template <typename F>
void ForEachClass(const HtmlTag& tag, QString& storage, F f)
{
    const QStringView* raw = tag.rawAttribute(u"class");
    if (!raw)
        return;
    // The names given to f may be views into storage, so f must not keep them after storage
    // changes or ends.
    const QStringView list = DecodedValue(*raw, storage);
    qsizetype i = 0;
    const qsizetype n = list.size();
    while (i < n) {
        while (i < n && list[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < n && !list[i].isSpace())
            ++i;
        if (i > start)
            f(list.sliced(start, i - start));
    }
}

// What the class names of a tag say about it.
struct ClassFacts {
    bool gallery = false;       // any PicGallery--… class
    bool thumbnail = false;     // PicGallery--thumbnail
    bool thumbnailPic = false;  // PicGallery--thumbnailPic
    bool mainPic = false;       // PicGallery--mainPic
    bool skuOption = false;     // SkuContent--valueItem
    bool skuImage = false;      // SkuContent--valueItemImg
    bool skuIcon = false;       // skuIcon
    bool title = false;         // ItemHeader--mainTitle
    bool offerGallery = false;  // od-gallery-img: a picture of a 1688 offer's gallery
    bool description = false;   // descV8-container…
    bool excluded = false;      // a recommendation or shop module
    bool colourBlock = false;   // J_Prop_Color or tm-img-prop
    bool stripGallery = false;  // the 2017–2020 gallery: tb-gallery or tm-gallery
};

ClassFacts FactsOf(const HtmlTag& tag)
{
    ClassFacts facts;
    QString storage;
    ForEachClass(tag, storage, [&](QStringView name) {
        // The build-specific tail of a class is cut off before comparing:
        // "PicGallery--mainPic--x1" counts as "PicGallery--mainPic". Comparing the whole prefix
        // keeps thumbnail apart from thumbnailPic, and valueItem apart from valueItemImg. Each
        // fact is or-ed with its former value, so a later class of the same tag cannot clear it.
        const QStringView prefix = ClassModulePrefix(name);
        facts.gallery = facts.gallery || name.startsWith(u"PicGallery--");
        facts.thumbnail = facts.thumbnail || prefix == u"PicGallery--thumbnail";
        facts.thumbnailPic = facts.thumbnailPic || prefix == u"PicGallery--thumbnailPic";
        facts.mainPic = facts.mainPic || prefix == u"PicGallery--mainPic";
        facts.skuOption = facts.skuOption || prefix == u"SkuContent--valueItem";
        facts.skuImage = facts.skuImage || prefix == u"SkuContent--valueItemImg";
        facts.skuIcon = facts.skuIcon || name == u"skuIcon";
        facts.title = facts.title || prefix == u"ItemHeader--mainTitle";
        facts.offerGallery = facts.offerGallery || name == u"od-gallery-img";
        facts.description = facts.description || name.startsWith(u"descV8-container");
        // "recommend" counts anywhere in a name, "shop" just at its start: "ShopHeader" excludes
        // the element, "myshop" does not.
        facts.excluded = facts.excluded || name.contains(u"recommend", Qt::CaseInsensitive)
            || name.startsWith(u"shop", Qt::CaseInsensitive);
        facts.colourBlock = facts.colourBlock || EqualsFolded(name, u"j_prop_color") || EqualsFolded(name, u"tm-img-prop");
        facts.stripGallery = facts.stripGallery || EqualsFolded(name, u"tb-gallery") || EqualsFolded(name, u"tm-gallery");
    });
    return facts;
}

QString IdOf(const HtmlTag& tag)
{
    const QStringView* raw = tag.rawAttribute(u"id");
    if (!raw)
        return {};
    QString storage;
    return DecodedValue(*raw, storage).trimmed().toString();
}

// An element from its start tag to the end tag that closes it, elements of its name inside it
// counted.
class Span {
public:
    bool isOpen() const { return depth_ > 0; }
    qsizetype start() const { return start_; }

    // Begins at a start tag; a void element ends at once (the span is never open).
    void begin(QStringView text, const HtmlTag& tag)
    {
        // The name stays a view into the page text, so a span must not outlive that text.
        name_ = tag.name;
        start_ = TagStart(text, tag);
        depth_ = IsVoidElement(tag) ? 0 : 1;
    }
    // Follows a tag after the start tag; true when it ends the span.
    bool ends(const HtmlTag& tag)
    {
        if (depth_ == 0 || !SameName(tag.name, name_))
            return false;
        if (!tag.closing) {
            ++depth_;
            return false;
        }
        // Only tags of the span's own name move the depth. For <div><div></div></div> it goes 1,
        // 2, 1, 0, and the last end tag alone gives true; other elements left unclosed inside do
        // not disturb the count.
        return --depth_ == 0;
    }
    // Ends the span without its end tag, for an element cut short by the end of what surrounds it.
    void close() { depth_ = 0; }

private:
    QStringView name_;
    qsizetype start_ = 0;
    int depth_ = 0;
};

// An option of a colour block or of the rendered options.
struct Option {
    QString value;        // its data-value ("1627207:28341")
    QString title;        // its title
    QString spanTitle;    // the title of its first <span>
    QString picture;      // its picture as written
    qsizetype start = 0;  // its markup
    qsizetype end = 0;
    // -1 means that no <span> was met, which NameOf tests before it slices the text.
    qsizetype spanStart = -1;  // its first <span>'s markup
    qsizetype spanEnd = -1;
    bool pictureTaken = false;
};

QString NameOf(QStringView text, const Option& option)
{
    // The sources go from the most exact to the loosest: the option's title, its first span's
    // title, that span's text, then the text of the whole option. The first that is not empty
    // wins.
    QString name = option.title.simplified();
    if (name.isEmpty())
        name = option.spanTitle.simplified();
    if (name.isEmpty() && option.spanStart >= 0)
        name = VisibleText(text.sliced(option.spanStart, std::max<qsizetype>(0, option.spanEnd - option.spanStart)));
    // An option made from a lone picture has start equal to end, so this slice is empty and its
    // name can come from the title alone.
    if (name.isEmpty())
        name = VisibleText(text.sliced(option.start, std::max<qsizetype>(0, option.end - option.start)));
    return name;
}

// An option being read: its element and the first <span> inside it.
struct OpenOption {
    Span element;
    Span span;
    bool spanSeen = false;
    Option option;

    // The same object serves one option after another, so the span and the collected option are
    // reset here; otherwise a name or picture of the previous option would carry over.
    void begin(QStringView text, const HtmlTag& tag)
    {
        element.begin(text, tag);
        span = Span();
        spanSeen = false;
        option = Option();
        option.start = element.start();
        option.end = option.start;
        QString storage;
        if (const QStringView* raw = tag.rawAttribute(u"data-value"))
            option.value = DecodedValue(*raw, storage).trimmed().toString();
        option.title = tag.attribute(u"title");
    }
    // Follows a tag inside the option (not its start tag).
    void follow(QStringView text, const HtmlTag& tag)
    {
        if (span.isOpen()) {
            if (span.ends(tag))
                option.spanEnd = TagStart(text, tag);
        } else if (!spanSeen && !tag.closing && tag.isNamed(u"span")) {
            // Once set, this stays set until the next begin(), so later spans of the option are
            // ignored after the first one has closed.
            spanSeen = true;
            span.begin(text, tag);
            option.spanStart = span.start();
            // A provisional end for a span whose end tag is missing; finish() cuts it back to the
            // end of the option.
            option.spanEnd = text.size();
            option.spanTitle = tag.attribute(u"title");
        }
    }
    Option finish(qsizetype end)
    {
        // The option may end because its block ended and not through its own end tag, so the
        // element is closed here. Otherwise the next tag would still be taken as part of it.
        element.close();
        option.end = end;
        if (option.spanEnd < 0 || option.spanEnd > end)
            option.spanEnd = end;
        return option;
    }
};

void TakePicture(Option& option, QStringView raw)
{
    // The first non-empty address wins, so callers offer their preferred source first.
    if (!option.pictureTaken && !raw.isEmpty()) {
        option.picture = raw.toString();
        option.pictureTaken = true;
    }
}

class ListingReader {
public:
    ListingReader(QStringView text, const QString& pageAddress) : text_(text), pageAddress_(pageAddress) {}

    void read();
    ItemListing listing() const;

private:
    // A state moves from Looking to Inside to Closed and not back, so only the first strip and the
    // first colour block of a page are read.
    enum class State { Looking, Inside, Closed };

    void followTitleAndScripts(const HtmlTag& tag);
    void followStrip(const HtmlTag& tag);
    void followColourBlock(const HtmlTag& tag);
    void followRendered(const HtmlTag& tag);
    void keepBlockOption(Option option)
    {
        // An option without a picture counts only for the name of its value.
        if (option.pictureTaken || !option.value.isEmpty())
            AppendBounded(blockOptions_, std::move(option), kMaxOptions);
    }
    void keepSkuOption(Option option)
    {
        // Unlike the options of the colour block, these are not kept for their names, as
        // renderedColours() gives nothing without a picture.
        if (option.pictureTaken)
            AppendBounded(skuOptions_, std::move(option), kMaxOptions);
    }

    QString picture(QStringView raw) const { return FullSizePictureAddress(raw, pageAddress_); }
    QStringList pictures(const QStringList& raw) const;
    QList<ItemColour> blockColours() const;
    QList<ItemColour> renderedColours() const;
    QList<ItemColour> dataColours() const;
    QString nameOfValues(QStringView key, const QHash<QString, QString>& blockNames) const;

    QStringView text_;
    // Held by reference, like the text view above: both strings must outlive the reader.
    const QString& pageAddress_;
    ItemData data_;

    qsizetype titleStart_ = -1;
    bool titleRead_ = false;
    QString pageTitle_;
    qsizetype scriptStart_ = -1;

    State strip_ = State::Looking;
    bool stripEndsAtScript_ = false;
    QStringList stripPictures_;

    State colourBlock_ = State::Looking;
    OpenOption blockOption_;
    QList<Option> blockOptions_;

    Span excluded_;
    Span gallery_;
    Span thumbnail_;
    bool thumbnailTaken_ = false;
    Span mainPic_;
    QString mainPicture_;
    QStringList thumbnails_;
    Span stripGallery_;  // the 2017–2020 gallery, or its #item-flash
    Span video_;
    QStringList galleryVideos_;
    Span renderedTitle_;
    QString itemTitle_;
    bool itemTitleRead_ = false;
    OpenOption skuOption_;
    QList<Option> skuOptions_;
    Span description_;
    QStringList descriptionPictures_;
    QStringList offerGallery_;
};

void ListingReader::followTitleAndScripts(const HtmlTag& tag)
{
    if (tag.isNamed(u"title")) {
        // Only the first title counts, so a later <title>, such as one inside an inline SVG, does
        // not replace it. The start found here is where the text begins, just after the tag's ">".
        if (!tag.closing && titleStart_ < 0 && !titleRead_) {
            titleStart_ = TagEnd(text_, TagStart(text_, tag));
        } else if (tag.closing && titleStart_ >= 0 && !titleRead_) {
            const qsizetype end = TagStart(text_, tag);
            pageTitle_ = DecodedText(text_.sliced(titleStart_, std::max<qsizetype>(0, end - titleStart_)));
            titleRead_ = true;
        }
    } else if (tag.isNamed(u"script")) {
        if (!tag.closing) {
            scriptStart_ = TagEnd(text_, TagStart(text_, tag));
        } else if (scriptStart_ >= 0) {
            const qsizetype end = TagStart(text_, tag);
            ReadItemData(text_.sliced(scriptStart_, std::max<qsizetype>(0, end - scriptStart_)), data_);
            // Cleared so that a stray end tag does not read the same text twice, and so that
            // read() can tell a script left open at the end of the page.
            scriptStart_ = -1;
        }
    }
}

void ListingReader::followStrip(const HtmlTag& tag)
{
    if (strip_ == State::Inside) {
        // The first </ul> closes the strip, without counting nested lists. On marketplaces that
        // ask for it, the start of a script closes it as well.
        if (tag.closing ? tag.isNamed(u"ul") : stripEndsAtScript_ && tag.isNamed(u"script")) {
            strip_ = State::Closed;
        } else if (!tag.closing) {
            QString storage;
            AppendPicture(stripPictures_, ElementPictureAddress(tag, storage));
        }
    } else if (strip_ == State::Looking && !tag.closing && EqualsFolded(IdOf(tag), u"j_ulthumb")) {
        strip_ = State::Inside;
        // The title as read so far is used, so a <title> that follows the strip has no say here.
        // An unrecognised marketplace gives null, and the strip then ends at </ul> alone.
        const Marketplace* market = MarketplaceOfPage(pageTitle_, pageAddress_);
        stripEndsAtScript_ = market && market->stripEndsAtScript;
    }
}

void ListingReader::followColourBlock(const HtmlTag& tag)
{
    if (colourBlock_ == State::Looking) {
        if (!tag.closing && tag.isNamed(u"dl") && FactsOf(tag).colourBlock)
            colourBlock_ = State::Inside;
        return;
    }
    if (colourBlock_ != State::Inside)
        return;
    const qsizetype at = TagStart(text_, tag);
    if (tag.closing && tag.isNamed(u"dl")) {
        // HTML allows </li> to be left out, so the last option may still be open when the block
        // ends. It is kept with the block's end tag as its limit.
        if (blockOption_.element.isOpen())
            keepBlockOption(blockOption_.finish(at));
        colourBlock_ = State::Closed;
        return;
    }
    if (blockOption_.element.isOpen()) {
        // The end is tested before the tag is followed, so the end tag of the option is not
        // treated as content. Any other tag may bring the first span or the first picture.
        if (blockOption_.element.ends(tag)) {
            keepBlockOption(blockOption_.finish(at));
            return;
        }
        blockOption_.follow(text_, tag);
        QString storage;
        TakePicture(blockOption_.option, ElementPictureAddress(tag, storage));
        return;
    }
    if (tag.closing)
        return;
    if (tag.isNamed(u"li")) {
        blockOption_.begin(text_, tag);
        QString storage;
        TakePicture(blockOption_.option, ElementPictureAddress(tag, storage));
        return;
    }
    // A picture outside any <li> is an option of its own.
    QString storage;
    const QStringView raw = ElementPictureAddress(tag, storage);
    if (!raw.isEmpty()) {
        Option option;
        option.title = tag.attribute(u"title");
        option.picture = raw.toString();
        option.pictureTaken = true;
        option.start = option.end = at;
        keepBlockOption(std::move(option));
    }
}

void ListingReader::followRendered(const HtmlTag& tag)
{
    // Every open element follows every tag; only tags outside recommendation and shop modules give
    // anything.
    const qsizetype at = TagStart(text_, tag);
    bool excludedNow = false;
    if (excluded_.isOpen()) {
        excluded_.ends(tag);
        // Set even when this tag has just closed the module, because that end tag still belongs to
        // it.
        excludedNow = true;
    }
    if (gallery_.isOpen())
        gallery_.ends(tag);
    if (stripGallery_.isOpen())
        stripGallery_.ends(tag);
    if (video_.isOpen())
        video_.ends(tag);
    if (renderedTitle_.isOpen() && renderedTitle_.ends(tag)) {
        if (!itemTitleRead_) {
            // The slice begins at the element's own start tag, which VisibleText drops, and stops
            // before its end tag.
            itemTitle_ = VisibleText(text_.sliced(renderedTitle_.start(), at - renderedTitle_.start()));
            itemTitleRead_ = true;
        }
    }
    if (thumbnail_.isOpen())
        thumbnail_.ends(tag);
    if (mainPic_.isOpen())
        mainPic_.ends(tag);
    if (skuOption_.element.isOpen()) {
        if (skuOption_.element.ends(tag))
            keepSkuOption(skuOption_.finish(at));
        else
            skuOption_.follow(text_, tag);
    }
    if (description_.isOpen())
        description_.ends(tag);
    // End tags have done their work by closing spans above; from here on a tag can only open
    // elements or give values.
    if (tag.closing || excludedNow)
        return;

    const ClassFacts facts = FactsOf(tag);
    if (facts.excluded) {
        // A void element leaves the span closed, so just that one tag is passed over and the next
        // is read as usual.
        excluded_.begin(text_, tag);
        return;
    }
    QString storage;
    // The view may point into storage, so both stay alive to the end of the method and storage is
    // not reused for the other lookups.
    const QStringView raw = ElementPictureAddress(tag, storage);

    if (facts.title && !renderedTitle_.isOpen() && !itemTitleRead_) {
        renderedTitle_.begin(text_, tag);
        // A void element shows no text, so its title attribute is taken at once.
        if (!renderedTitle_.isOpen()) {
            itemTitle_ = tag.attribute(u"title").simplified();
            itemTitleRead_ = true;
        }
    }

    if (facts.gallery && !gallery_.isOpen())
        gallery_.begin(text_, tag);
    if (!stripGallery_.isOpen() && (facts.stripGallery || EqualsFolded(IdOf(tag), u"item-flash")))
        stripGallery_.begin(text_, tag);
    // The class fact is tested besides the span because a void gallery element has no open span.
    if (gallery_.isOpen() || facts.gallery || stripGallery_.isOpen()) {
        if (tag.isNamed(u"video")) {
            video_.begin(text_, tag);
            AppendPicture(galleryVideos_, tag.attribute(u"src").trimmed());
        } else if (video_.isOpen() && tag.isNamed(u"source")) {
            AppendPicture(galleryVideos_, tag.attribute(u"src").trimmed());
        }
    }
    // A thumbnail gives one picture, its own or the first inside it. A thumbnailPic within an open
    // thumbnail falls into this branch too, so it is not added a second time; outside one it
    // counts by itself.
    if (thumbnail_.isOpen()) {
        if (!thumbnailTaken_ && !raw.isEmpty()) {
            AppendPicture(thumbnails_, raw);
            thumbnailTaken_ = true;
        }
    } else if (facts.thumbnail) {
        thumbnail_.begin(text_, tag);
        thumbnailTaken_ = !raw.isEmpty();
        AppendPicture(thumbnails_, raw);
    } else if (facts.thumbnailPic) {
        AppendPicture(thumbnails_, raw);
    }
    if (facts.offerGallery)
        AppendPicture(offerGallery_, raw);
    if (mainPic_.isOpen()) {
        if (mainPicture_.isEmpty() && !raw.isEmpty())
            mainPicture_ = raw.toString();
    } else if (facts.mainPic && mainPicture_.isEmpty()) {
        mainPic_.begin(text_, tag);
        if (!raw.isEmpty())
            mainPicture_ = raw.toString();
    }

    if (skuOption_.element.isOpen()) {
        // Inside an option, a plain image counts only with one of the known classes, while a
        // background counts on any element. The image is offered first and so wins over a
        // background of the same tag.
        if (facts.skuImage || (facts.skuIcon && tag.isNamed(u"img")))
            TakePicture(skuOption_.option, raw);
        QString backgroundStorage;
        TakePicture(skuOption_.option, BackgroundPictureAddress(tag, backgroundStorage));
    } else if (facts.skuOption) {
        skuOption_.begin(text_, tag);
        QString backgroundStorage;
        TakePicture(skuOption_.option, BackgroundPictureAddress(tag, backgroundStorage));
        // A void option never opens, so no end tag would finish it; it is kept here with start and
        // end at the same place.
        if (!skuOption_.element.isOpen())
            keepSkuOption(skuOption_.finish(at));
    }

    if (description_.isOpen()) {
        // While a description is open, pictures at any depth are added, and a second description
        // element inside it does not start a new span.
        AppendPicture(descriptionPictures_, raw);
    } else if (facts.description || (tag.rawAttribute(u"id") && (IdOf(tag) == u"J_DivItemDesc" || IdOf(tag) == u"description"))) {
        description_.begin(text_, tag);
        AppendPicture(descriptionPictures_, raw);
    }
}

void ListingReader::read()
{
    HtmlTagReader reader(text_);
    HtmlTag tag;
    while (reader.next(tag)) {
        followTitleAndScripts(tag);
        followStrip(tag);
        followColourBlock(tag);
        followRendered(tag);
    }
    // A page cut off inside a script still gives the values that stand before the cut.
    if (scriptStart_ >= 0 && scriptStart_ < text_.size())
        ReadItemData(text_.sliced(scriptStart_), data_);
    // An option or title still open at the end runs to the end of the text. The colour block needs
    // no such step, since listing() takes its colours only if it was closed.
    if (skuOption_.element.isOpen())
        keepSkuOption(skuOption_.finish(text_.size()));
    if (!itemTitleRead_ && renderedTitle_.isOpen())
        itemTitle_ = VisibleText(text_.sliced(renderedTitle_.start()));
}

QStringList ListingReader::pictures(const QStringList& raw) const
{
    QStringList addresses;
    QSet<QString> seen;
    for (const QString& each : raw) {
        QString address = picture(each);
        // Addresses are compared after resolving, so two spellings that lead to the same full-size
        // address are kept once, at the place of the first.
        if (!address.isEmpty() && !seen.contains(address)) {
            seen.insert(address);
            addresses.append(std::move(address));
        }
    }
    return addresses;
}

QString ListingReader::nameOfValues(QStringView key, const QHash<QString, QString>& blockNames) const
{
    QStringList names;
    // The key ";1627207:28341;" yields the single value "1627207:28341", as empty parts are
    // skipped. A key with two known values gives both names with a blank between; unknown values
    // are left out, so the result can be empty.
    for (const QStringView value : key.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = value.trimmed().toString();
        QString name = data_.valueNames.value(trimmed);
        if (name.isEmpty())
            name = blockNames.value(trimmed);
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(u' ');
}

QList<ItemColour> ListingReader::blockColours() const
{
    // Maps each single value to the index of the first property entry that contains it, so that an
    // option without its own picture can find one.
    QHash<QString, qsizetype> entryOfValue;
    for (qsizetype i = 0; i < data_.propertyPictures.size(); ++i) {
        for (const QStringView value : QStringView(data_.propertyPictures[i].key).split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = value.trimmed().toString();
            if (!entryOfValue.contains(trimmed))
                entryOfValue.insert(trimmed, i);
        }
    }
    QList<ItemColour> colours;
    for (const Option& option : blockOptions_) {
        QString address = picture(option.picture);
        // For an option with data-value "1627207:28341" and no usable picture, the entry
        // ";1627207:28341;" supplies its first address that resolves.
        if (address.isEmpty() && !option.value.isEmpty()) {
            if (const auto found = entryOfValue.constFind(option.value); found != entryOfValue.cend()) {
                for (const QString& each : data_.propertyPictures[*found].pictures) {
                    address = picture(each);
                    if (!address.isEmpty())
                        break;
                }
            }
        }
        if (address.isEmpty())
            continue;
        QString name = NameOf(text_, option);
        if (name.isEmpty())
            name = data_.valueNames.value(option.value);
        colours.append({name, address});
    }
    return colours;
}

QList<ItemColour> ListingReader::renderedColours() const
{
    QList<ItemColour> colours;
    for (const Option& option : skuOptions_) {
        const QString address = picture(option.picture);
        if (!address.isEmpty())
            colours.append({NameOf(text_, option), address});
    }
    return colours;
}

QList<ItemColour> ListingReader::dataColours() const
{
    QList<ItemColour> colours;
    for (const QList<ItemData::Colour>* listed : {&data_.skuColours, &data_.offer.colours}) {
        for (const ItemData::Colour& colour : *listed) {
            const QString address = picture(colour.picture);
            if (!address.isEmpty())
                colours.append({colour.name.simplified(), address});
        }
        // The two lists are not mixed: the offer's colours are tried only if the skuBase values
        // gave none, and propertyPics only after both.
        if (!colours.isEmpty())
            return colours;
    }
    // The names of the colour block's options that gave no colour of their own.
    QHash<QString, QString> blockNames;
    for (const Option& option : blockOptions_) {
        if (!option.value.isEmpty() && !blockNames.contains(option.value))
            blockNames.insert(option.value, NameOf(text_, option));
    }
    for (const ItemData::PropertyEntry& entry : data_.propertyPictures) {
        for (const QString& each : entry.pictures) {
            const QString address = picture(each);
            if (!address.isEmpty()) {
                colours.append({nameOfValues(entry.key, blockNames), address});
                // One picture stands for the entry: the first that resolves, whatever number it
                // lists.
                break;
            }
        }
    }
    return colours;
}

QList<ItemColour> Distinct(const QList<ItemColour>& colours)
{
    QList<ItemColour> distinct;
    QSet<QString> seen;
    for (const ItemColour& colour : colours) {
        // The zero character keeps the parts apart, so "ab" with "c" and "a" with "bc" give
        // different keys. Colours that share a picture but not a name both stay.
        const QString key = colour.name + QChar(0) + colour.picture;
        if (!seen.contains(key)) {
            seen.insert(key);
            distinct.append(colour);
        }
    }
    return distinct;
}

ItemListing ListingReader::listing() const
{
    ItemListing listing;
    listing.title = !itemTitle_.isEmpty()          ? itemTitle_
        : !data_.offer.subject.isEmpty() ? data_.offer.subject
                                         : ItemTitleOfPageTitle(pageTitle_);

    // A strip that was never closed is not used, as it would have gone on collecting pictures from
    // the rest of the page.
    if (strip_ == State::Closed)
        listing.mainPictures = pictures(stripPictures_);
    if (listing.mainPictures.isEmpty()) {
        QStringList gallery = thumbnails_;
        // The main picture leads, and pictures() drops its repeat: main A with thumbnails B, A, C
        // gives A, B, C.
        if (!mainPicture_.isEmpty())
            gallery.prepend(mainPicture_);
        listing.mainPictures = pictures(gallery);
    }
    for (const QStringList* data : {&data_.images, &data_.auctionImages, &data_.defaultPictures, &data_.offer.images,
                                    &data_.offer.mainImages, &offerGallery_}) {
        // The first source with at least one address that resolves fills the list whole; later
        // ones are passed over, not added.
        if (listing.mainPictures.isEmpty())
            listing.mainPictures = pictures(*data);
    }

    if (colourBlock_ == State::Closed)
        listing.colours = blockColours();
    // Emptiness is tested on resolved colours, so a block whose pictures all fail still gives way
    // to the rendered options and then to the script data.
    if (listing.colours.isEmpty())
        listing.colours = renderedColours();
    if (listing.colours.isEmpty())
        listing.colours = dataColours();
    listing.colours = Distinct(listing.colours);

    listing.descriptionAddress = ResourceAddress(data_.httpsDescUrl, pageAddress_);
    if (listing.descriptionAddress.isEmpty())
        listing.descriptionAddress = ResourceAddress(data_.descUrl, pageAddress_);
    if (listing.descriptionAddress.isEmpty())
        listing.descriptionAddress = ResourceAddress(data_.offer.detailUrl, pageAddress_);
    listing.descriptionPictures = pictures(descriptionPictures_);

    for (const QStringList* videos :
         {&galleryVideos_, &data_.offer.videos, &data_.listedVideos, &data_.detailVideos, &data_.namedVideos}) {
        for (const QString& each : *videos) {
            const QString address = ResourceAddress(each, pageAddress_);
            // Once an address is set the remaining candidates are ignored, so the order of the
            // lists above is the order of preference: the gallery's own video first, loosely named
            // script values last.
            if (listing.videoAddress.isEmpty() && !address.isEmpty() && PathEndsWith(address, u".mp4"))
                listing.videoAddress = address;
        }
    }
    return listing;
}

} // namespace

QStringView ClassModulePrefix(QStringView className)
{
    const qsizetype first = className.indexOf(u"--");
    if (first < 0)
        return className;
    // The search starts after the first "--", so "A--b--c" gives "A--b", while "A--b" and
    // "skuIcon" come back whole. The result is a view into the name passed in.
    const qsizetype second = className.indexOf(u"--", first + 2);
    return second < 0 ? className : className.first(second);
}

ItemListing ReadItemListing(const QString& markup, const QString& pageAddress)
{
    // The reader just borrows both arguments, which is enough because it ends with this call.
    ListingReader reader(markup, pageAddress);
    reader.read();
    return reader.listing();
}
