#pragma once

#include <QString>
#include <QStringList>

// What the program does for its command line: start the window, or answer on the terminal and end.
struct CommandLineOutcome
{
    bool startWindow = true;
    QString standardOutput; // the answer, when the window does not start; the program then ends with 0
};

// Reads the program's arguments (the program's own name first). --help/-h/--help-all and --version/-v are answered
// here, without a window or a display. Every other argument is left to Qt and to the browser engine, which
// take options of their own (-platform, -style, --disable-gpu, ...), so an unknown one still starts the window.
CommandLineOutcome ReadCommandLine(const QStringList& arguments, const QString& applicationName,
                                   const QString& version);
