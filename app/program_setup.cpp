/*
 * Sets process-wide Qt state: platform and renderer before the application object exists, names
 * after it.
 */
#include "program_setup.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QStandardPaths>

void PrepareRunWithoutWindow()
{
    // A variable set to nothing counts as unset here, so it gets offscreen too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void NameProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("dudeda"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantiro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DUDEDA_VERSION));
}

QString BrowsingProfileFolder()
{
    // Qt builds this location from the organisation and application names, so NameProgram must
    // have run or the path differs.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/browser");
}
