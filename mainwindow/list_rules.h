#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Rules of the picture list, as plain functions of its texts.

// The question before a delete: the count of rows is named when more than one is selected.
QString DeleteQuestion(int selectedRows);

// The order that a header click gives the rows: positions of the captions, sorted ascending by the
// locale-aware caption comparison; rows of equal captions keep their order.
QList<int> SortedRowOrder(const QStringList& captions);

// The addresses that rows dragged out of the list carry: plain http and https addresses only,
// in the rows' order; anything else a page supplied stays behind.
QList<QUrl> DragUrls(const QStringList& addresses);

// The status bar's count of the list's rows.
QString RowCountText(int rows);

// The names that the 撤销 and 重做 entries give the list's changes.
namespace ListChange {
QString Deleted(int rows);           // "删除 3 行"
QString Moved(int step);             // -1: "上移", +1: "下移"
inline QString Dragged() { return QStringLiteral("移动"); }
inline QString Sorted() { return QStringLiteral("排序"); }
inline QString Harvested() { return QStringLiteral("解析图片"); }
inline QString ItemPictures() { return QStringLiteral("采集主图及颜色图"); }
inline QString Restored() { return QStringLiteral("恢复上次的列表"); }
} // namespace ListChange
