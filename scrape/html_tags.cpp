/*
 * Turns page text into tags in one pass from left to right and decodes attribute values on demand.
 * HtmlTagReader keeps a single position, at_, which next() moves behind each tag it returns; after
 * the start tag of a raw text element, skipRawText moves it on to the matching end tag. Character
 * references stay as written until attribute() or DecodedValue() is called, so attributes that are
 * not asked for cost no decoding.
 */
#include "html_tags.h"

#include "char_masks.h"

#include <array>
#include <string_view>

namespace {

// The characters that end names and values in a tag, looked up in one step per character.
enum Ends : quint8 { kBlank = 1, kSlash = 2, kGreater = 4, kEquals = 8 };

// Built at compile time. Each kind has its own bit, so one lookup can test several kinds; a
// character that ends nothing keeps 0.
constexpr std::array<quint8, 128> kEnds = [] {
    std::array<quint8, 128> ends{};
    for (const char c : {' ', '\t', '\n', '\r', '\f'})
        ends[std::size_t(c)] = kBlank;
    ends['/'] = kSlash;
    ends['>'] = kGreater;
    ends['='] = kEquals;
    return ends;
}();

// The bound keeps the index within the table; a character beyond ASCII ends nothing.
bool IsEnd(char16_t c, quint8 ends)
{
    return c < 128 && (kEnds[c] & ends);
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The character that a numeric or a common named character reference stands for, and the
// length of the reference; 0 when the text at the position is no reference we read.
qsizetype ReadCharacterReference(QStringView text, qsizetype at, QString& out)
{
    // Matched in exact case and with the semicolon: "&AMP;" or a bare "&amp" stays text.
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
    // In "&#x2F;" the digits start at 3, the value goes from 2 to 2 * 16 + 15 = 47, which is "/",
    // and the length returned is 6.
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
    // Zero, surrogates and values past the last code point are refused, as is an eighth digit,
    // which stands where the ";" must be. The caller then keeps the "&" as text.
    if (i == firstDigit || i >= rest.size() || rest[i] != u';' || value == 0 || value > 0x10FFFF
        || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out += QString::fromUcs4(&value, 1);
    return i + 1;
}

// One pass over the input, so decoded text is not decoded again: "&amp;lt;" gives "&lt;", not "<".
QString DecodeAttributeValue(QStringView value)
{
    if (!value.contains(u'&'))
        return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        if (value[i] == u'&') {
            if (const qsizetype length = ReadCharacterReference(value, i, out)) {
                i += length;
                continue;
            }
        }
        out += value[i++];
    }
    return out;
}

} // namespace

// The pointer leads into the tag's own attribute list, so it is void once next() refills that tag
// or the tag is gone.
const QStringView* HtmlTag::rawAttribute(QStringView lowerName) const
{
    for (const auto& [attributeName, value] : attributes) {
        if (EqualsFolded(attributeName, lowerName))
            return &value;
    }
    return nullptr;
}

// Storage is written only when there is something to decode; the view then lasts until storage
// changes again.
QStringView DecodedValue(QStringView raw, QString& storage)
{
    if (charmasks::IndexOf(raw, 0, u'&') < 0)
        return raw;
    storage = DecodeAttributeValue(raw);
    return storage;
}

QString HtmlTag::attribute(QStringView lowerName) const
{
    for (const auto& [attributeName, value] : attributes) {
        if (EqualsFolded(attributeName, lowerName))
            return DecodeAttributeValue(value);
    }
    return {};
}

// Whole tokens are compared, so "pic" does not match "picture"; an empty name matches nothing, as
// no token is empty.
bool HasClassToken(QStringView classList, QStringView name)
{
    const QString lowerName = FoldedAscii(name);
    qsizetype i = 0;
    const qsizetype n = classList.size();
    while (i < n) {
        while (i < n && IsAsciiBlank(classList[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !IsAsciiBlank(classList[i]))
            ++i;
        if (i > start && EqualsFolded(classList.sliced(start, i - start), lowerName))
            return true;
    }
    return false;
}

HtmlTagReader::HtmlTagReader(QStringView text) : text_(text) {}

// Leaves at_ on the "<" of the end tag, so that the following next() returns it as a closing tag.
// Without an end tag the rest of the text is passed over.
void HtmlTagReader::skipRawText(QStringView name)
{
    // To the next "</name" that a blank, "/" or ">" ends; the end tag itself is read as a tag.
    const qsizetype n = text_.size();
    while (at_ < n) {
        const qsizetype lt = charmasks::IndexOf(text_, at_, u'<');
        if (lt < 0) {
            at_ = n;
            return;
        }
        const qsizetype after = lt + 2 + name.size();
        if (lt + 1 < n && text_[lt + 1] == u'/' && after <= n && EqualsFolded(text_.sliced(lt + 2, name.size()), name)
            && (after == n || IsAsciiBlank(text_[after]) || text_[after] == u'/' || text_[after] == u'>')) {
            at_ = lt;
            return;
        }
        at_ = lt + 1;
    }
}

// The tag is touched only once a tag name has begun, so a false return leaves in it what the
// previous call put there.
bool HtmlTagReader::next(HtmlTag& tag)
{
    const qsizetype n = text_.size();
    const char16_t* text = text_.utf16();
    while (at_ < n) {
        const qsizetype lt = charmasks::IndexOf(text_, at_, u'<');
        if (lt < 0 || lt + 1 >= n) {
            at_ = n;
            return false;
        }
        qsizetype i = lt + 1;
        const char16_t first = text[i];
        // Comments are tested before other declarations because they may hold ">" and end only at
        // "-->".
        if (first == u'!' && text_.sliced(i).startsWith(QStringView(u"!--", 3))) {
            const qsizetype close = text_.indexOf(QStringView(u"-->", 3), i + 3);
            at_ = close < 0 ? n : close + 3;
            continue;
        }
        if (first == u'!' || first == u'?') {
            const qsizetype close = charmasks::IndexOf(text_, i, u'>');
            at_ = close < 0 ? n : close + 1;
            continue;
        }
        const bool closing = first == u'/';
        if (closing)
            ++i;
        if (i >= n || !IsAsciiLetter(text[i])) {
            at_ = lt + 1;  // a "<" that opens no tag is text
            continue;
        }

        tag.closing = closing;
        tag.attributes.clear();
        const qsizetype nameStart = i;
        while (i < n && !IsEnd(text[i], kBlank | kSlash | kGreater))
            ++i;
        tag.name = text_.sliced(nameStart, i - nameStart);

        // Attributes, up to the ">" that no quoted value holds.
        while (i < n) {
            // A slash counts as a separator here, so "<br/>" gets no attribute.
            while (i < n && IsEnd(text[i], kBlank | kSlash))
                ++i;
            if (i >= n || text[i] == u'>')
                break;
            const qsizetype attributeStart = i;
            ++i;  // a name may begin with "=" and holds at least one character
            while (i < n && !IsEnd(text[i], kBlank | kSlash | kGreater | kEquals))
                ++i;
            const QStringView attributeName = text_.sliced(attributeStart, i - attributeStart);
            // j looks past blanks for "=" while i stays behind the name. In "<input checked
            // name=a>" no "=" follows "checked", so its value is empty and reading goes on from i.
            qsizetype j = i;
            while (j < n && IsEnd(text[j], kBlank))
                ++j;
            QStringView value;
            if (j < n && text[j] == u'=') {
                ++j;
                while (j < n && IsEnd(text[j], kBlank))
                    ++j;
                if (j < n && (text[j] == u'"' || text[j] == u'\'')) {
                    // A quoted value may hold ">" and blanks; one whose quote never closes takes
                    // the rest of the text.
                    const qsizetype close = charmasks::IndexOf(text_, j + 1, text[j]);
                    const qsizetype end = close < 0 ? n : close;
                    value = text_.sliced(j + 1, end - j - 1);
                    i = close < 0 ? n : close + 1;
                } else {
                    const qsizetype valueStart = j;
                    // A slash does not end an unquoted value, so href=/a/b is kept whole.
                    while (j < n && !IsEnd(text[j], kBlank | kGreater))
                        ++j;
                    value = text_.sliced(valueStart, j - valueStart);
                    i = j;
                }
            }
            // A closing tag's attributes are still read, to find its ">", but not kept.
            if (!closing)
                tag.attributes.append({attributeName, value});
        }
        at_ = i < n ? i + 1 : n;

        // Only names of five to eight letters can open raw text.
        if (!closing && tag.name.size() >= 5 && tag.name.size() <= 8) {
            static constexpr std::u16string_view kRawText[] = {u"script", u"style", u"title", u"textarea"};
            for (const std::u16string_view raw : kRawText) {
                if (tag.isNamed(raw)) {
                    // at_ must already stand behind the start tag, since the search begins there.
                    skipRawText(raw);
                    break;
                }
            }
        }
        return true;
    }
    return false;
}
