#pragma once

#include "item_collector.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The batch's report, 采集报告.csv in the target folder: a row per item, in UTF-8 with a byte-order
// mark so that a spreadsheet opens it as such. Its columns are those of kReportColumns.
inline const QStringList kReportColumns = {
    QStringLiteral("序号"), QStringLiteral("地址"),   QStringLiteral("标题"), QStringLiteral("状态"),
    QStringLiteral("主图"), QStringLiteral("颜色图"), QStringLiteral("详情图"), QStringLiteral("视频"),
    QStringLiteral("文件夹"), QStringLiteral("原因"),
};

// One item's row, its cells in the order of kReportColumns.
using ReportRow = QStringList;

// The rows of a report file: the header left out, every row brought to the columns' count. Cells
// are read as ReportText writes them (quotes doubled, line breaks inside quotes), and the guard
// that ReportText puts before a cell a spreadsheet would take for a formula comes off again.
// Nothing of a file that is no report of ours (another header, or more than the size limit).
QList<ReportRow> ReadReport(const QByteArray& bytes);

// The rows of an earlier report with the rows of this run: a row of an address that stood there
// takes its place, the others follow in the run's order; the first column numbers them again.
QList<ReportRow> MergedReport(const QList<ReportRow>& earlier, const QList<ReportRow>& run);

// The report file's bytes: the mark, the header and the rows, CR LF after each line. A cell that
// starts with "=", "+", "-", "@", a tab or a carriage return gets a "'" before it, so that a title
// from a page never runs as a formula in the user's spreadsheet.
QByteArray ReportText(const QList<ReportRow>& rows);

// The largest report file that ReadReport takes.
inline constexpr qsizetype kMaxReportBytes = 64 * 1024 * 1024;

// The report's file name in the target folder.
inline const QString kReportFileName = QStringLiteral("采集报告.csv");

// The row of an item of the batch: its state as the rows tell it (完成, 失败, 已取消), its parts'
// counts as the rows show them, its folder's name and every reason it gave.
ReportRow ReportRowOf(const CollectedItem& item);

// Writes the report of a batch over the addresses into the target folder, merged with an earlier
// run's report there: a row for each item that ended, and one that says 已取消 for each address the
// batch did not reach. In one step: a failure leaves the earlier report as it was, and tells why in
// error when given. Nothing is written into a target folder that does not stand (no item was).
bool WriteBatchReport(const QString& targetFolder, const QStringList& addresses, const QList<CollectedItem>& items,
                      QString* error = nullptr);
