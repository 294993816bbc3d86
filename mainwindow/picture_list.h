#pragma once

#include "list_rows.h"

#include <QList>
#include <QTableWidget>

// The picture list's table. Rows dragged out of it carry their pictures' addresses as links;
// dragged within it, or moved by Ctrl+↑ / Ctrl+↓, they ask the window to reorder them. It tells
// the window when the keyboard moved the current row or asked to delete. The 编号 header shows
// the sort arrow while the rows stand in the order of their captions.
class PictureList final : public QTableWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureList)

public:
    static constexpr int kAddressColumn = 1;
    static constexpr int kSizeColumn = 2;
    static constexpr int kPixelColumn = 3;

    explicit PictureList(QWidget* parent = nullptr);
    ~PictureList() override;

    // The selected rows' positions, ascending.
    QList<int> selectedRowNumbers() const;
    // Selects exactly these rows, the current row left on none.
    void selectRowNumbers(const QList<int>& rows);
    // No row selected and no current row.
    void selectNothing();

    // Replaces every row with these, nothing selected; each cell shows its whole text as its tip.
    void fill(const ListRows& rows);
    // The rows as they stand, each column's texts (an empty cell as an empty text).
    ListRows rows() const;
    // The listed addresses, top to bottom.
    QStringList addresses() const;
    // The selected rows' addresses, top to bottom.
    QStringList selectedAddresses() const;
    // Orders the rows by their captions (SortedRowOrder), each moving whole; the rows selected
    // before stay selected.
    void sortByCaption();
    // Puts the row that stood at order[i] at position i, each row whole; the selected rows and
    // the current row stay on their rows.
    void reorder(const QList<int>& order);

    // The size and pixel columns fit the longest texts of their kind.
    void fitColumns();

signals:
    void currentRowMovedByKey(int row);
    void deleteKeyPressed();
    // The user moved rows within the list: the new order, as reorder() takes it, and the move's
    // name for 撤销 and 重做.
    void moveRequested(const QList<int>& order, const QString& change);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showSortArrow();
    int dropRow(const QPoint& position) const;
};
