/*
 * Filters text and prints it in the local 8-bit encoding. PrintLine and PrintText both pass
 * through TerminalLine, and so do Qt's messages once the handler is installed.
 */
#include "terminal_text.h"

#include <QStringList>
#include <QtGlobal>

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool ActsOnTerminal(char16_t c)
{
    if (c == u'\t')
        return false;
    // The line feed (0x0A) falls in this range, which is why TerminalText splits at line feeds
    // before filtering.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void PrintQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A message of several lines comes out as one, its breaks replaced.
    PrintLine(stderr, qFormatLogMessage(type, context, message));
}

} // namespace

QString TerminalLine(const QString& line)
{
    QString safe = line;
    for (QChar& c : safe) {
        if (ActsOnTerminal(c.unicode()))
            c = QChar(kReplacement);
    }
    return safe;
}

QString TerminalText(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = TerminalLine(line);
    return lines.join(u'\n');
}

void PrintLine(std::FILE* stream, const QString& line)
{
    // The break is added after filtering; added before, it would be replaced as well.
    std::fputs((TerminalLine(line) + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void PrintText(std::FILE* stream, const QString& text)
{
    std::fputs(TerminalText(text).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void PrintQtMessagesSafely()
{
    qInstallMessageHandler(&PrintQtMessage);
}
