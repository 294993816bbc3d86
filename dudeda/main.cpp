// The program block: starts the application with its one window and runs it until it ends.

#include "Unitdudeda.h"
#include "app_icon.h"
#include "command_line.h"
#include "cookie_mirror.h"
#include "dialogs.h"
#include "item_collection_run.h"
#include "network.h"
#include "scene_backend.h"
#include "shell.h"
#include "webengine_browser.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTranslator>
#include <QWebEngineProfile>

#include <cstdio>

int main(int argc, char* argv[])
{
    // --help and --version answer on the terminal before anything graphical starts, so they work with no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineOutcome command =
        ReadCommandLine(arguments, QStringLiteral("dudeda"), QStringLiteral(DUDEDA_VERSION));
    if (command.collectItems)
        return RunItemCollection(argc, argv, command.itemFolder, command.itemAddresses);
    if (!command.startWindow) {
        std::fputs(command.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(command.standardError.toLocal8Bit().constData(), stderr);
        return command.exitCode;
    }

    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dudeda"));
    QApplication::setOrganizationName(QStringLiteral("Vantiro"));
    QApplication::setApplicationVersion(QStringLiteral(DUDEDA_VERSION));
    // The desktop entry's name: Wayland's app id, so the dock shows the entry's name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral(DUDEDA_APP_ID));
    QApplication::setWindowIcon(ApplicationIcon());
    // Without a real GPU the web panes are drawn in software directly, not through a software OpenGL.
    ChooseSceneBackend();

    // Qt's own dialogs (buttons, the folder chooser) speak the user's language where Qt has it.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    // The browsing pane's own context menu, too.
    QTranslator webEngineTranslator;
    if (webEngineTranslator.load(QLocale::system(), QStringLiteral("qtwebengine"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&webEngineTranslator);

    // The browsing pane keeps its cookies and cache, so a user who logs in stays logged in.
    QWebEngineProfile profile(QStringLiteral("dudeda"));
    profile.setPersistentStoragePath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                     + QStringLiteral("/browser"));

    Network network(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/http"));
    network.setDownloadUserAgent(profile.httpUserAgent());
    // The program's requests carry the cookies of the browsing pane, a login included.
    CookieMirror cookieMirror(profile.cookieStore(), network.manager()->cookieJar(),
                              profile.persistentStoragePath() + QStringLiteral("/dudeda-cookies"));

    QtDialogs dialogs;
    DesktopShell shell;
    WindowServices services;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.network = &network;
    services.makeBrowser = [&profile](const QString& name, QWidget* parent) -> Browser* {
        return MakeWindowBrowser(name, parent, &profile);
    };

    Tfrmdudeda window(services);
    window.show();
    return app.exec();
}
