/*
 * Keeps a batch's results in a CSV file that is read back, merged and rewritten. WriteBatchReport
 * turns items into rows, ReadReport parses the file that stands in the target folder, MergedReport
 * joins the two by address, and ReportText writes the result. Reading and writing mirror each
 * other: CsvLines undoes the quoting of CsvCell and Unguarded its apostrophe, so a change to one
 * side needs the same change on the other.
 */
#include "batch_report.h"

#include "batch_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QHash>

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool LooksLikeFormula(const QString& cell)
{
    if (cell.isEmpty())
        return false;
    const QChar first = cell.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

// The apostrophe goes on before the quoting, so it ends up inside the quotes: =1,2 is written as
// "'=1,2".
QString CsvCell(const QString& value)
{
    const QString cell = LooksLikeFormula(value) ? u'\'' + value : value;
    if (!cell.contains(u',') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r')
        && !cell.startsWith(u' ') && !cell.endsWith(u' '))
        return cell;
    QString quoted = cell;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The lines of a CSV text, each as its cells.
QList<QStringList> CsvLines(const QString& text)
{
    // One pass with a quoted flag: inside quotes commas and line breaks are plain characters, and
    // outside them they end a cell or a line.
    QList<QStringList> lines;
    QStringList line;
    QString cell;
    bool quoted = false;
    bool any = false;  // the line has a cell, even an empty one
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote is one quote of the cell; the extra step over the second keeps it
            // from closing the cell.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            line.append(std::exchange(cell, QString()));
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // After a trailing comma any is still set, so "a," gives two cells, the second empty;
            // a blank line gives none and is dropped.
            if (any || !cell.isEmpty())
                line.append(std::exchange(cell, QString()));
            if (!line.isEmpty())
                lines.append(std::exchange(line, QStringList()));
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty())
        line.append(cell);
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The apostrophe comes off only before a formula mark, so a title such as 'tis keeps its own.
QString Unguarded(const QString& cell)
{
    return cell.startsWith(u'\'') && LooksLikeFormula(cell.mid(1)) ? cell.mid(1) : cell;
}

} // namespace

QList<ReportRow> ReadReport(const QByteArray& bytes)
{
    if (bytes.size() > kMaxReportBytes)
        return {};
    QByteArrayView view(bytes);
    if (view.startsWith(kByteOrderMark))
        view = view.sliced(3);
    QList<QStringList> lines = CsvLines(QString::fromUtf8(view));
    if (lines.isEmpty() || lines.front() != kReportColumns)
        return {};
    lines.removeFirst();
    QList<ReportRow> rows;
    for (QStringList& line : lines) {
        for (QString& cell : line)
            cell = Unguarded(cell);
        while (line.size() < kReportColumns.size())
            line.append(QString());
        rows.append(line.mid(0, kReportColumns.size()));
    }
    return rows;
}

QList<ReportRow> MergedReport(const QList<ReportRow>& earlier, const QList<ReportRow>& run)
{
    constexpr int kAddress = 1;
    QList<ReportRow> rows = earlier;
    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < rows.size(); ++i)
        rowOf.insert(rows[i].value(kAddress), i);
    for (const ReportRow& row : run) {
        // An address that comes twice in the run keeps one row, the later one, since added rows
        // are entered in rowOf as well.
        const auto found = rowOf.constFind(row.value(kAddress));
        if (found != rowOf.cend()) {
            rows[*found] = row;
        } else {
            rowOf.insert(row.value(kAddress), rows.size());
            rows.append(row);
        }
    }
    // Padding comes first, so that even an empty row has a cell 0 to number.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        while (rows[i].size() < kReportColumns.size())
            rows[i].append(QString());
        rows[i][0] = QString::number(i + 1);
    }
    return rows;
}

QByteArray ReportText(const QList<ReportRow>& rows)
{
    QString text;
    const auto line = [&text](const QStringList& cells) {
        QStringList written;
        for (const QString& cell : cells)
            written.append(CsvCell(cell));
        text += written.join(u',') + QStringLiteral("\r\n");
    };
    line(kReportColumns);
    for (const ReportRow& row : rows)
        line(row);
    return QByteArray(kByteOrderMark) + text.toUtf8();
}

ReportRow ReportRowOf(const CollectedItem& item)
{
    QStringList reasons;
    if (!item.failure.isEmpty())
        reasons.append(item.failure);
    reasons += item.problems;
    if (!item.slowDown.isEmpty())
        reasons.append(item.slowDown);
    // The number cell stays empty until MergedReport fills it; of the state only the text before
    // the first colon is kept.
    ReportRow row{QString(), item.address, item.title, CollectedItemState(item).section(u':', 0, 0)};
    // An item with a failure gets empty cells here, so the later columns stay in place.
    for (int part = 0; part < kItemPartCount; ++part)
        row.append(item.failure.isEmpty() ? PartCountText(item.counts[std::size_t(part)]) : QString());
    row.append(item.folder.isEmpty() ? QString() : QFileInfo(item.folder).fileName());
    row.append(reasons.join(QStringLiteral("；")));
    return row;
}

bool WriteBatchReport(const QString& targetFolder, const QStringList& addresses, const QList<CollectedItem>& items,
                      QString* error)
{
    if (!QFileInfo(targetFolder).isDir())
        return true;
    QList<ReportRow> run;
    for (const CollectedItem& item : items)
        run.append(ReportRowOf(item));
    // The items are taken to match the first addresses in order: with 5 addresses and 3 items,
    // indexes 3 and 4 get cancelled rows.
    for (qsizetype i = items.size(); i < addresses.size(); ++i) {
        CollectedItem left;
        left.address = addresses[i];
        left.cancelled = true;
        run.append(ReportRowOf(left));
    }
    const QString path = QDir(targetFolder).filePath(kReportFileName);
    QList<ReportRow> earlier;
    if (QFile file(path); QFileInfo(path).isFile() && QFileInfo(path).size() <= kMaxReportBytes && file.open(QIODevice::ReadOnly))
        earlier = ReadReport(file.readAll());
    // QSaveFile writes to a temporary file, and only commit() puts it in the place of path.
    QSaveFile report(path);
    if (report.open(QIODevice::WriteOnly) && report.write(ReportText(MergedReport(earlier, run))) >= 0 && report.commit())
        return true;
    if (error)
        *error = QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(path), report.errorString());
    return false;
}
