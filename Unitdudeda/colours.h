#pragma once

#include <QColor>

// The red of the window's counts and warnings on a background: pure red on a light one, a lighter
// red on a dark one (a dark desktop theme), so that the text stays readable on both.
QColor RedOn(const QColor& background);
