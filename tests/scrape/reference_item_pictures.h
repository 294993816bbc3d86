#pragma once

// The item reader as it stood before its one-pass rewrite: the tag reader, the originals of
// renditions and the embedded lists, two passes over the page with a string for every value. The
// tests, the fuzz target and the text benchmark compare the program's reader with it.

#include "embedded_lists.h"
#include "item_pictures.h"
#include "marketplace.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <string_view>
#include <utility>

namespace reference {

bool EqualsFolded(QStringView text, QStringView lowerWord);
bool HasClassToken(QStringView classList, QStringView name);

// One tag of a page's markup as a forgiving reader sees it: views into the page's text, valid while
// the text lives.
struct HtmlTag {
    QStringView name;  // as written; compare with isNamed
    bool closing = false;
    QList<std::pair<QStringView, QStringView>> attributes;  // names and values as written

    // Whether the tag's name is the lower-case word, letters A to Z folded.
    bool isNamed(QStringView lowerName) const;
    // The value of the first attribute of that name (given in lower case), with character
    // references decoded; empty when absent.
    QString attribute(QStringView lowerName) const;
};

// Reads the tags of a page from left to right in one pass, whatever the attribute order, blanks,
// quote style or letter case. Comments, declarations and the content of script, style, title and
// textarea elements are passed over (their start tag is still read). Markup that breaks off ends
// the tag or comment at the end of the text.
class HtmlTagReader final {
public:
    explicit HtmlTagReader(QStringView text);

    // The next tag; false at the end of the text.
    bool next(HtmlTag& tag);

private:
    void skipRawText(QStringView name);

