/*
 * Drives a real MainWindow from code and measures what comes back. The harvest and save buttons
 * are found by object name and clicked; the times come from message boxes passing through
 * BenchDialogs, from the panes' loadFinished signals and from grabs of the screen. The onMessage
 * hook is shared state: harvest and save each install their own lambda before the click and clear
 * it before they return, so the two must not overlap. Waiting goes through WaitUntil, which keeps
 * the event loop turning so that the window can work meanwhile.
 */
#include "bench_window.h"

#include "main_window.h"
#include "network.h"
#include "process_stats.h"
#include "webengine_browser.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <ctime>

namespace {

constexpr int kLoadTimeoutMs = 120'000;

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double Seconds(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

bool BenchDialogs::showMessage(QWidget*, const MessageBoxRequest& request)
{
    // The hook runs to its end before the window gets its OK, so whatever it measures happens
    // while the box still counts as open.
    if (onMessage)
        onMessage(request);
    return true;
}

std::optional<QString> BenchDialogs::chooseFolder(QWidget*, const QString&)
{
    return folder;
}

std::optional<QString> BenchDialogs::chooseSaveFile(QWidget*, const QString&)
{
    return std::nullopt;
}

// The condition is tested before the time limit, so one that already holds returns without
// entering the event loop. It is polled about every 5 ms; exact moments are therefore taken inside
// the signal and dialog handlers, not after this returns.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

BenchWindow::BenchWindow(QWebEngineProfile* profile, const QList<pid_t>& notOurs, const QString& caFile)
    : cacheFolder_(std::make_unique<QTemporaryDir>()), notOurs_(notOurs)
{
    network_ = std::make_unique<Network>(cacheFolder_->path());
    if (!caFile.isEmpty())
        network_->setCaFileForTesting(caFile);
    network_->setDownloadUserAgent(profile->httpUserAgent());
    WindowServices services;
    services.dialogs = &dialogs_;
    services.shell = &shell_;
    services.network = network_.get();
    services.makeBrowser = [profile](const QString& name, QWidget* parent) -> Browser* {
        return MakeWindowBrowser(name, parent, profile);
    };
    window_ = std::make_unique<MainWindow>(services);
    bool homeLoaded = false;
    // The lambda writes to a local of this constructor, so the connection has to be cut before the
    // constructor ends.
    const QMetaObject::Connection connection = QObject::connect(
        view("browsingPane")->page(), &QWebEnginePage::loadFinished, window_.get(), [&homeLoaded] { homeLoaded = true; });
    window_->show();
    ready_ = WaitUntil([&homeLoaded] { return homeLoaded; }, kLoadTimeoutMs);
    QObject::disconnect(connection);
}

BenchWindow::~BenchWindow()
{
    // Ended without a close, so that the scratch files stay out of the desktop's trash.
    window_.reset();
    // The window was given a raw pointer to the Network, so the Network goes after it, and before
    // cacheFolder_, whose path it was built with.
    network_.reset();
}

QWebEngineView* BenchWindow::view(const char* name) const
{
    Browser* browser = name == QByteArrayView("browsingPane") ? window_->browsingPane() : name == QByteArrayView("galleryPane") ? window_->galleryPane() : window_->picturePane();
    // The cast is unchecked: it needs each pane's Browser to be a WebEngineBrowser, which the
    // makeBrowser service has to supply.
    return static_cast<WebEngineBrowser*>(browser)->view();
}

bool BenchWindow::loadPage(const QString& address, int settleMs)
{
    bool loaded = false;
    bool fine = false;
    const QMetaObject::Connection connection = QObject::connect(
        view("browsingPane")->page(), &QWebEnginePage::loadFinished, window_.get(), [&](bool ok) {
            loaded = true;
            fine = ok;
        });
    window_->browsingPane()->Navigate(address);
    const bool arrived = WaitUntil([&loaded] { return loaded; }, kLoadTimeoutMs);
    QObject::disconnect(connection);
    QElapsedTimer rest;
    rest.start();
    // The extra second keeps the limit out of play: with settleMs 1500 the condition holds at 1500
    // ms, well before 2500 ms.
    WaitUntil([&rest, settleMs] { return rest.elapsed() >= settleMs; }, settleMs + 1000);
    return arrived && fine;
}

HarvestFigures BenchWindow::harvest(bool trackMemory)
{
    HarvestFigures figures;
    QElapsedTimer clock;
    // Negative means "not yet", here as for answeredAt and galleryAt, so just the first matching
    // event is recorded.
    double boxAt = -1;
    double ownAtBox = 0;
    double engineAtBox = 0;
    dialogs_.onMessage = [&](const MessageBoxRequest& request) {
        if (boxAt < 0 && request.text.startsWith(QStringLiteral("成功解析"))) {
            // The time is taken before the memory and CPU readings, so that their cost stays out
            // of clickToBox.
            boxAt = Seconds(clock);
            figures.boxMono = MonotonicSeconds();
            if (trackMemory) {
                figures.peakToBox = PeakResidentBytes();
                ResetPeakResident();
            }
            ownAtBox = OwnCpuSeconds();
            engineAtBox = DescendantCpuSeconds(notOurs_);
        }
    };
    // The box is answered at once: the gallery's time counts from the moment the box returns.
    double answeredAt = -1;
    double galleryAt = -1;
    const QMetaObject::Connection connection = QObject::connect(
        view("galleryPane")->page(), &QWebEnginePage::loadFinished, window_.get(), [&](bool) {
            // The gallery page, wherever the window keeps its scratch files.
            const QUrl shown = view("galleryPane")->page()->url();
            // Other pages finishing in this pane are passed over; only the first local
            // Preview.html stops the clock.
            if (galleryAt < 0 && shown.isLocalFile() && shown.fileName() == QStringLiteral("Preview.html")) {
                galleryAt = Seconds(clock);
                figures.galleryMono = MonotonicSeconds();
            }
        });

    auto* button = window_->findChild<QPushButton*>(QStringLiteral("harvestButton"));
    const double ownBefore = OwnCpuSeconds();
    const double engineBefore = DescendantCpuSeconds(notOurs_);
    clock.start();
    figures.clickMono = MonotonicSeconds();
    // Wraps the hook above; the capture copies the old one before the assignment, so it does not
    // call itself. With the box at 2.00 s, readings that last 0.03 s and the gallery at 2.50 s,
    // answeredAt is 2.03 and boxToGallery 0.47: the readings count in neither span.
    dialogs_.onMessage = [&, record = dialogs_.onMessage](const MessageBoxRequest& request) {
        record(request);
        if (answeredAt < 0 && boxAt >= 0)
            answeredAt = Seconds(clock);
    };
    button->click();
    const bool loaded = WaitUntil([&galleryAt] { return galleryAt >= 0; }, kLoadTimeoutMs);
    QObject::disconnect(connection);
    // The same clock is passed on so that the result can be set against answeredAt. The local
    // hides the method of the same name, hence this->.
    const double paintedAt = loaded ? this->paintedAt(view("galleryPane"), clock) : -1;
    dialogs_.onMessage = nullptr;

    figures.rows = window_->findChild<QTableWidget*>(QStringLiteral("pictureList"))->rowCount();
    if (boxAt < 0) {
        figures.problem = QStringLiteral("the count box never came up");
        return figures;
    }
    if (!loaded || paintedAt < 0) {
        figures.problem = loaded ? QStringLiteral("the gallery never came to rest") : QStringLiteral("the gallery never loaded");
        return figures;
    }
    figures.ok = true;
    if (trackMemory)
        figures.peakToGallery = PeakResidentBytes();
    figures.clickToBox = boxAt;
    figures.boxToGallery = galleryAt - answeredAt;
    figures.boxToPainted = paintedAt - answeredAt;
    figures.ownCpu = ownAtBox - ownBefore;
    figures.engineCpu = engineAtBox - engineBefore;
    // Read after paintedAt has returned, so the gallery's CPU figures also cover the screen grabs
    // and the second of rest.
    figures.ownCpuGallery = OwnCpuSeconds() - ownAtBox;
    figures.engineCpuGallery = DescendantCpuSeconds(notOurs_) - engineAtBox;
    return figures;
}

double BenchWindow::paintedAt(QWidget* pane, const QElapsedTimer& clock) const
{
    constexpr double kRestSeconds = 1.0;
    QScreen* screen = pane->screen();
    const QRect area(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    std::size_t last = 0;
    double firstOfLast = -1;
    // The limit is on the caller's clock, so in harvest it counts from the click and not from this
    // call.
    while (Seconds(clock) < kLoadTimeoutMs / 1000.0) {
        const double at = Seconds(clock);
        const QImage grab = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        const std::size_t hash = qHashBits(grab.constBits(), std::size_t(grab.sizeInBytes()));
        // A changed hash starts the rest period again. If the last change is seen at 2.4 s, grabs
        // go on until one taken at 3.4 s or later still matches, and 2.4 is returned.
        if (firstOfLast < 0 || hash != last) {
            last = hash;
            firstOfLast = at;
        } else if (at - firstOfLast >= kRestSeconds) {
            return firstOfLast;
        }
        QElapsedTimer pause;
        pause.start();
        WaitUntil([&pause] { return pause.elapsed() >= 20; }, 100);
    }
    return -1;
}

SaveFigures BenchWindow::save(const QString& folder)
{
    SaveFigures figures;
    dialogs_.folder = folder;
    bool done = false;
    dialogs_.onMessage = [&done, &figures](const MessageBoxRequest& request) {
        if (request.text.startsWith(QStringLiteral("图片下载完成"))) {
            done = true;
            figures.message = request.text.split(u'\n', Qt::SkipEmptyParts).join(QStringLiteral(" / "));
        }
    };
    QElapsedTimer clock;
    clock.start();
    window_->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    // The save runs on the event loop after the click: its end is the closing box.
    WaitUntil([this] { return !window_->commandRunning(); }, kLoadTimeoutMs);
    figures.seconds = Seconds(clock);
    dialogs_.onMessage = nullptr;
    QDir saved(folder);
    // Counts files exactly one level down, whoever put them there, so the number is this save's
    // alone only if the folder started empty.
    for (const QString& sub : saved.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        figures.files += int(QDir(saved.filePath(sub)).entryList(QDir::Files).size());
    figures.ok = done;
    if (!done)
        figures.problem = QStringLiteral("the save never ended with its closing box");
    return figures;
}
