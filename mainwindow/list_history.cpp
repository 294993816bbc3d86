/*
 * Keeps two stacks of steps. A step taken off one puts the caller's current state on the other
 * under the same change name, so undo and redo mirror each other.
 */
#include "list_history.h"

#include <algorithm>
#include <utility>

QString UndoText(const QString& change)
{
    return QStringLiteral("撤销") + change;
}

QString RedoText(const QString& change)
{
    return QStringLiteral("重做") + change;
}

ListHistory::ListHistory(int depth) : depth_(std::max(depth, 1)) {}

void ListHistory::record(ListState before, QString change)
{
    undo_.append({std::move(before), std::move(change)});
    if (undo_.size() > depth_)
        undo_.removeFirst();
    redo_.clear();
}

std::optional<ListState> ListHistory::undo(ListState current)
{
    if (undo_.isEmpty())
        return std::nullopt;
    Step earlier = undo_.takeLast();
    redo_.append({std::move(current), earlier.change});
    return std::move(earlier.state);
}

std::optional<ListState> ListHistory::redo(ListState current)
{
    if (redo_.isEmpty())
        return std::nullopt;
    Step later = redo_.takeLast();
    // No trim is needed: redo only returns steps that undo took from here, so both stacks together
    // stay within the depth.
    undo_.append({std::move(current), later.change});
    return std::move(later.state);
}
