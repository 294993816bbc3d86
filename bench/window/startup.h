#pragma once

#include <QList>
#include <QString>

// Start-up of the real program: from the moment its process is started to the first screen grab
// that shows its window as it stands once start-up is over (home page loaded and painted).
//
// A first launch, not counted, warms the program's profile folders and gives the reference: the
// window's picture once the screen has stayed the same for two seconds. The measured launches
// then grab the screen every few milliseconds and stop at the first grab that matches the
// reference, the status bar's clock and a blinking text cursor aside.
struct StartupFigures {
    QList<double> seconds;  // one per measured launch
    QString problem;        // why it stopped early, if it did
};

StartupFigures MeasureStartup(const QString& program, int launches);
