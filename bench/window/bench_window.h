#pragma once

#include "dialogs.h"
#include "shell.h"

#include <QElapsedTimer>
#include <QString>
#include <QUrl>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class Network;
class QTemporaryDir;
class QWebEngineProfile;
class QWebEngineView;
class MainWindow;

// Dialogs that answer OK at once and tell the benchmark when each box came up.
class BenchDialogs final : public Dialogs {
public:
    bool showMessage(QWidget* owner, const MessageBoxRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& startFolder = {}) override;
    std::optional<QString> chooseSaveFile(QWidget* owner, const QString& suggestedPath) override;
    std::optional<QString> chooseOpenFile(QWidget*, const QString&) override { return std::nullopt; }

    std::function<void(const MessageBoxRequest&)> onMessage;
    std::optional<QString> folder;  // what the folder dialog picks
};

class BenchShell final : public Shell {
public:
    void open(const QUrl&) override {}
};

// What one harvest through the window took.
struct HarvestFigures {
    bool ok = false;
    QString problem;
    double clickToBox = 0;       // s: the click on ② 解析图片 until the count box comes up
    double boxToGallery = 0;     // s: the box answered until the gallery page has loaded in its pane
    double boxToPainted = 0;     // s: the box answered until the pane shows the gallery finished
    double ownCpu = 0;           // CPU s of the program's process, click → box
    double engineCpu = 0;        // CPU s of WebEngine's processes, click → box
    double ownCpuGallery = 0;    // the same, box → gallery
    double engineCpuGallery = 0;
    int rows = 0;                // pictures listed
    // The moments of the click, the box and the gallery on the system's monotonic clock, in
    // seconds, to cut a profile recorded with that clock (perf record -k mono).
    double clickMono = 0;
    double boxMono = 0;
    double galleryMono = 0;
    // With memory tracking: this process's peak resident bytes from the click to the box, and
    // from the box to the gallery (the peak is started over at the box).
    std::int64_t peakToBox = -1;
    std::int64_t peakToGallery = -1;
};

struct SaveFigures {
    bool ok = false;
    QString problem;
    double seconds = 0;
    int files = 0;
    QString message;  // the closing box's text, its lines joined by " / "
};

// The real window with the real WebEngine browsers and a fresh Network (the window gives its
// picture store a folder of the run), in the working folder of the process, shown and with its
// home page loaded. With a caFile, the Network trusts the authorities of that PEM file instead of
// the system's (the HTTPS case's test authority); WebEngine's panes are not told.
class BenchWindow final {
public:
    BenchWindow(QWebEngineProfile* profile, const QList<pid_t>& notOurs, const QString& caFile = {});
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    bool ready() const { return ready_; }
    MainWindow& window() { return *window_; }

    // Loads the page into the browsing pane and waits for it, pictures included; then lets the
    // engine come to rest for settleMs.
    bool loadPage(const QString& address, int settleMs);

    // ② 解析图片, answered OK, until the gallery has loaded in the preview pane. With trackMemory
    // the peak of resident memory is read at the box and started over there.
    HarvestFigures harvest(bool trackMemory = false);

    // ③ 下载保存 into the folder.
    SaveFigures save(const QString& folder);

private:
    QWebEngineView* view(const char* name) const;
    // Grabs the pane from the screen until its picture has stayed the same for a second; the
    // clock's time of the first grab that showed that final picture, or -1.
    double paintedAt(QWidget* pane, const QElapsedTimer& clock) const;

    std::unique_ptr<QTemporaryDir> cacheFolder_;
    std::unique_ptr<Network> network_;
    BenchDialogs dialogs_;
    BenchShell shell_;
    std::unique_ptr<MainWindow> window_;
    QList<pid_t> notOurs_;
    bool ready_ = false;
};

// Waits in the event loop until done() holds or the time is up; true when it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