    QStringView text_;
    qsizetype at_ = 0;
};

inline char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

inline bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

inline bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The character that a numeric or a common named character reference stands for, and the
// length of the reference; 0 when the text at the position is no reference we read.
inline qsizetype ReadCharacterReference(QStringView text, qsizetype at, QString& out)
{
    static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
        {u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&lt;", u'<'}, {u"&gt;", u'>'},
    };
    const QStringView rest = text.sliced(at);
    for (const auto& [name, c] : kNamed) {
        if (rest.startsWith(QStringView(name))) {
            out += QChar(c);
            return qsizetype(name.size());
        }
    }
    if (rest.size() < 4 || rest[1] != u'#')
        return 0;
    const bool hex = rest[2] == u'x' || rest[2] == u'X';
    qsizetype i = hex ? 3 : 2;
    char32_t value = 0;
    const qsizetype firstDigit = i;
    // At most seven digits: enough for every code point, and never an overflow.
    for (; i < rest.size() && i - firstDigit < 7; ++i) {
        const char16_t c = rest[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + char32_t(digit);
    }
    if (i == firstDigit || i >= rest.size() || rest[i] != u';' || value == 0 || value > 0x10FFFF
        || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out += QString::fromUcs4(&value, 1);
    return i + 1;
}

inline QString DecodeAttributeValue(QStringView value)
{
    if (!value.contains(u'&'))
        return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        if (value[i] == u'&') {
            if (const qsizetype length = reference::ReadCharacterReference(value, i, out)) {
                i += length;
                continue;
            }
        }
        out += value[i++];
    }
    return out;
}

inline QString FoldedCopy(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = QChar(reference::FoldAscii(text[i].unicode()));
    return folded;
}

inline bool HtmlTag::isNamed(QStringView lowerName) const
{
    return reference::EqualsFolded(name, lowerName);
}

inline QString HtmlTag::attribute(QStringView lowerName) const
{
    for (const auto& [attributeName, value] : attributes) {
        if (reference::EqualsFolded(attributeName, lowerName))
            return reference::DecodeAttributeValue(value);
    }
    return {};
}

inline bool EqualsFolded(QStringView text, QStringView lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (reference::FoldAscii(text[i].unicode()) != lowerWord[i].unicode())
            return false;
    }
    return true;
}

inline bool HasClassToken(QStringView classList, QStringView name)
{
    const QString lowerName = reference::FoldedCopy(name);
    qsizetype i = 0;
    const qsizetype n = classList.size();
    while (i < n) {
        while (i < n && reference::IsBlank(classList[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !reference::IsBlank(classList[i]))
            ++i;
        if (i > start && reference::EqualsFolded(classList.sliced(start, i - start), lowerName))
            return true;
    }
    return false;
}

inline HtmlTagReader::HtmlTagReader(QStringView text) : text_(text) {}

inline void HtmlTagReader::skipRawText(QStringView name)
{
    // To the next "</name" that a blank, "/" or ">" ends; the end tag itself is read as a tag.
    const qsizetype n = text_.size();
    while (at_ < n) {
        const qsizetype lt = text_.indexOf(u'<', at_);
        if (lt < 0) {
            at_ = n;
            return;
        }
        const qsizetype after = lt + 2 + name.size();
        if (lt + 1 < n && text_[lt + 1] == u'/' && after <= n && reference::EqualsFolded(text_.sliced(lt + 2, name.size()), name)
            && (after == n || reference::IsBlank(text_[after]) || text_[after] == u'/' || text_[after] == u'>')) {
            at_ = lt;
            return;
        }
        at_ = lt + 1;
    }
}

inline bool HtmlTagReader::next(HtmlTag& tag)
{
    const qsizetype n = text_.size();
    while (at_ < n) {
        const qsizetype lt = text_.indexOf(u'<', at_);
        if (lt < 0 || lt + 1 >= n) {
            at_ = n;
            return false;
        }
        qsizetype i = lt + 1;
        const QChar first = text_[i];
        if (first == u'!' && text_.sliced(i).startsWith(u"!--")) {
            const qsizetype close = text_.indexOf(u"-->", i + 3);
            at_ = close < 0 ? n : close + 3;
            continue;
        }
        if (first == u'!' || first == u'?') {
            const qsizetype close = text_.indexOf(u'>', i);
            at_ = close < 0 ? n : close + 1;
            continue;
        }
        const bool closing = first == u'/';
        if (closing)
            ++i;
        if (i >= n || !reference::IsAsciiLetter(text_[i])) {
            at_ = lt + 1;  // a "<" that opens no tag is text
            continue;
        }

        tag.closing = closing;
        tag.attributes.resize(0);
        const qsizetype nameStart = i;
        while (i < n && !reference::IsBlank(text_[i]) && text_[i] != u'/' && text_[i] != u'>')
            ++i;
        tag.name = text_.sliced(nameStart, i - nameStart);

        // Attributes, up to the ">" that no quoted value holds.
        while (i < n) {
            while (i < n && (reference::IsBlank(text_[i]) || text_[i] == u'/'))
                ++i;
            if (i >= n || text_[i] == u'>')
                break;
            const qsizetype attributeStart = i;
            ++i;  // a name may begin with "=" and holds at least one character
            while (i < n && !reference::IsBlank(text_[i]) && text_[i] != u'/' && text_[i] != u'>' && text_[i] != u'=')
                ++i;
            const QStringView attributeName = text_.sliced(attributeStart, i - attributeStart);
            qsizetype j = i;
            while (j < n && reference::IsBlank(text_[j]))
                ++j;
            QStringView value;
            if (j < n && text_[j] == u'=') {
                ++j;
                while (j < n && reference::IsBlank(text_[j]))
                    ++j;
                if (j < n && (text_[j] == u'"' || text_[j] == u'\'')) {
                    const qsizetype close = text_.indexOf(text_[j], j + 1);
                    const qsizetype end = close < 0 ? n : close;
                    value = text_.sliced(j + 1, end - j - 1);
                    i = close < 0 ? n : close + 1;
                } else {
                    const qsizetype valueStart = j;
                    while (j < n && !reference::IsBlank(text_[j]) && text_[j] != u'>')
                        ++j;
                    value = text_.sliced(valueStart, j - valueStart);
                    i = j;
                }
            }
            if (!closing)
                tag.attributes.append({attributeName, value});
        }
        at_ = i < n ? i + 1 : n;

        if (!closing) {
            for (const QStringView raw : {u"script", u"style", u"title", u"textarea"}) {
                if (tag.isNamed(raw)) {
                    skipRawText(raw);
                    break;
                }
            }
        }
        return true;
    }
    return false;
}

// Where the path of an address begins: after "//host" when the address names a host (with or
// without a scheme before the double slash), else at its start.
inline qsizetype PathStart(QStringView address)
{
    qsizetype i = 0;
    const qsizetype n = address.size();
    // A scheme: letters, digits, "+", "-", "." up to a ":" that a double slash follows.
    while (i < n) {
        const QChar c = address[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+'
            || c == u'-' || c == u'.')
            ++i;
        else
            break;
    }
    qsizetype slashes = -1;
    if (i > 0 && i + 2 < n && address[i] == u':' && address[i + 1] == u'/' && address[i + 2] == u'/')
        slashes = i + 1;
    else if (n >= 2 && address[0] == u'/' && address[1] == u'/')
        slashes = 0;
    if (slashes < 0)
        return 0;
    for (qsizetype j = slashes + 2; j < n; ++j) {
        const QChar c = address[j];
        if (c == u'/' || c == u'?' || c == u'#')
            return j;
    }
    return n;
}

inline bool IsAsciiLetterFolded(QChar c, char16_t lower)
{
    return c == QChar(lower) || c == QChar(lower - (u'a' - u'A'));
}

// The length of the picture extension (without its dot) that starts at the address's position
// and is directly followed by "_", or 0.
inline qsizetype ExtensionBeforeUnderscore(QStringView text, qsizetype at)
{
    static constexpr std::array<std::u16string_view, 5> kExtensions{u"jpeg", u"jpg", u"png", u"gif", u"webp"};
    for (const std::u16string_view extension : kExtensions) {
        const auto length = qsizetype(extension.size());
        if (at + length >= text.size())
            continue;
        bool same = true;
        for (qsizetype k = 0; k < length && same; ++k)
            same = reference::IsAsciiLetterFolded(text[at + k], extension[std::size_t(k)]);
        if (same && text[at + length] == u'_')
            return length;
    }
    return 0;
}

inline QString OriginalPictureAddress(const QString& address)
{
    const QStringView view(address);
    const qsizetype pathStart = reference::PathStart(view);
    qsizetype pathEnd = view.size();
    for (const QChar mark : {QChar(u'?'), QChar(u'#')}) {
        const qsizetype at = view.indexOf(mark, pathStart);
        if (at >= 0 && at < pathEnd)
            pathEnd = at;
    }
    const QStringView path = view.sliced(pathStart, pathEnd - pathStart);
    const qsizetype segmentStart = pathStart + path.lastIndexOf(u'/') + 1;
    const QStringView segment = view.sliced(segmentStart, pathEnd - segmentStart);
    for (qsizetype dot = segment.indexOf(u'.'); dot >= 0; dot = segment.indexOf(u'.', dot + 1)) {
        if (const qsizetype length = reference::ExtensionBeforeUnderscore(segment, dot + 1)) {
            const qsizetype cut = segmentStart + dot + 1 + length;
            return view.first(cut).toString() + view.sliced(pathEnd).toString();
        }
    }
    return address;
}


inline bool IsNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

inline qsizetype SkipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && reference::IsBlank(text[at]))
        ++at;
    return at;
}

inline int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads the quoted string at the position (which holds its opening quote) into out and returns
// the position after its closing quote; -1 when the string is not closed.
inline qsizetype ReadQuoted(QStringView text, qsizetype at, QString& out)
{
    const QChar quote = text[at];
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype i = at + 1; i < n; ++i) {
        const QChar c = text[i];
        if (c == quote)
            return i + 1;
        if (c == u'\n')
            return -1;  // a string never spans lines
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= n)
            return -1;
        const QChar escaped = text[i];
        if (escaped == u'u' && i + 4 < n) {
            int value = 0;
            bool hex = true;
            for (qsizetype k = 1; k <= 4 && hex; ++k) {
                const int digit = reference::HexDigit(text[i + k]);
                hex = digit >= 0;
                value = value * 16 + digit;
            }
            if (hex) {
                out += QChar(char16_t(value));
                i += 4;
                continue;
            }
        }
        switch (escaped.unicode()) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        default: out += escaped; break;
        }
    }
    return -1;
}

