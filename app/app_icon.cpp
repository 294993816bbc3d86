/*
 * Builds one icon from the PNG in each size folder of the compiled-in resources, so a new size
 * needs no change here.
 */
#include "app_icon.h"

#include <QDir>

QIcon ApplicationIcon()
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons/hicolor"));
    for (const QString& size : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        icon.addFile(sizes.filePath(size + QStringLiteral("/" DUDEDA_APP_ID ".png")));
    return icon;
}
