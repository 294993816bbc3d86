#pragma once

#include <QIcon>

// The program's icon in every size it ships (16 to 256 pixels), compiled into the program: the window's icon
// wherever the desktop does not take it from the installed icon theme.
QIcon ApplicationIcon();