// The strings of the array whose "[" stands at the position; reading stops at anything else.
inline QStringList ReadStringArray(QStringView text, qsizetype at, qsizetype* end = nullptr)
{
    QStringList strings;
    qsizetype i = at + 1;
    QString value;
    for (;;) {
        i = reference::SkipBlanks(text, i);
        if (i >= text.size() || (text[i] != u'"' && text[i] != u'\''))
            break;
        i = reference::ReadQuoted(text, i, value);
        if (i < 0) {
            if (end)
                *end = -1;
            return strings;
        }
        strings.append(value);
        i = reference::SkipBlanks(text, i);
        if (i < text.size() && text[i] == u',')
            ++i;
        else
            break;
    }
    if (end) {
        i = reference::SkipBlanks(text, i);
        *end = i < text.size() && text[i] == u']' ? i + 1 : -1;
    }
    return strings;
}

// The position of the opening character (which must be open) of the value that follows the first
// occurrence of the key written as a name; -1 when there is none.
inline qsizetype ValueAfterKey(QStringView page, QStringView key, QChar open)
{
    if (key.isEmpty())
        return -1;
    for (qsizetype found = page.indexOf(key); found >= 0; found = page.indexOf(key, found + key.size())) {
        if (found > 0 && reference::IsNameCharacter(page[found - 1]))
            continue;
        qsizetype i = found + key.size();
        if (i < page.size() && (page[i] == u'"' || page[i] == u'\'')) {
            if (found == 0 || page[found - 1] != page[i])
                continue;
            ++i;
        } else if (i < page.size() && reference::IsNameCharacter(page[i])) {
            continue;
        }
        i = reference::SkipBlanks(page, i);
        if (i >= page.size() || page[i] != u':')
            continue;
        i = reference::SkipBlanks(page, i + 1);
        if (i < page.size() && page[i] == open)
            return i;
    }
    return -1;
}

