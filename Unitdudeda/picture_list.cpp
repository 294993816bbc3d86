/*
 * Shows harvested pictures in a table and hands their addresses out as a list or as drag data.
 * Captions stand in column 0 and addresses in kAddressColumn; fill writes the cells that
 * addresses, sortByCaption and mimeData read back. Selection belongs to row positions, not to
 * pictures, so sorting has to work out the new positions and select them again.
 */
#include "picture_list.h"

#include "list_rules.h"

#include <QKeyEvent>
#include <QMimeData>

#include <set>

PictureList::PictureList(QWidget* parent) : QTableWidget(parent)
{
    // Rows can be dragged out but nothing dropped in. Copying is the default because the view
    // clears or removes dragged cells after a move.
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
    // Each range spans all columns, because selectedRows() reports only rows that are selected in
    // full.
    for (int row : rows)
        selection.select(model()->index(row, 0), model()->index(row, columnCount() - 1));
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

void PictureList::selectNothing()
{
    selectionModel()->clear();
    setCurrentIndex(QModelIndex());
}

void PictureList::fill(const ListRows& rows)
{
    clearSelection();
    setRowCount(0);
    // The captions set the row count, so addresses and sizeTexts must be at least as long;
    // pixelTexts may be shorter, and value() then gives empty text.
    setRowCount(int(rows.captions.size()));
    for (int row = 0; row < rows.captions.size(); ++row) {
        const QString texts[4] = {rows.captions[row], rows.addresses[row], rows.sizeTexts[row],
                                  rows.pixelTexts.value(row)};
        for (int column = 0; column < 4; ++column) {
            // A cell too narrow for its text shows the whole of it when the mouse rests on it.
            auto* cell = new QTableWidgetItem(texts[column]);
            cell->setToolTip(texts[column]);
            setItem(row, column, cell);
        }
    }
}

QStringList PictureList::addresses() const
{
    QStringList listed;
    for (int row = 0; row < rowCount(); ++row)
        listed.append(item(row, kAddressColumn)->text());
    return listed;
}

void PictureList::sortByCaption()
{
    const int columns = columnCount();
    const QList<int> selectedBefore = selectedRowNumbers();
    QStringList captions;
    QList<QList<QTableWidgetItem*>> rows;
    for (int row = 0; row < rowCount(); ++row) {
        captions.append(item(row, 0) ? item(row, 0)->text() : QString());
        QList<QTableWidgetItem*> items;
        // takeItem hands the cell over without deleting it, so the table can be refilled in the
        // new order without copying.
        for (int column = 0; column < columns; ++column)
            items.append(takeItem(row, column));
        rows.append(items);
    }
    const QList<int> order = SortedRowOrder(captions);
    QList<int> selectedAfter;
    // order[position] is the old row that moves to position, and must name each old row once or
    // its cells are lost. With order {2, 0, 1} and old row 0 selected, position 1 is selected
    // afterwards.
    for (int position = 0; position < order.size(); ++position) {
        for (int column = 0; column < columns; ++column)
            setItem(position, column, rows[order[position]][column]);
        if (selectedBefore.contains(order[position]))
            selectedAfter.append(position);
    }
    selectRowNumbers(selectedAfter);
}

void PictureList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit deleteKeyPressed();
        return;
    }
    // The base class moves the current row, so comparing before and after tells a real move: Up in
    // the top row emits nothing.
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
    // A drag brings one item per selected cell; the set reduces them to one entry per row, in
    // ascending order.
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
    // Without data the view starts no drag.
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
