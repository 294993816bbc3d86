/*
 * Reads and writes the window's remembered values in one INI file. Each function opens a QSettings
 * for a single access, and its destructor writes out what was changed.
 */
#include "window_settings.h"

#include <QSettings>

namespace {

const QString kSaveFolderKey = QStringLiteral("window/lastSaveFolder");
const QString kGeometryKey = QStringLiteral("window/geometry");

} // namespace

std::unique_ptr<QSettings> ProgramSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"),
                                       QStringLiteral("dudeda"));
}

QString LastSaveFolder()
{
    // A key not yet written gives an invalid QVariant, which becomes an empty string.
    return ProgramSettings()->value(kSaveFolderKey).toString();
}

void RememberSaveFolder(const QString& folder)
{
    ProgramSettings()->setValue(kSaveFolderKey, folder);
}

QByteArray SavedWindowGeometry()
{
    return ProgramSettings()->value(kGeometryKey).toByteArray();
}

void RememberWindowGeometry(const QByteArray& geometry)
{
    ProgramSettings()->setValue(kGeometryKey, geometry);
}
