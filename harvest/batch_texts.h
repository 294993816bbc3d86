#pragma once

#include "item_collector.h"

#include <QList>
#include <QString>
#include <QStringList>

// The addresses of a batch as the user typed them, one a line.
struct BatchAddresses {
    QStringList addresses;  // the http and https addresses, blanks trimmed, each once, in order; a marketplace's
                            // item address without its scheme takes https (CompletedItemAddress)
    int blank = 0;          // blank lines dropped
    int repeated = 0;       // lines dropped as repeats of an earlier address: the same address, or the same
                            // marketplace and item number (ItemKey)
    int notWeb = 0;         // lines dropped as no http or https address
};
BatchAddresses ReadBatchAddresses(const QString& text);

// The addresses of a file of them, one a line, in UTF-8 (a byte-order mark and CR LF line ends
// taken): blank lines and lines that start with "#" are passed over; a marketplace's item address
// without its scheme takes https (CompletedItemAddress). Repeats stay (ReadBatchAddresses drops them).
struct AddressLines {
    QStringList addresses;
    QList<int> badLines;  // the numbers (from 1) of the lines that are no http or https address
};
AddressLines ReadAddressLines(const QByteArray& bytes);

// The largest file of addresses that is read (--from, 从文件导入…).
inline constexpr qint64 kMaxAddressFileBytes = 16 * 1024 * 1024;

// What the batch will collect: "3 个宝贝", with what was dropped ("已去掉空行 1 行、重复 2 行、非网址 1 行").
QString BatchAddressNote(const BatchAddresses& batch);

// A part's count as a row shows it: the files saved, "saved/listed" when some failed.
QString PartCountText(const PartCount& count);

// An item's state: "完成", "已取消" or "失败: <reason>" (the first problem, and how many more).
QString CollectedItemState(const CollectedItem& item);

// The line that the command line writes for an item as it ends: its state, its title, the counts of
// its parts, its pictures by real type and its folder; then each problem on a line of its own.
QString CollectedItemLine(const CollectedItem& item);

// The closing sentence: "共 N 个宝贝，完成 X 个，失败 Y 个。" ("完成 X 个（其中已有，跳过 K 个）" when the
// target folder held some whole already), how many were not collected when the batch was cancelled,
// and "网站要求放慢，此后每次只采集了一个宝贝。" when the batch slowed down.
QString BatchSummary(const QList<CollectedItem>& items, int total);

// The addresses of the items that failed (neither complete nor cancelled), in order.
QStringList FailedAddresses(const QList<CollectedItem>& items);

// The command line's exit status for a batch that ran: 0 when every item gave its main pictures and
// every file it listed, 1 otherwise.
int BatchExitStatus(const QList<CollectedItem>& items, int total);