inline QStringList EmbeddedStringArray(QStringView page, QStringView key)
{
    const qsizetype open = reference::ValueAfterKey(page, key, u'[');
    return open < 0 ? QStringList() : reference::ReadStringArray(page, open);
}

inline PropertyPictures EmbeddedPropertyPictures(QStringView page)
{
    PropertyPictures pictures;
    const qsizetype open = reference::ValueAfterKey(page, u"propertyPics", u'{');
    if (open < 0)
        return pictures;
    qsizetype i = open + 1;
    QString name;
    for (;;) {
        i = reference::SkipBlanks(page, i);
        if (i >= page.size() || (page[i] != u'"' && page[i] != u'\''))
            break;
        i = reference::ReadQuoted(page, i, name);
        if (i < 0)
            break;
        i = reference::SkipBlanks(page, i);
        if (i >= page.size() || page[i] != u':')
            break;
        i = reference::SkipBlanks(page, i + 1);
        if (i >= page.size() || page[i] != u'[')
            break;
        qsizetype end = -1;
        const QStringList strings = reference::ReadStringArray(page, i, &end);
        (name == u"default" ? pictures.defaultPictures : pictures.otherPictures).append(strings);
        if (end < 0)
            break;
        i = reference::SkipBlanks(page, end);
        if (i < page.size() && page[i] == u',')
            ++i;
        else
            break;
    }
    return pictures;
}
QString ItemPictureRow(const QString& address);

