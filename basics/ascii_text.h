#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Letter case and blanks as markup and scripts write them: ASCII only, whatever else the text holds.

// The character with the letters A to Z made lower case.
inline char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether the text equals the lower-case word when the letters A to Z are folded.
inline bool EqualsFolded(QStringView text, QStringView lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (FoldAscii(text[i].unicode()) != lowerWord[i].unicode())
            return false;
    }
    return true;
}

// A copy of the text with the letters A to Z made lower case.
inline QString FoldedAscii(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = QChar(FoldAscii(text[i].unicode()));
    return folded;
}

// The blanks of markup: space, tab, line feed, carriage return and form feed.
inline bool IsAsciiBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The same for a byte of markup not yet decoded.
inline bool IsAsciiBlank(char c)
{
    return IsAsciiBlank(QChar::fromLatin1(c));
}
