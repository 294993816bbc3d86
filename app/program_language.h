#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The program speaks Simplified Chinese, whatever the system's locale: its own texts, Qt's texts
// (message-box buttons, the folder dialog, the network's errors), the engine's menus and error
// pages, and dates.
QLocale ProgramLocale();

// The Accept-Language of the browsing pane's requests: the program's language first.
QString ProgramAcceptLanguage();

// Makes the program's locale the default one, which dates and the engine's own pages follow, and
// installs Qt's and the engine's translations for it into the application, which owns them.
// Returns the catalogues that loaded: "qtbase" and "qtwebengine" where they are installed. Call
// before the first web engine profile is made.
QStringList UseProgramLanguage(QCoreApplication& app);
