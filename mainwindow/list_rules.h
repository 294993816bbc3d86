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
