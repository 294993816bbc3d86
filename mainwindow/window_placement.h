#pragma once

class QSize;
class QWidget;

// Puts the window where the user left it last time, as far as that lies on its screen now, or
// else where a window of the design size (its client area, menu bar included) opens: centred
// when it fits, maximised when not.
void PlaceOnScreen(QWidget& window, const QSize& design);

// Gives a dialog its wanted size where the screen of `over` (or its own) has room for it, else the
// largest that fits, and centres it over `over` as far as the screen lets it.
void PlaceDialogOnScreen(QWidget& dialog, const QSize& wanted, const QWidget* over);
