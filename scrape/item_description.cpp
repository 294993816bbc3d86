#include "item_description.h"

#include "element_picture.h"
#include "html_tags.h"
#include "listing_address.h"

#include <QSet>

namespace {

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

bool IsNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// The string whose opening quote stands at the position, escapes read, up to its closing quote or
// the end of the text.
QString ReadScriptString(QStringView text, qsizetype at)
{
    const QChar quote = text[at];
    QString out;
    out.reserve(text.size() - at);
    const qsizetype n = text.size();
    for (qsizetype i = at + 1; i < n; ++i) {
        const QChar c = text[i];
        if (c == quote)
            break;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= n)
            break;
        const QChar escaped = text[i];
        const int digits = escaped == u'u' ? 4 : escaped == u'x' ? 2 : 0;
        if (digits && i + digits < n) {
            int value = 0;
            bool hex = true;
            for (qsizetype k = 1; k <= digits && hex; ++k) {
                const int digit = HexDigit(text[i + k]);
                hex = digit >= 0;
                value = value * 16 + digit;
            }
            if (hex) {
                out += QChar(char16_t(value));
                i += digits;
                continue;
            }
        }
        switch (escaped.unicode()) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'b': out += u'\b'; break;
        case u'f': out += u'\f'; break;
        case u'v': out += u'\v'; break;
        case u'0': out += QChar(u'\0'); break;
        case u'\r':
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
            break;
        case u'\n': break;
        default: out += escaped; break;
        }
    }
    return out;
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
    if (i >= n || (text[i] != u'\'' && text[i] != u'"'))
        return answer;
    return ReadScriptString(text, i);
}

QStringList ReadDescriptionPictures(const QString& answer, const QString& descriptionAddress)
{
    const QString markup = DescriptionMarkup(answer);
    QStringList pictures;
    QSet<QString> seen;
    HtmlTagReader reader(markup);
    HtmlTag tag;
    while (reader.next(tag)) {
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
