#pragma once

class QWidget;
namespace Ui {
class Tfrmdudeda;
}

// The window's fonts and colours, the tab row, the list's columns and the tool panel's scrolling;
// `window` is the window that the controls belong to.
void ApplyWindowLook(Ui::Tfrmdudeda& ui, QWidget& window);
