#pragma once

#include <QList>

// How moving rows of the picture list orders them. Each function gives the new order as the old
// position of the row at each new position; the rows not moved keep their order around the moved
// ones, and the moved ones keep theirs among themselves.

// The selected rows one step up (step -1) or down (+1), as Ctrl+↑ and Ctrl+↓ move them. A block
// that stands at the top (or bottom) already stays; the other selected rows still move.
QList<int> RowsMovedByStep(int rowCount, const QList<int>& selected, int step);

// The selected rows dropped before the row at `before` (rowCount: after the last row), as a drag
// within the list leaves them.
QList<int> RowsMovedBefore(int rowCount, const QList<int>& selected, int before);

// Where the rows at `rows` stand in the new order.
QList<int> NewPositions(const QList<int>& order, const QList<int>& rows);
