#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where the window opens on a screen.
struct WindowPlacement {
    QRect geometry;          // the window's own area, frame excluded; its size when not maximised
    bool maximised = false;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// A window of the design size (its frame around it) opens centred in the screen's available
// area when it fits there; otherwise it opens maximised, and its normal size is the largest that
// fits.
WindowPlacement OpeningPlacement(const QRect& available, const QSize& designSize, const QMargins& frame);

// A remembered window area brought inside the available area: made smaller where it is larger
// than the area, then moved in, so that its title bar and menu are on the screen.
QRect FitInside(const QRect& geometry, const QRect& available, const QMargins& frame);
