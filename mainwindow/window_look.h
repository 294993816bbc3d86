#pragma once

#include <QString>

class QPalette;
class QWidget;
namespace Ui {
class MainWindow;
}

// The gauge's style sheet for a palette: its background, border, text and fill as GaugeColoursOf
// gives them, so that the percentage reads on the fill as well as beside it.
QString GaugeStyleSheet(const QPalette& palette);

// The window's fonts and colours, the tab row, the list's columns and the tool panel's scrolling;
// `window` is the window that the controls belong to.
void ApplyWindowLook(Ui::MainWindow& ui, QWidget& window);
