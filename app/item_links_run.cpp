#include "item_links_run.h"

#include "item_page_browser.h"
#include "page_item_links.h"
#include "stop_signals.h"
#include "program_setup.h"
#include "terminal_text.h"
#include "webengine_browser.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QNetworkProxyFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <cstdio>
#include <memory>

int RunItemLinks(int& argc, char* argv[], const QString& address)
{
    PrintQtMessagesSafely();
    // Nothing is shown: the platform draws into memory, so the page is read without a display.
    PrepareRunWithoutWindow();
    QApplication app(argc, argv);
    NameProgram();
    // The system's proxy settings, as the window's pane follows them.
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    // The browsing pane's profile, with its cookies: a shop that shows its list only to a user
    // logged in shows it here as in the pane.
    QWebEngineProfile profile(QStringLiteral("dudeda"));
    profile.setPersistentStoragePath(BrowsingProfileFolder());
    const std::unique_ptr<QWidget> pageHolder = MakeUnseenPageHolder();
    WebEngineBrowser* page = MakeWindowBrowser(QStringLiteral("browsingPane"), pageHolder.get(), &profile);
    pageHolder->layout()->addWidget(page->widget());
    page->setSilent(true);
    pageHolder->show();

    SettledItemLinks::Options waits;
    if (const int ms = qEnvironmentVariableIntValue("DUDEDA_ITEM_PAGE_WAIT_MS"); ms > 0)
        waits.waitMs = ms;
    // The load counts against the same limit as the script's settling after it.
    const QDeadlineTimer deadline(waits.waitMs);
    int status = 0;
    SettledItemLinks* links = nullptr;
    const auto fail = [&](const QString& why) {
        if (status != 0)
            return;
        PrintLine(stderr, QStringLiteral("dudeda: 页面未能打开 / the page could not be opened: %1 (%2)").arg(address, why));
        status = 1;
        app.exit(status);
    };
    int loadsStarted = 0;
    QObject::connect(page->view()->page(), &QWebEnginePage::loadStarted, &app, [&loadsStarted] { ++loadsStarted; });
    QObject::connect(page->view()->page(), &QWebEnginePage::loadFinished, &app, [&](bool ok) {
        if (links)
            return;  // the page's own later loads (a frame, a redirect by script) change nothing
        if (!ok) {
            // A load that the page's script broke off for another address is followed by that one's load.
            QTimer::singleShot(500, &app, [&, startedBefore = loadsStarted] {
                if (!links && loadsStarted == startedBefore)
                    fail(QStringLiteral("加载失败 / load failed"));
            });
            return;
        }
        waits.waitMs = int(std::max<qint64>(deadline.remainingTime(), 1));
        links = new SettledItemLinks(*page, waits, &app);
        QObject::connect(links, &SettledItemLinks::finished, &app, [&](const QStringList& found) {
            for (const QString& link : found)
                PrintLine(stdout, link);
            if (found.isEmpty())
                PrintLine(stderr, QStringLiteral("本页没有找到宝贝链接"));
            app.exit(0);
        });
        links->start();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &app, [&] {
        if (!links)
            fail(QStringLiteral("超时 / timed out"));
    });
    limit.start(int(std::max<qint64>(deadline.remainingTime(), 1)));
    // Ctrl-C and SIGTERM end the run; the status tells the signal, as a shell does (128 + its number).
    const StopSignals stop([&app](int signal) { app.exit(128 + signal); });
    page->Navigate(address);
    status = app.exec();
    return status;
}
