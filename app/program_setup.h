#pragma once

#include <QString>

// What every run of the program sets up alike, with the window or without it.

// Runs without the window draw into memory, unless QT_QPA_PLATFORM names a platform, and their
// browser pages render in software, so that no display is needed. Before the QApplication is made.
void PrepareRunWithoutWindow();

// The program's names (organisation Vantiro, application dudeda, its version), which its settings,
// the browsing profile and its folders follow. Once the QApplication stands.
void NameProgram();

// Where the browsing pane's profile keeps its cookies and cache; runs without the window use the
// same, so a user logged in there is logged in here.
QString BrowsingProfileFolder();
