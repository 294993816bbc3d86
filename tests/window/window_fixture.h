#pragma once

// A fresh window with fake browsers, dialogs and shell in a fresh working folder.

#include "main_window.h"
#include "fake_browser.h"
#include "fakes.h"
#include "network.h"

#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct WindowFixture {
    QTemporaryDir work;
    QTemporaryDir cache;
    FakeDialogs dialogs;
    FakeShell shell;
    Network network{cache.path()};
    std::unique_ptr<MainWindow> window;

    // freshSettings: the window starts as on a first run, without what an earlier window of the
    // test remembered; otherwise it starts with that, as after a restart.
    explicit WindowFixture(bool freshSettings = false)
    {
        if (freshSettings)
            QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"), QStringLiteral("dudeda")).clear();
        QDir::setCurrent(work.path());
        network.setTransferTimeoutMs(5000);
        WindowServices services;
        services.makeBrowser = [](const QString&, QWidget* parent) -> Browser* { return new FakeBrowser(parent); };
        services.dialogs = &dialogs;
        services.shell = &shell;
        services.network = &network;
        window = std::make_unique<MainWindow>(services);
        window->show();
    }

    template <class T> T* find(const char* name) const
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    FakeBrowser* browsingPane() const { return static_cast<FakeBrowser*>(window->browsingPane()); }
    FakeBrowser* galleryPane() const { return static_cast<FakeBrowser*>(window->galleryPane()); }
    FakeBrowser* picturePane() const { return static_cast<FakeBrowser*>(window->picturePane()); }
    // Clicks the button and lets the command it starts run to its end.
    void click(const char* button) const
    {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        waitForCommand();
    }
    // Runs the event loop till no command of the window is under way.
    void waitForCommand() const
    {
        if (!QTest::qWaitFor([this] { return !window->commandRunning(); }, 60'000))
            qFatal("the window's command never ended");
    }
};