// An address piece of this length or shorter was never listed by the fixed-marker reading.
constexpr qsizetype kShortestPiece = 21;

inline bool IsHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'.';
}

inline bool IsValidHost(QStringView host)
{
    const qsizetype colon = host.indexOf(u':');
    const QStringView name = colon < 0 ? host : host.first(colon);
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!reference::IsHostCharacter(c))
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

inline bool IsValidPath(QStringView path)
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
inline QString ElementAddress(const HtmlTag& tag)
{
    if (tag.isNamed(u"img")) {
        for (const QStringView name : {u"data-src", u"data-ks-lazyload", u"src"}) {
            const QString value = tag.attribute(name).trimmed();
            if (!value.isEmpty() && !value.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
                return value;
        }
    }
    // Most elements have no picture in their style: they are passed over before anything is copied
    // (a style written with character references is always decoded and read).
    bool hasUrl = false;
    for (const auto& [name, value] : tag.attributes) {
        hasUrl = hasUrl
            || (reference::EqualsFolded(name, u"style") && (value.contains(u"url", Qt::CaseInsensitive) || value.contains(u'&')));
    }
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
inline QStringList BlockRows(HtmlTagReader& reader, QStringView end, bool endsAtScript)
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
        const QString row = reference::ItemPictureRow(reference::ElementAddress(tag));
        if (!row.isEmpty())
            rows.append(row);
    }
    return {};
}

inline QStringList StripRows(const QString& page, const Marketplace& market)
{
    HtmlTagReader reader(page);
    HtmlTag tag;
    while (reader.next(tag)) {
        if (!tag.closing && reference::EqualsFolded(QStringView(tag.attribute(u"id")).trimmed(), u"j_ulthumb"))
            return reference::BlockRows(reader, u"ul", market.stripEndsAtScript);
    }
    return {};
}

inline QStringList ColourRows(const QString& page, const Marketplace& market)
{
    HtmlTagReader reader(page);
    HtmlTag tag;
    while (reader.next(tag)) {
        if (!tag.closing && tag.isNamed(u"dl") && reference::HasClassToken(tag.attribute(u"class"), market.colourClass))
            return reference::BlockRows(reader, u"dl", false);
    }
    return {};
}

inline QStringList Rows(const QStringList& addresses)
{
    QStringList rows;
    for (const QString& address : addresses) {
        const QString row = reference::ItemPictureRow(address);
        if (!row.isEmpty())
            rows.append(row);
    }
    return rows;
}

inline QString ItemPictureRow(const QString& address)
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
    if (!reference::IsValidHost(host) || path.size() < 2 || !reference::IsValidPath(path))
        return {};
    const QString original = reference::OriginalPictureAddress(QStringLiteral("//") + rest.toString());
    if (original.size() - 1 < kShortestPiece)
        return {};
    return QStringLiteral("http:") + original;
}

inline ItemPictures ReadItemPictures(const QString& page, const Marketplace& market)
{
    ItemPictures pictures;
    pictures.mainPictures = reference::StripRows(page, market);
    pictures.colourPictures = reference::ColourRows(page, market);
    if (pictures.mainPictures.isEmpty() || pictures.colourPictures.isEmpty()) {
        const PropertyPictures property = reference::EmbeddedPropertyPictures(page);
        if (pictures.mainPictures.isEmpty()) {
            pictures.mainPictures = market.mainPicturesKey.isEmpty()
                ? reference::Rows(property.defaultPictures)
                : reference::Rows(reference::EmbeddedStringArray(page, market.mainPicturesKey));
        }
        if (pictures.colourPictures.isEmpty())
            pictures.colourPictures = reference::Rows(property.otherPictures);
    }
    return pictures;
}
} // namespace reference
