#include "embedded_lists.h"

#include "char_masks.h"

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

qsizetype SkipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

int HexDigit(QChar c)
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
qsizetype ReadQuoted(QStringView text, qsizetype at, QString& out)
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
                const int digit = HexDigit(text[i + k]);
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
QStringList ReadStringArray(QStringView text, qsizetype at, qsizetype* end = nullptr)
{
    QStringList strings;
    qsizetype i = at + 1;
    QString value;
    for (;;) {
        i = SkipBlanks(text, i);
        if (i >= text.size() || (text[i] != u'"' && text[i] != u'\''))
            break;
        i = ReadQuoted(text, i, value);
        if (i < 0) {
            if (end)
                *end = -1;
            return strings;
        }
        strings.append(value);
        i = SkipBlanks(text, i);
        if (i < text.size() && text[i] == u',')
            ++i;
        else
            break;
    }
    if (end) {
        i = SkipBlanks(text, i);
        *end = i < text.size() && text[i] == u']' ? i + 1 : -1;
    }
    return strings;
}

// The next occurrence of a key: a block-wise search where the key's ends allow it.
qsizetype FindKey(QStringView page, QStringView key, qsizetype from)
{
    const auto usable = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 0xFE; };
    if (key.size() >= 2 && usable(key.front()) && usable(key.back()))
        return charmasks::IndexOfWord(page, key, from);
    return page.indexOf(key, from);
}

// The position of the opening character (which must be open) of the value that follows the first
// occurrence of the key written as a name; -1 when there is none.
qsizetype ValueAfterKey(QStringView page, QStringView key, QChar open)
{
    if (key.isEmpty())
        return -1;
    for (qsizetype found = FindKey(page, key, 0); found >= 0; found = FindKey(page, key, found + key.size())) {
        if (found > 0 && IsNameCharacter(page[found - 1]))
            continue;
        qsizetype i = found + key.size();
        if (i < page.size() && (page[i] == u'"' || page[i] == u'\'')) {
            if (found == 0 || page[found - 1] != page[i])
                continue;
            ++i;
        } else if (i < page.size() && IsNameCharacter(page[i])) {
            continue;
        }
        i = SkipBlanks(page, i);
        if (i >= page.size() || page[i] != u':')
            continue;
        i = SkipBlanks(page, i + 1);
        if (i < page.size() && page[i] == open)
            return i;
    }
    return -1;
}

} // namespace

QStringList EmbeddedStringArray(QStringView page, QStringView key)
{
    const qsizetype open = ValueAfterKey(page, key, u'[');
    return open < 0 ? QStringList() : ReadStringArray(page, open);
}

PropertyPictures EmbeddedPropertyPictures(QStringView page)
{
    PropertyPictures pictures;
    const qsizetype open = ValueAfterKey(page, u"propertyPics", u'{');
    if (open < 0)
        return pictures;
    qsizetype i = open + 1;
    QString name;
    for (;;) {
        i = SkipBlanks(page, i);
        if (i >= page.size() || (page[i] != u'"' && page[i] != u'\''))
            break;
        i = ReadQuoted(page, i, name);
        if (i < 0)
            break;
        i = SkipBlanks(page, i);
        if (i >= page.size() || page[i] != u':')
            break;
        i = SkipBlanks(page, i + 1);
        if (i >= page.size() || page[i] != u'[')
            break;
        qsizetype end = -1;
        const QStringList strings = ReadStringArray(page, i, &end);
        (name == u"default" ? pictures.defaultPictures : pictures.otherPictures).append(strings);
        if (end < 0)
            break;
        i = SkipBlanks(page, end);
        if (i < page.size() && page[i] == u',')
            ++i;
        else
            break;
    }
    return pictures;
}
