#include "list_history.h"

#include <algorithm>
#include <utility>

ListHistory::ListHistory(int depth) : depth_(std::max(depth, 1)) {}

void ListHistory::record(ListState before)
{
    undo_.append(std::move(before));
    if (undo_.size() > depth_)
        undo_.removeFirst();
    redo_.clear();
}

std::optional<ListState> ListHistory::undo(ListState current)
{
    if (undo_.isEmpty())
        return std::nullopt;
    redo_.append(std::move(current));
    return undo_.takeLast();
}

std::optional<ListState> ListHistory::redo(ListState current)
{
    if (redo_.isEmpty())
        return std::nullopt;
    undo_.append(std::move(current));
    return redo_.takeLast();
}
