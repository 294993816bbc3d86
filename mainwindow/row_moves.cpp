/*
 * Computes row orders as plain lists of old positions, without touching a table. Selected rows go
 * through a set first, which drops duplicates and numbers out of range and puts the rest in
 * ascending order, so the order of selection has no effect.
 */
#include "row_moves.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace {

QList<int> Identity(int rowCount)
{
    QList<int> order(std::max(rowCount, 0));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

std::set<int> ValidRows(int rowCount, const QList<int>& rows)
{
    std::set<int> valid;
    for (int row : rows) {
        if (row >= 0 && row < rowCount)
            valid.insert(row);
    }
    return valid;
}

} // namespace

QList<int> RowsMovedByStep(int rowCount, const QList<int>& selected, int step)
{
    QList<int> order = Identity(rowCount);
    const std::set<int> moving = ValidRows(rowCount, selected);
    const auto isMoving = [&moving](int row) { return moving.count(row) > 0; };
    if (step < 0) {
        // Top to bottom: each moving row swaps with an unmoving one above it.
        for (int position = 1; position < rowCount; ++position) {
            // Going downwards moves each row at most one place, and a block follows its first row:
            // with rows 1 and 2 of three selected, 0 1 2 becomes 1 0 2, then 1 2 0.
            if (isMoving(order[position]) && !isMoving(order[position - 1]))
                std::swap(order[position], order[position - 1]);
        }
    } else if (step > 0) {
        // Runs from the bottom up for the same reason; going down the list would carry one row all
        // the way to the end.
        for (int position = rowCount - 2; position >= 0; --position) {
            if (isMoving(order[position]) && !isMoving(order[position + 1]))
                std::swap(order[position], order[position + 1]);
        }
    }
    return order;
}

QList<int> RowsMovedBefore(int rowCount, const QList<int>& selected, int before)
{
    const std::set<int> moving = ValidRows(rowCount, selected);
    before = std::clamp(before, 0, std::max(rowCount, 0));
    QList<int> order;
    const auto addMoving = [&order, &moving] { order.append(QList<int>(moving.begin(), moving.end())); };
    for (int row = 0; row < rowCount; ++row) {
        // The target counts in old positions and may itself be a moving row: five rows with 1 and
        // 3 moved before 3 give 0 2 1 3 4.
        if (row == before)
            addMoving();
        if (!moving.count(row))
            order.append(row);
    }
    if (before == rowCount)
        addMoving();
    return order;
}

QList<int> NewPositions(const QList<int>& order, const QList<int>& rows)
{
    QList<int> positions;
    for (int position = 0; position < order.size(); ++position) {
        if (rows.contains(order[position]))
            positions.append(position);
    }
    return positions;
}
