#pragma once

#include "list_history.h"
#include "picture_source.h"

#include <QObject>

class PictureList;
class QAction;
class QLabel;

// Keeps the picture list's state: its rows, the page they came from and the harvest's count beside
// it, and the earlier and later states that 撤销 and 重做 bring back, with the two actions
// enabled while they have a step to take.
class ListKeeper final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListKeeper)

public:
    ListKeeper(PictureList* list, QLabel* count, QAction* undo, QAction* redo, QObject* parent);

    ListState state() const;
    // Shows that state in the list and the count.
    void show(const ListState& state);
    // A change ends: when it left the list in another state than `before`, that can be undone;
    // `change` names it in the 撤销 and 重做 entries.
    void record(const ListState& before, const QString& change = {});
    // Shows that state in place of the list's, as a change that can be undone.
    void replace(const ListState& state, const QString& change);
    void undo();
    void redo();

    // The page the listed pictures came from, with its referrer policies.
    const PictureSource& source() const { return source_; }
    void setSource(const PictureSource& source);

signals:
    void sourceChanged(const PictureSource& source);
    // The list shows an earlier state again, or a later one.
    void stateShown();

private:
    void enableActions();

    PictureList* list_;
    QLabel* count_;
    QAction* undo_;
    QAction* redo_;
    ListHistory history_;
    PictureSource source_;
};
