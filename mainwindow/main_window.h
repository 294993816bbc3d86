#pragma once

#include "command_end.h"
#include "async_command.h"
#include "gallery_command.h"
#include "item_picture_command.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Browser;
class CommandGate;
class Dialogs;
class HeldShell;
class ItemBatchDialog;
class ListKeeper;
class Network;
class PreviewReferer;
class QMenu;
class QTimer;
class RememberedDialogs;
class ScratchFolder;
class StatusPanels;
class Shell;
class ThrottledProgress;
struct ListState;
struct MessageBoxRequest;
struct SavedPicture;
namespace Ui {
class MainWindow;
}

// The addresses that the program ships with.
struct BuiltInAddresses {
    QString initial;         // the address box's first text
    QString homePage;        // the announcement page, opened at start
    QString updatesPage;     // the version-and-changes page
    QString tutorialVideo;   // the step-by-step tutorial
    QString shopPage;        // opened in the desktop's web browser

    static BuiltInAddresses Defaults();
};

// What the window works with; the program passes the real ones, tests pass fakes.
struct WindowServices {
    // Makes the browser with that object name inside the parent widget: "browsingPane" (the page
    // the user browses), "galleryPane" (the gallery of the listed pictures) or "picturePane" (one
    // listed picture).
    std::function<Browser*(const QString& name, QWidget* parent)> makeBrowser;
    Dialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    Network* network = nullptr;
    BuiltInAddresses addresses = BuiltInAddresses::Defaults();
};

