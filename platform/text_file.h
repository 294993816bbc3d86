#pragma once

#include <QString>
#include <QStringList>

// Joins lines with CR LF after every line, the last one included; no lines give the empty text.
QString JoinLinesCrLf(const QStringList& lines);

// Cuts a text into lines at every CR LF pair, lone CR and lone LF.
QStringList SplitLinesAnyBreak(const QString& text);

// Writes the lines to the file in the ANSI code page, without a byte-order mark, CR LF after
// every line. The file is replaced whole, and only once it has been written completely.
// Throws AppError naming the file when it cannot be created or written.
void WriteAnsiLines(const QString& path, const QStringList& lines);
