// The program block: starts the application with its one window and runs it until it ends.

#include "main_window.h"
#include "app_icon.h"
#include "command_line.h"
#include "browsing_profile.h"
#include "cookie_jar.h"
#include "cookie_mirror.h"
#include "dialogs.h"
#include "engine_log.h"
#include "item_collection_run.h"
#include "item_links_run.h"
#include "network.h"
#include "program_language.h"
#include "program_setup.h"
#include "scene_backend.h"
#include "shell.h"
#include "terminal_text.h"
#include "webengine_browser.h"

#include <QApplication>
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
    QuietEngineStartUp(command.verbose);
    if (command.collectItems)
        return RunItemCollection(argc, argv, command.itemFolder, command.itemAddresses, command.addressFile,
                                 PacingWithin(command.itemsAtOnce, command.pauseSeconds));
    if (command.itemLinks)
        return RunItemLinks(argc, argv, command.itemLinksAddress);
    if (!command.startWindow) {
        PrintText(stdout, command.standardOutput);
        PrintText(stderr, command.standardError);
        return command.exitCode;
    }

    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    NameProgram();
    // The desktop entry's name: Wayland's app id, so the dock shows the entry's name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral(DUDEDA_APP_ID));
    QApplication::setWindowIcon(ApplicationIcon());
    // Without a real GPU the web panes are drawn in software directly, not through a software OpenGL.
    ChooseSceneBackend();

    // Qt's own dialogs (buttons, the folder chooser), the browsing pane's menus and error pages, and
    // the status bar's date speak the program's Chinese, whatever the system's locale.
    UseProgramLanguage(app);

    // The browsing pane keeps its cookies and cache, so a user who logs in stays logged in.
    QWebEngineProfile profile(QStringLiteral("dudeda"));
    profile.setPersistentStoragePath(BrowsingProfileFolder());
    profile.setHttpAcceptLanguage(ProgramAcceptLanguage());

    Network network;
    network.setDownloadUserAgent(profile.httpUserAgent());
    // Runs without the window send the same agent without making a profile.
    RememberBrowserAgent(profile.httpUserAgent());
    // The program's requests carry the cookies of the browsing pane, a login included.
    CookieMirror cookieMirror(profile.cookieStore(), network.cookieJar(),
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

    MainWindow window(services);
    window.show();
    return app.exec();
}
