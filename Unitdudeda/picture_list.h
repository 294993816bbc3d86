#pragma once

#include "list_rows.h"

#include <QList>
#include <QTableWidget>

// The picture list's table. Rows dragged out of it carry their pictures' addresses as links, and
// it tells the window when the keyboard moved the current row or asked to delete.
class PictureList final : public QTableWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureList)

public:
    static constexpr int kAddressColumn = 1;

    explicit PictureList(QWidget* parent = nullptr);

    // The selected rows' positions, ascending.
    QList<int> selectedRowNumbers() const;
    // Selects exactly these rows, the current row left on none.
    void selectRowNumbers(const QList<int>& rows);
    // No row selected and no current row.
    void selectNothing();

    // Replaces every row with these, nothing selected; each cell shows its whole text as its tip.
    void fill(const ListRows& rows);
    // The listed addresses, top to bottom.
    QStringList addresses() const;
    // Orders the rows by their captions (SortedRowOrder), each moving whole; the rows selected
    // before stay selected.
    void sortByCaption();

signals:
    void currentRowMovedByKey(int row);
    void deleteKeyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override;
};
