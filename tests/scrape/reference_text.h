#pragma once

// Plain reference forms of the scraper's text operations, written straight from their rules, one
// character at a time and with Qt's own replace and split: slow on big input, easy to check. The
// tests, the fuzz targets and the text benchmark compare the program's functions with them.

#include <QString>
#include <QStringList>

namespace reference {

inline QString FoldAsciiLetters(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

inline QString GetBetween(const QString& text, const QString& startMarker, const QString& endMarker)
{
    if (text.isEmpty() || startMarker.isEmpty() || endMarker.isEmpty())
        return {};
    const QString foldedText = FoldAsciiLetters(text);
    const qsizetype start = foldedText.indexOf(FoldAsciiLetters(startMarker));
    if (start < 0)
        return {};
    const qsizetype from = start + startMarker.size();
    const qsizetype end = foldedText.indexOf(FoldAsciiLetters(endMarker), from);
    if (end < 0 || end == from)
        return {};
    return text.mid(from, end - from);
}

inline QString ScanAddresses(const QString& text)
{
    enum class State { Start, Copy, Scan };
    State state = State::Start;
    QString output;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        switch (state) {
        case State::Start:
            state = c == u'/' ? State::Copy : State::Scan;
            break;
        case State::Copy:
            if (c == u'"')
                state = State::Scan;
            else
                output += c;
            break;
        case State::Scan:
            if (c == u'/' && i + 1 < n && text[i + 1] == u'/')
                state = State::Copy;
            break;
        }
    }
    return output;
}

struct Extracted {
    QString cleanedBlock;
    QString lineText;
    QStringList addresses;
};

inline Extracted ExtractPictureAddresses(const QString& block)
{
    Extracted result;
    result.cleanedBlock = block;
    result.cleanedBlock.remove(QStringLiteral(") center no-repeat;"), Qt::CaseSensitive);
    result.lineText = ScanAddresses(result.cleanedBlock);
    result.lineText.replace(QStringLiteral("jpg"), QStringLiteral("jpg\r\n"), Qt::CaseSensitive);
    QStringList lines = result.lineText.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines) {
        if (line.size() > 20)
            result.addresses.append(line);
    }
    return result;
}

} // namespace reference
