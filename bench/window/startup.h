#pragma once

#include <QList>
#include <QString>

// Start-up of the real program: from the moment its process is started to the first screen grab
// that shows its window as it stands once start-up is over (home page loaded and painted).
//
// A first launch, not counted, warms the program's profile folders and gives the reference: the
// window's picture once ten seconds have passed and the screen has stayed the same for two. The
// measured launches then grab the window's area every few milliseconds and stop at the first
// grab that matches the reference, the status bar's clock and a blinking text cursor aside.
struct StartupFigures {
    QList<double> seconds;     // one per measured launch
    QList<double> firstPaint;  // when any of the window first showed on the screen, per launch
    QList<double> cpuSeconds;  // CPU time of the program and its WebEngine processes until painted
    QString problem;           // why it stopped early, if it did
};

// referencePath, when given, receives the reference picture, to check what was waited for.
StartupFigures MeasureStartup(const QString& program, int launches, const QString& referencePath = {});
