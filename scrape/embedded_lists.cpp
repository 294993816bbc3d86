#include "embedded_lists.h"

#include "ascii_text.h"
#include "char_masks.h"
#include "js_text.h"

namespace {

qsizetype SkipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && IsAsciiBlank(text[at]))
        ++at;
    return at;
}

// Strings hold the common escapes (\uXXXX, \n, \r, \t; any other character as itself) and never
// span lines.
constexpr ScriptStringRules kStrings{ScriptStringRules::BreaksEnd::LineFeed, ScriptStringRules::Escapes::Basic};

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
        i = ReadScriptString(text, i, value, kStrings);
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
        if (found > 0 && IsScriptNameCharacter(page[found - 1]))
            continue;
        qsizetype i = found + key.size();
        if (i < page.size() && (page[i] == u'"' || page[i] == u'\'')) {
            if (found == 0 || page[found - 1] != page[i])
                continue;
            ++i;
        } else if (i < page.size() && IsScriptNameCharacter(page[i])) {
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
        i = ReadScriptString(page, i, name, kStrings);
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
