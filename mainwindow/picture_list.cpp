/*
 * Shows the listed pictures as table rows of caption, address, size and pixel texts, and turns
 * ListRows into cells and back. Reordering takes two steps: a drop or Ctrl with Up or Down only
 * emits moveRequested with a row order, and reorder() applies an order handed to it, taking the
 * selection and the current row along. A drag carries the addresses as links and text besides the
 * row numbers a drop here reads. The sort arrow is worked out from the captions.
 */
#include "picture_list.h"

#include "list_rules.h"
#include "row_moves.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <numeric>
#include <set>

namespace {

// Rows dragged within the list carry their positions in this format, besides their addresses.
const QString kRowsFormat = QStringLiteral("application/x-vantiro-dudeda-rows");

QByteArray RowsPayload(const std::set<int>& rows)
{
    QStringList numbers;
    for (int row : rows)
        numbers.append(QString::number(row));
    return numbers.join(u',').toLatin1();
}

// Pieces that are no number are dropped: "2,x,5" gives 2 and 5, and an empty payload, which splits
// into one empty piece, gives no rows.
QList<int> RowsOfPayload(const QByteArray& payload)
{
    QList<int> rows;
    for (const QByteArray& number : payload.split(',')) {
        bool ok = false;
        const int row = number.toInt(&ok);
        if (ok)
            rows.append(row);
    }
    return rows;
}

// The widest texts of the size and pixel columns: a size of several megabytes, and a picture
// of four-digit height.
const QStringList kWidestSizeTexts = {QStringLiteral("1.57M"), QStringLiteral("999.9K"), QStringLiteral("主图")};
const QStringList kWidestPixelTexts = {QStringLiteral("750×1100"), QStringLiteral("8888×8888")};

} // namespace

PictureList::PictureList(QWidget* parent) : QTableWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::CopyAction);
    // A cut address keeps its file name in sight. Rows are one line high: a wrapped address would
    // be cut at its last visible line instead, where a "-" or "/" broke it.
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    horizontalHeader()->setSortIndicatorShown(true);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &PictureList::showSortArrow);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &PictureList::showSortArrow);
    connect(model(), &QAbstractItemModel::modelReset, this, &PictureList::showSortArrow);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section) {
        // A header click flips the arrow before the window sorts; the rows' order alone sets it.
        if (section != 0 || horizontalHeader()->sortIndicatorOrder() != Qt::AscendingOrder)
            QMetaObject::invokeMethod(this, &PictureList::showSortArrow, Qt::QueuedConnection);
    });
    showSortArrow();
}

PictureList::~PictureList()
{
    // The table empties its model as it goes, after this part of it is gone.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(horizontalHeader(), nullptr, this, nullptr);
}

// Only rows with every column selected count. The selection model promises no order, so the sort
// gives callers the rows from top to bottom.
QList<int> PictureList::selectedRowNumbers() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// All rows go in as one selection change. The current cell is left unset; reorder() puts it back
// itself.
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

// The captions set the number of rows; where another list is shorter, value() gives an empty text.
// The order of the four texts must agree with kAddressColumn, kSizeColumn and kPixelColumn, by
// which rows() reads them back.
void PictureList::fill(const ListRows& rows)
{
    clearSelection();
    setRowCount(0);
    setRowCount(int(rows.captions.size()));
    for (int row = 0; row < rows.captions.size(); ++row) {
        const QString texts[4] = {rows.captions[row], rows.addresses.value(row), rows.sizeTexts.value(row),
                                  rows.pixelTexts.value(row)};
        for (int column = 0; column < 4; ++column) {
            // A cell too narrow for its text shows the whole of it when the mouse rests on it.
            auto* cell = new QTableWidgetItem(texts[column]);
            cell->setToolTip(texts[column]);
            setItem(row, column, cell);
        }
    }
    // The arrow was last worked out when the rows were inserted, still without cells, and setting
    // cells sends no such signal.
    showSortArrow();
}

ListRows PictureList::rows() const
{
    const auto text = [this](int row, int column) {
        const QTableWidgetItem* cell = item(row, column);
        return cell ? cell->text() : QString();
    };
    ListRows listed;
    for (int row = 0; row < rowCount(); ++row) {
        listed.captions.append(text(row, 0));
        listed.addresses.append(text(row, kAddressColumn));
        listed.sizeTexts.append(text(row, kSizeColumn));
        listed.pixelTexts.append(text(row, kPixelColumn));
    }
    return listed;
}

QStringList PictureList::addresses() const
{
    QStringList listed;
    for (int row = 0; row < rowCount(); ++row)
        listed.append(item(row, kAddressColumn)->text());
    return listed;
}

QStringList PictureList::selectedAddresses() const
{
    QStringList listed;
    for (int row : selectedRowNumbers()) {
        if (const QTableWidgetItem* address = item(row, kAddressColumn))
            listed.append(address->text());
    }
    return listed;
}

void PictureList::sortByCaption()
{
    QStringList captions;
    for (int row = 0; row < rowCount(); ++row)
        captions.append(item(row, 0) ? item(row, 0)->text() : QString());
    reorder(SortedRowOrder(captions));
}

