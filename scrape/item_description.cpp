#include "item_description.h"

#include "element_picture.h"
#include "html_tags.h"
#include "js_text.h"
#include "listing_address.h"

#include <QSet>

#include <optional>

namespace {

bool IsNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// The statement's string: JavaScript's escapes, line breaks and all, up to its closing quote or
// the end of the text.
constexpr ScriptStringRules kStatementString{ScriptStringRules::BreaksEnd::None, ScriptStringRules::Escapes::All};

// The most pictures a description gives, as an item page gives of each kind.
constexpr qsizetype kMaxDescriptionPictures = 2000;
// The string of the "content" name of the object whose "{" stands at the position (1688's
// offer_details): strings are passed over whole, so a "content" inside a value is no name. Nothing
// when no such name comes before the text ends.
std::optional<QString> ContentOfObject(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    QString read;
    for (qsizetype i = at + 1; i < n;) {
        const QChar c = text[i];
        if (c != u'"' && c != u'\'') {
            ++i;
            continue;
        }
        const qsizetype next = ReadScriptString(text, i, read, kStatementString);
        if (next < 0)
            return std::nullopt;
        i = next;
        if (read != u"content")
            continue;
        qsizetype j = next;
        while (j < n && text[j].isSpace())
            ++j;
        if (j >= n || text[j] != u':')
            continue;
        ++j;
        while (j < n && text[j].isSpace())
            ++j;
        if (j < n && (text[j] == u'"' || text[j] == u'\'')) {
            ReadScriptString(text, j, read, kStatementString);
            return read;
        }
    }
    return std::nullopt;
}

} // namespace

QString DescriptionMarkup(const QString& answer)
{
    const QStringView text(answer);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i].isSpace() || text[i] == u'\uFEFF'))
        ++i;
    if (!text.sliced(i).startsWith(u"var") || i + 3 >= n || !text[i + 3].isSpace())
        return answer;
    i += 3;
    while (i < n && text[i].isSpace())
        ++i;
    const qsizetype name = i;
    while (i < n && IsNameCharacter(text[i]))
        ++i;
    if (i == name)
        return answer;
    while (i < n && text[i].isSpace())
        ++i;
    if (i >= n || text[i] != u'=')
        return answer;
    ++i;
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n && text[i] == u'{')
        return ContentOfObject(text, i).value_or(answer);
    if (i >= n || (text[i] != u'\'' && text[i] != u'"'))
        return answer;
    QString markup;
    ReadScriptString(text, i, markup, kStatementString);
    return markup;
}

QStringList ReadDescriptionPictures(const QString& answer, const QString& descriptionAddress)
{
    const QString markup = DescriptionMarkup(answer);
    QStringList pictures;
    QSet<QString> seen;
    HtmlTagReader reader(markup);
    HtmlTag tag;
    while (pictures.size() < kMaxDescriptionPictures && reader.next(tag)) {
        QString storage;
        const QStringView raw = ElementPictureAddress(tag, storage);
        if (raw.isEmpty())
            continue;
        QString address = FullSizePictureAddress(raw, descriptionAddress);
        if (!address.isEmpty() && !seen.contains(address)) {
            seen.insert(address);
            pictures.append(std::move(address));
        }
    }
    return pictures;
}
