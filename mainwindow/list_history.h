#pragma once

#include "list_rows.h"
#include "picture_source.h"

#include <QList>
#include <QString>

#include <optional>

// What the picture list holds at one moment: its rows, the page they came from (the Referer of
// their previews and of the save) and the harvest's count beside the list.
struct ListState {
    ListRows rows;
    PictureSource source;
    QString count;

    friend bool operator==(const ListState&, const ListState&) = default;
};

// What the 撤销 and 重做 entries say for a change of that name: "撤销删除 3 行", "重做上移";
// for none, "撤销" and "重做".
QString UndoText(const QString& change);
QString RedoText(const QString& change);

// The list's earlier and later states for 撤销 and 重做. Each change of the list records the
// state it left; undoing gives that state back and keeps the one it replaced for a redo. A new
// change forgets what could be redone. The oldest states go once there are more than the depth.
class ListHistory {
public:
    static constexpr int kDefaultDepth = 50;

    explicit ListHistory(int depth = kDefaultDepth);

    // A change left the list in another state than before; `before` is what it was, `change`
    // names the change as the 撤销 and 重做 entries tell it ("删除 3 行", "上移"; empty: none).
    void record(ListState before, QString change = {});

    bool canUndo() const { return !undo_.isEmpty(); }
    bool canRedo() const { return !redo_.isEmpty(); }
    int undoSteps() const { return int(undo_.size()); }
    // The name of the change that the next undo takes back, or the next redo makes again.
    QString undoChange() const { return undo_.isEmpty() ? QString() : undo_.last().change; }
    QString redoChange() const { return redo_.isEmpty() ? QString() : redo_.last().change; }

    // The state to show instead of `current`, which is kept for the way back; nothing when there
    // is no step in that direction.
    std::optional<ListState> undo(ListState current);
    std::optional<ListState> redo(ListState current);

private:
    // A state to go back (or forth) to, and the change that leads from it.
    struct Step {
        ListState state;
        QString change;
    };

    int depth_;
    QList<Step> undo_;  // oldest first
    QList<Step> redo_;  // the next redo last
};
