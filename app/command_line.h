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
    // --items-at-once N (1 to 6) and --pause SECONDS (0 to 60): how many items are under way at
    // once, and how long each waits after the one before it began.
    int itemsAtOnce = 3;
    int pauseSeconds = 0;
    // --from FILE: more addresses, one a line, read from the file ("-": the standard input).
    QString addressFile;

    // --item-links ADDRESS: the item links of the page at the address, one a line.
    bool itemLinks = false;
    QString itemLinksAddress;

    // --verbose: the browser engine's start-up lines are printed as it writes them.
    bool verbose = false;
};

// Reads the program's arguments (the program's own name first). --help/-h/--help-all and --version/-v are answered
// here, without a window or a display, in Chinese and English (UsageText), and so is a --collect-items without a
// folder or addresses (--from FILE gives them too), a --from without --collect-items, or with an argument after
// it that is no http or https address (exit status 2), and an --item-links without one http or https address. Qt's own
// options (-platform xcb, -style Fusion, ...), the browser engine's common switches (--disable-gpu, ...) and every
// argument after --webEngineArgs are passed on; any other option (a misspelt one) is refused with the usage on the
// standard error and exit status 2, before any window opens.
CommandLineOutcome ReadCommandLine(const QStringList& arguments, const QString& applicationName,
                                   const QString& version);

// The options of the program, each told in Chinese and in English, as --help prints them.
QString UsageText(const QString& applicationName);

// The first of the arguments (the program's name left out) that is an option neither of the program, nor of Qt,
// nor of the browser engine as above; empty when there is none.
QString UnknownOption(const QStringList& arguments);
