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

// Room left for the window system's frame around a window before the frame is known: the sides,
// a title bar above, a border below.
inline const QMargins kFrameRoom(8, 32, 8, 8);

// A window of the design size (its frame around it) opens centred in the screen's available
// area when it fits there; otherwise it opens maximised, and its normal size is the largest that
// fits.
WindowPlacement OpeningPlacement(const QRect& available, const QSize& designSize, const QMargins& frame);

// A remembered window area brought inside the available area: made smaller where it is larger
// than the area, then moved in, so that its title bar and menu are on the screen.
QRect FitInside(const QRect& geometry, const QRect& available, const QMargins& frame);
