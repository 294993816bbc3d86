#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

// The program's settings file: INI, organisation "Vantiro", application "dudeda", in the user's
// configuration folder. Every part of the program that remembers something uses this one file.
std::unique_ptr<QSettings> ProgramSettings();

// What the window remembers between runs, in the group "window" of the settings file.
QString LastSaveFolder();
void RememberSaveFolder(const QString& folder);
QByteArray SavedWindowGeometry();
void RememberWindowGeometry(const QByteArray& geometry);
