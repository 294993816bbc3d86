#pragma once

class QSize;
class QWidget;

// Puts the window where the user left it last time, as far as that lies on its screen now, or
// else where a window of the design size (its client area, menu bar included) opens: centred
// when it fits, maximised when not.
void PlaceOnScreen(QWidget& window, const QSize& design);