// The program's one window: the address bar, the tool panel, the three panes, the picture list
// and the status bar, with a handler for every command.
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(const WindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's client area at the design size: below the menu bar, the status bar included.
    static QSize DesignClientSize();

    // The folder of the scratch files as the status bar shows it (the program's own run folder),
    // and the text of any status panel.
    QString workingFolder() const;
    QString statusPanelText(int panel) const;

    // A command (a harvest, an item command, a gallery, a save) is under way; the window's input
    // waits till it ends, but for the ways to stop it.
    bool commandRunning() const;

    Browser* browsingPane() const { return browsingPane_; }
    Browser* galleryPane() const { return galleryPane_; }
    Browser* picturePane() const { return picturePane_; }

    // What the last item command read: the item page's text, the block of its picture addresses
    // and that block cut into lines. Empty before the first item command.
    const QString& itemPageText() const { return itemTexts_.page; }
    const QString& itemBlockText() const { return itemTexts_.block; }
    const QString& itemLineText() const { return itemTexts_.lines; }

    // The page the listed pictures came from: the Referer of their previews and of the save.
    QString listSourcePage() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Start-up, clock and shutdown.
    void startUp();
    void showRunFolder();
    void shutDown();
    void showClock();

    // Address bar and menus.
    void openTypedAddress();
    void addressKeyPressed(int key);
    void selectWholeAddress();
    void quitFromMenu();
    void showHomePage();
    void showTutorial();
    void showUpdates();
    void openShop();
    void openHarvestSettings();

    // Automatic scrolling and the browsing pane's silence.
    void autoScrollStep();
    void autoScrollTick();
    void stopAutoScroll();
    void cancelCommand();
    void browsingPageLoadStarted();
    void browsingPageLoaded();

    // The page harvest and the item command.
    void harvestPictures();
    void collectItemPictures();
    // Starts a command that fills the list: a finished one can be undone, a cancelled one leaves
    // the list as it was. afterwards follows its end.
    void startListCommand(AsyncCommand* command, const QString& change, const std::function<void()>& start,
                          const std::function<void(CommandEnd)>& afterwards = {});
    void keepListOnCancel(const ListState& before);

    // The picture list.
    void deleteSelectedRows();
    void sortListByCaption(int column);
    void showClickedPicture();
    void showListMenu(const QPoint& position);
    void showPictureAtRow(int row);
    void moveListRows(const QList<int>& order, const QString& change);
    void moveSelectedRows(int step);
    void copySelectedAddresses();
    void restoreLastList();
    void showRowCount();

    // The single-picture pane shows a listed picture or nothing.
    void showCurrentPicture();
    void previewsFollowList();

    // Previews.
    void showGallery();
    void showFullSizePictures();
    // How the gallery of the listed pictures is measured and shown.
    GalleryCalls galleryCalls();
    // Writes the gallery of the addresses with the sizes their probes learnt, and shows it.
    void WriteGalleryPage(const QStringList& addresses, const QList<PictureProbe>& probes);
    void WriteFullSizePage();
    void WritePicturePage(const QString& address);

    // Saving.
    void saveListedPictures();
    // The save's closing message (summary, and where the files went), or what a cancel left.

    // Whole items of many addresses, in a dialog of their own.
    void openItemBatch();
    // 采集本页宝贝链接: the batch dialog, with the item links of the page in the browsing pane added.
    void collectItemLinksOfPage();

    // Runs a handler; an error it raises is shown in an error box and the window stays usable.
    // A scroll step downloads nothing: it offers no cancel button, which would only flash in the
    // status bar at every tick.
    enum class Cancel { Offered, NotOffered };
    void run(const std::function<void()>& handler, Cancel cancel = Cancel::Offered);
    // The start and end of the outermost handler or command.
    void beginWork(Cancel cancel);
    void endWork();
    // A handler or a command holds the window busy (its gate stands) till it lets go.
    void holdWork();
    void releaseWork();
    // Runs the work; an error it raises is shown in its box.
    void showingErrors(const std::function<void()>& work);
    // Starts the command by start(), inside a handler: the window counts as busy till it ended.
    // It is given the window's cancel scope; ended follows its end, and then it goes.
    void startCommand(AsyncCommand* command, const std::function<void()>& start,
                      const std::function<void(CommandEnd)>& ended = {});
    // Shows an error that ended a handler or a command in its box.
    void showError(std::exception_ptr error);
    AsyncCommand::Fail failInBox();
    void connectHandlers();
    void openAddressInBrowsingPane();
    void setHint(const QString& text);
    bool ask(const MessageBoxRequest& request);
    void showDownloadProgress(int done, int total);
    QString probePath() const;
    QString previewPath() const;

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<RememberedDialogs> dialogs_;
    std::unique_ptr<HeldShell> shell_;
    std::unique_ptr<ScratchFolder> scratch_;
    WindowServices services_;
    Browser* browsingPane_ = nullptr;
    Browser* galleryPane_ = nullptr;
    Browser* picturePane_ = nullptr;
    QTimer* scrollTimer_ = nullptr;
    QPointer<ItemBatchDialog> batchDialog_;  // the batch dialog while it is open
    QString batchDraft_;                     // the batch dialog's address list when it was last closed
    QTimer* clockTimer_ = nullptr;
    QMenu* listMenu_ = nullptr;
    StatusPanels* status_ = nullptr;
    CommandGate* gate_ = nullptr;
    ThrottledProgress* gaugeProgress_ = nullptr;  // shows probeProgress on harvestGauge
    ItemPageTexts itemTexts_;
    ListKeeper* list_ = nullptr;  // the list's rows, their page and its referrer policies, 撤销 and 重做
    QString shownPicture_;  // the picture of the single-picture pane; empty: none
    PreviewReferer* previewReferer_ = nullptr;
    bool shownOnce_ = false;
    bool previewPanesWarmed_ = false;
    static constexpr int kPreviewWarmUpDelayMs = 1000;
    int commandDepth_ = 0;       // handlers and commands running now
    CancelScope* commandCancel_ = nullptr;  // the cancel of the window's commands' transfers
    QPointer<AsyncCommand> command_;        // the command under way
    bool cancelled_ = false;     // the running command was cancelled
    bool closePending_ = false;  // a close request came during a command
    bool closingFromMenu_ = false;
};
