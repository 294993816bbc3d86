#include "picture_list.h"

#include "list_rules.h"

#include <QKeyEvent>
#include <QMimeData>

#include <set>

PictureList::PictureList(QWidget* parent) : QTableWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

QList<int> PictureList::selectedRowNumbers() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PictureList::selectRowNumbers(const QList<int>& rows)
{
    selectNothing();
    QItemSelection selection;
    for (int row : rows)
        selection.select(model()->index(row, 0), model()->index(row, columnCount() - 1));
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

void PictureList::selectNothing()
{
    selectionModel()->clear();
    setCurrentIndex(QModelIndex());
}

void PictureList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit deleteKeyPressed();
        return;
    }
    const int before = currentRow();
    QTableWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        emit currentRowMovedByKey(currentRow());
}

QStringList PictureList::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

QMimeData* PictureList::mimeData(const QList<QTableWidgetItem*>& items) const
{
    std::set<int> rows;
    for (const QTableWidgetItem* item : items) {
        if (item)  // a cell that holds nothing comes as no item
            rows.insert(item->row());
    }
    QStringList addresses;
    for (int row : rows) {
        if (const QTableWidgetItem* address = item(row, kAddressColumn))
            addresses.append(address->text());
    }
    const QList<QUrl> urls = DragUrls(addresses);
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;  // the drag takes it over
    data->setUrls(urls);
    QStringList lines;
    for (const QUrl& url : urls)
        lines.append(url.toString(QUrl::FullyEncoded));
    data->setText(lines.join(u'\n'));
    return data;
}
