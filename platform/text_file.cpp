/*
 * Turns line lists into CR LF text and back, and saves them through a QSaveFile, whose commit puts
 * the finished file in place.
 */
#include "text_file.h"

#include "ansi_codepage.h"
#include "app_error.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

QString JoinLinesCrLf(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

QStringList SplitLinesAnyBreak(const QString& text)
{
    // The pair stands first in the pattern, so CR LF counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not open an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteAnsiLines(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    const QByteArray bytes = EncodeAnsi(JoinLinesCrLf(lines));
    // A failure at any step throws before a commit succeeds, so an existing file keeps its old
    // contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}
