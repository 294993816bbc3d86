#include "js_text.h"

int HexDigitValue(QChar c)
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

bool IsScriptNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$'
        || (c.unicode() >= 0x80 && c.isLetterOrNumber());
}

qsizetype ReadScriptString(QStringView text, qsizetype at, QString& out, ScriptStringRules rules)
{
    using Escapes = ScriptStringRules::Escapes;
    const bool lineFeedEnds = rules.breaksEnd != ScriptStringRules::BreaksEnd::None;
    const bool carriageReturnEnds = rules.breaksEnd == ScriptStringRules::BreaksEnd::Either;
    const bool basic = rules.escapes == Escapes::Basic;
    const bool allEscapes = rules.escapes == Escapes::All;
    // The start position is read unchecked, so it must lie inside the text. Whatever character
    // stands there is also the one that closes the string.
    const QChar quote = text[at];
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype i = at + 1; i < n; ++i) {
        const QChar c = text[i];
        if (c == quote)
            return i + 1;
        if ((c == u'\n' && lineFeedEnds) || (c == u'\r' && carriageReturnEnds))
            return -1;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= n)
            return -1;
        const QChar escaped = text[i];
        const int digits = escaped == u'u' ? 4 : escaped == u'x' && !basic ? 2 : 0;
        if (digits && i + digits < n) {
            int value = 0;
            bool hex = true;
            for (qsizetype k = 1; k <= digits && hex; ++k) {
                const int digit = HexDigitValue(text[i + k]);
                hex = digit >= 0;
                value = value * 16 + digit;
            }
            if (hex) {
                // Each escape gives one UTF-16 unit, so a surrogate pair written as two escapes
                // joins up by being appended in order.
                out += QChar(char16_t(value));
                i += digits;
                continue;
            }
        }
        switch (escaped.unicode()) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'b': out += allEscapes ? QChar(u'\b') : escaped; break;
        case u'f': out += allEscapes ? QChar(u'\f') : escaped; break;
        case u'v': out += allEscapes ? QChar(u'\v') : escaped; break;
        case u'0': out += allEscapes ? QChar(u'\0') : escaped; break;
        case u'\n':  // a line continued, where the rules say so
            if (basic)
                out += escaped;
            break;
        case u'\r':
            // Without All the escaped CR is kept, and an LF after it is then read as an unescaped
            // break, which may end the string.
            if (!allEscapes)
                out += escaped;
            else if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
            break;
        default: out += escaped; break;
        }
    }
    return -1;
}
