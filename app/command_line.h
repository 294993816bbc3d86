#pragma once

#include <QString>
#include <QStringList>

// What the program does for its command line: start the window, answer on the terminal and end,
// or collect whole items without the window.
struct CommandLineOutcome
{
    bool startWindow = true;
    QString standardOutput; // the answer, when the window does not start
    QString standardError;  // what was wrong with the arguments
    int exitCode = 0;       // the program's status after the answer: 0, or 2 for bad usage

    // --collect-items FOLDER ADDRESS...: the items at the addresses go into the folder.
    bool collectItems = false;
    QString itemFolder;
    QStringList itemAddresses;
};

// Reads the program's arguments (the program's own name first). --help/-h/--help-all and --version/-v are answered
// here, without a window or a display, and so is a --collect-items without a folder or addresses, or with an argument
// after it that is no http or https address (exit status 2). Every other argument is left to Qt and to the browser
// engine, which take options of their own (-platform, -style, --disable-gpu, ...), so an unknown one still starts the
// window.
CommandLineOutcome ReadCommandLine(const QStringList& arguments, const QString& applicationName,
                                   const QString& version);
