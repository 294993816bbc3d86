/*
 * Joins the history to the widgets. Rows and count are read from the list and the label at each
 * call, while the source is held here. show() writes all three without touching the history; its
 * callers decide what is recorded.
 */
#include "list_keeper.h"

#include "picture_list.h"

#include <QAction>
#include <QLabel>

ListKeeper::ListKeeper(PictureList* list, QLabel* count, QAction* undo, QAction* redo, QObject* parent)
    : QObject(parent), list_(list), count_(count), undo_(undo), redo_(redo)
{
}

ListState ListKeeper::state() const
{
    return {list_->rows(), source_, count_->text()};
}

void ListKeeper::show(const ListState& state)
{
    list_->fill(state.rows);
    setSource(state.source);
    count_->setText(state.count);
    emit stateShown();
}

void ListKeeper::record(const ListState& before, const QString& change)
{
    // An unchanged list adds no step, which also spares the redo steps that a new record would
    // clear.
    if (state() != before)
        history_.record(before, change);
    enableActions();
}

void ListKeeper::replace(const ListState& state, const QString& change)
{
    // Must be taken before show() overwrites the widgets; record() then compares it with what they
    // hold.
    const ListState before = this->state();
    show(state);
    record(before, change);
}

void ListKeeper::undo()
{
    if (const std::optional<ListState> earlier = history_.undo(state()))
        show(*earlier);
    enableActions();
}

void ListKeeper::redo()
{
    if (const std::optional<ListState> later = history_.redo(state()))
        show(*later);
    enableActions();
}

void ListKeeper::setSource(const PictureSource& source)
{
    source_ = source;
    emit sourceChanged(source_);
}

void ListKeeper::enableActions()
{
    undo_->setEnabled(history_.canUndo());
    redo_->setEnabled(history_.canRedo());
    undo_->setText(UndoText(history_.undoChange()));
    redo_->setText(RedoText(history_.redoChange()));
}
