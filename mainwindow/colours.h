#pragma once

#include <QColor>

class QPalette;

// The red of the window's counts and warnings on a background: pure red on a light one, a lighter
// red on a dark one (a dark desktop theme), so that the text stays readable on both.
QColor RedOn(const QColor& background);

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white), by their relative
// luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// The gauge's colours on a palette: the background, border and text of the palette's own fields,
// and a fill of the palette's highlight, brought toward the background just as far as the text
// needs to read on it as well as body text should (a contrast of 4.5).
struct GaugeColours {
    QColor background;
    QColor border;
    QColor fill;
    QColor text;
};
GaugeColours GaugeColoursOf(const QPalette& palette);
