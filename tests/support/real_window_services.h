#pragma once

// The services of the real window for tests that run it with real WebEngine panes: fake dialogs
// and desktop shell, the program's own network with its cache in a temporary folder, and the
// panes made as the program makes them.

#include "main_window.h"
#include "fakes.h"
#include "network.h"
#include "webengine_browser.h"

#include <QTemporaryDir>

class QWebEngineProfile;

struct RealWindowServices {
    // The panes are made on the profile; none: WebEngine's default profile. The profile must
    // outlive every window made with these services.
    explicit RealWindowServices(QWebEngineProfile* profile = nullptr) : network(cache.path())
    {
        services.dialogs = &dialogs;
        services.shell = &shell;
        services.network = &network;
        services.makeBrowser = [profile](const QString& name, QWidget* parent) -> Browser* {
            return MakeWindowBrowser(name, parent, profile);
        };
    }

    QTemporaryDir cache;
    FakeDialogs dialogs;
    FakeShell shell;
    Network network;
    WindowServices services;
};