// order[position] is the old row that comes to stand at position: {2, 0, 1} puts old row 2 first,
// then 0 and 1. It must name each old row exactly once, since a taken cell belongs to the table
// again only when set back. An order of the wrong length changes nothing.
void PictureList::reorder(const QList<int>& order)
{
    const int columns = columnCount();
    if (order.size() != rowCount())
        return;
    // Selection and current cell belong to positions and don't travel with the items, so both are
    // noted here and translated after the move.
    const QList<int> selectedBefore = selectedRowNumbers();
    const int currentBefore = currentRow();
    const int currentColumnBefore = std::max(currentColumn(), 0);
    // All cells are taken out before one is put back: setItem() deletes the item it replaces,
    // which would destroy rows still waiting to be moved.
    QList<QList<QTableWidgetItem*>> taken;
    for (int row = 0; row < rowCount(); ++row) {
        QList<QTableWidgetItem*> items;
        for (int column = 0; column < columns; ++column)
            items.append(takeItem(row, column));
        taken.append(items);
    }
    for (int position = 0; position < order.size(); ++position) {
        for (int column = 0; column < columns; ++column)
            setItem(position, column, taken[order[position]][column]);
    }
    const QList<int> selectedAfter = NewPositions(order, selectedBefore);
    selectRowNumbers(selectedAfter);
    // selectRowNumbers() cleared the current cell; NoUpdate brings it back without touching the
    // selection just made.
    if (currentBefore >= 0) {
        const QList<int> current = NewPositions(order, {currentBefore});
        if (!current.isEmpty())
            selectionModel()->setCurrentIndex(model()->index(current.front(), currentColumnBefore),
                                              QItemSelectionModel::NoUpdate);
    }
    showSortArrow();
}

// Columns only grow, as the present width is among the maxima. With a style margin of 2, margins
// is 2 * (2 + 1) + 8 = 14, so a sample text 60 wide asks for 74, and a column already 100 wide
// stays so.
void PictureList::fitColumns()
{
    // A cell's text stands between the style's margins on either side.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    const auto widest = [this](const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, fontMetrics().horizontalAdvance(text));
        return width;
    };
    const auto fit = [&](int column, const QStringList& texts) {
        const QTableWidgetItem* caption = horizontalHeaderItem(column);
        const int headerWidth = caption ? horizontalHeader()->fontMetrics().horizontalAdvance(caption->text()) + margins : 0;
        setColumnWidth(column, std::max({columnWidth(column), widest(texts) + margins, headerWidth}));
    };
    fit(kSizeColumn, kWidestSizeTexts);
    fit(kPixelColumn, kWidestPixelTexts);
}

// The arrow shows only when sorting by caption would leave each row in place, that is when the
// order equals 0, 1, 2 and so on. For {1, 0} the section becomes -1, which hides it.
void PictureList::showSortArrow()
{
    QStringList captions;
    for (int row = 0; row < rowCount(); ++row)
        captions.append(item(row, 0) ? item(row, 0)->text() : QString());
    const QList<int> sorted = SortedRowOrder(captions);
    QList<int> identity(sorted.size());
    std::iota(identity.begin(), identity.end(), 0);
    QHeaderView* header = horizontalHeader();
    // Unblocked, section -1 would send sortIndicatorChanged, whose handler queues this method
    // again.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(sorted == identity ? 0 : -1, Qt::AscendingOrder);
}

void PictureList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit deleteKeyPressed();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        emit moveRequested(RowsMovedByStep(rowCount(), selectedRowNumbers(), step), ListChange::Moved(step));
        return;
    }
    // Comparing the row before and after the base class's handling leaves out keys that change
    // nothing, such as Up on the first row.
    const int before = currentRow();
    QTableWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        emit currentRowMovedByKey(currentRow());
}

QStringList PictureList::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain"), kRowsFormat};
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
    // Without data the view starts no drag, so rows that yield no URL can't be moved by mouse
    // either.
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;  // the drag takes it over
    data->setUrls(urls);
    QStringList lines;
    for (const QUrl& url : urls)
        lines.append(url.toString(QUrl::FullyEncoded));
    data->setText(lines.join(u'\n'));
    data->setData(kRowsFormat, RowsPayload(rows));
    return data;
}

void PictureList::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the list's own rows are dropped on it; a link from elsewhere adds nothing.
    if (!event->mimeData()->hasFormat(kRowsFormat)) {
        event->ignore();
        return;
    }
    QTableWidget::dragEnterEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureList::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(kRowsFormat)) {
        event->ignore();
        return;
    }
    QTableWidget::dragMoveEvent(event);  // the drop line and the scrolling near the edges
    // A copy for the drag: the rows move here, and none is removed when the drag ends.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureList::dropEvent(QDropEvent* event)
{
    // The base class's dropEvent(), which would write the dragged data into cells, isn't called,
    // so its tidying is done here, the repaint wiping the drop line. It comes before the format
    // check, so a refused drop is tidied up too.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (!event->mimeData()->hasFormat(kRowsFormat)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QList<int> dragged = RowsOfPayload(event->mimeData()->data(kRowsFormat));
    emit moveRequested(RowsMovedBefore(rowCount(), dragged, dropRow(event->position().toPoint())), ListChange::Dragged());
}

// Gives the gap a drop falls into, from 0 above the first row to rowCount() below the last,
// numbered as before the move. The upper half of a row means before it, the lower half after it:
// row 3 from y 60 to 89 has its centre at 74, so 73 gives 3 and 74 gives 4.
int PictureList::dropRow(const QPoint& position) const
{
    const int row = rowAt(position.y());
    if (row < 0)
        return position.y() < 0 ? 0 : rowCount();
    const QRect rect = visualRect(model()->index(row, 0));
    return position.y() < rect.center().y() ? row : row + 1;
}
