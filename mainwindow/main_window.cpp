#include "main_window.h"

#include "app_error.h"
#include "browser.h"
#include "command_gate.h"
#include "dialogs.h"
#include "download.h"
#include "gallery_rows.h"
#include "harvest_settings.h"
#include "held_shell.h"
#include "item_address.h"
#include "item_batch_dialog.h"
#include "item_picture_command.h"
#include "list_keeper.h"
#include "list_rules.h"
#include "list_snapshot.h"
#include "network.h"
#include "number_boxes.h"
#include "outcome_texts.h"
#include "page_harvest_command.h"
#include "picture_save_command.h"
#include "picture_list.h"
#include "picture_menu.h"
#include "row_moves.h"
#include "preview_pages.h"
#include "preview_referer.h"
#include "remembered_dialogs.h"
#include "scratch_folder.h"
#include "settings_dialog.h"
#include "shell.h"
#include "status_panels.h"
#include "text_file.h"
#include "throttled_progress.h"
#include "ui_main_window.h"
#include "window_look.h"
#include "window_placement.h"
#include "window_settings.h"
#include "window_texts.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTimer>

namespace {

constexpr int kClientWidth = 1194;
constexpr int kClientHeight = 736;
const QString kProbeFileName = QStringLiteral("1.jpg");
const QString kPreviewFileName = QStringLiteral("Preview.html");
const QString kInfoTitle = QStringLiteral("提示信息");

MessageBoxRequest InfoBox(const QString& text)
{
    return {kInfoTitle, text, MessageBoxRequest::Buttons::Ok, MessageBoxRequest::Icon::None};
}

} // namespace

BuiltInAddresses BuiltInAddresses::Defaults()
{
    return {
        QStringLiteral("https://www.taobao.com/"),
        QStringLiteral("qrc:/pages/home.html"),
        QStringLiteral("qrc:/pages/updates.html"),
        QStringLiteral("qrc:/pages/tutorial.html"),
        QStringLiteral("https://www.taobao.com/"),
    };
}

MainWindow::MainWindow(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::MainWindow>()),
      dialogs_(std::make_unique<RememberedDialogs>(*services.dialogs)),
      shell_(std::make_unique<HeldShell>(*services.shell, [this] { return closePending_; })),
      scratch_(std::make_unique<ScratchFolder>(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))),
      services_(services)
{
    services_.dialogs = dialogs_.get();
    services_.shell = shell_.get();
    services_.network->pictureStore().setFolder(QDir::fromNativeSeparators(scratch_->path()) + QStringLiteral("/pictures"));
    ui->setupUi(this);
    list_ = new ListKeeper(ui->pictureList, ui->pictureCountLabel, ui->actUndo, ui->actRedo, this);

    browsingPane_ = services_.makeBrowser(QStringLiteral("browsingPane"), ui->browsingTab);
    galleryPane_ = services_.makeBrowser(QStringLiteral("galleryPane"), ui->galleryTab);
    picturePane_ = services_.makeBrowser(QStringLiteral("picturePane"), ui->picturePaneFrame);
    browsingPane_->widget()->setObjectName(QStringLiteral("browsingPane"));
    galleryPane_->widget()->setObjectName(QStringLiteral("galleryPane"));
    picturePane_->widget()->setObjectName(QStringLiteral("picturePane"));
    ui->browsingTabLayout->addWidget(browsingPane_->widget());
    ui->galleryTabLayout->addWidget(galleryPane_->widget());
    ui->picturePaneFrameLayout->addWidget(picturePane_->widget());
    // The preview panes' pictures go out with the page they came from as Referer.
    previewReferer_ = new PreviewReferer(this);
    previewReferer_->attachTo(*galleryPane_);
    previewReferer_->attachTo(*picturePane_);
    connect(list_, &ListKeeper::sourceChanged, previewReferer_, &PreviewReferer::setSource);
    connect(list_, &ListKeeper::stateShown, this, &MainWindow::previewsFollowList);

    scrollTimer_ = new QTimer(this);
    scrollTimer_->setObjectName(QStringLiteral("scrollTimer"));
    scrollTimer_->setInterval(500);
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("clockTimer"));
    clockTimer_->setInterval(1000);

    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("listMenu"));
    listMenu_->addAction(ui->actDeleteRow);
    listMenu_->addAction(ui->actMoveUp);
    listMenu_->addAction(ui->actMoveDown);
    listMenu_->addAction(ui->actCopyAddress);
    listMenu_->addSeparator();
    listMenu_->addAction(ui->actUndo);
    listMenu_->addAction(ui->actRedo);

    gate_ = new CommandGate(this);
    commandCancel_ = new CancelScope(this);
    const auto showGauge = [this](ProgressStep step) {
        ui->harvestGauge->setMaximum(step.total);
        ui->harvestGauge->setValue(step.done);
    };
    gaugeProgress_ = new ThrottledProgress(showGauge, this);

    ui->addressEdit->setText(services_.addresses.initial);
    status_ = new StatusPanels(ui->statusbar);
    ApplyWindowLook(*ui, *this);
    resize(DesignClientSize() + QSize(0, menuBar()->sizeHint().height()));
    connectHandlers();
    clockTimer_->start();
    startUp();
}

MainWindow::~MainWindow()
{
    // The list empties its model while the widgets below this window are destroyed, after this
    // window's own part is gone: its row count must no longer reach a handler here.
    disconnect(ui->pictureList->model(), nullptr, this, nullptr);
    disconnect(ui->pictureList, nullptr, this, nullptr);
}

QSize MainWindow::DesignClientSize()
{
    return {kClientWidth, kClientHeight};
}

void MainWindow::connectHandlers()
{
    const auto handler = [this](void (MainWindow::*method)()) {
        return [this, method] { run([this, method] { (this->*method)(); }); };
    };
    connect(clockTimer_, &QTimer::timeout, this, &MainWindow::showClock);
    connect(scrollTimer_, &QTimer::timeout, this, [this] {
        // While a command of the window or the batch dialog runs, a tick does nothing at all.
        if ((batchDialog_ && batchDialog_->running()) || commandRunning())
            return;
        run([this] { autoScrollTick(); }, Cancel::NotOffered);
    });

    connect(ui->openAddressButton, &QPushButton::clicked, this, handler(&MainWindow::openTypedAddress));
    connect(ui->itemPicturesButton, &QPushButton::clicked, this, handler(&MainWindow::collectItemPictures));
    ui->addressEdit->installEventFilter(this);
    connect(ui->actQuit, &QAction::triggered, this, handler(&MainWindow::quitFromMenu));
    connect(ui->actHomePage, &QAction::triggered, this, handler(&MainWindow::showHomePage));
    connect(ui->actTutorial, &QAction::triggered, this, handler(&MainWindow::showTutorial));
    connect(ui->actUpdates, &QAction::triggered, this, handler(&MainWindow::showUpdates));
    // The browsing pane's history: Alt+← while it has the focus, and 后退 in its menu.
    ui->browsingTab->addAction(ui->actBack);
    connect(ui->actBack, &QAction::triggered, this, [this] { run([this] { browsingPane_->goBack(); }); });
    connect(ui->actShop, &QAction::triggered, this, handler(&MainWindow::openShop));
    connect(ui->actHarvestSettings, &QAction::triggered, this, handler(&MainWindow::openHarvestSettings));
    connect(ui->actItemBatch, &QAction::triggered, this, &MainWindow::openItemBatch);
    connect(ui->actItemLinks, &QAction::triggered, this, &MainWindow::collectItemLinksOfPage);

    connect(ui->autoScrollButton, &QPushButton::clicked, this, handler(&MainWindow::autoScrollStep));
    connect(ui->stopScrollButton, &QPushButton::clicked, this, handler(&MainWindow::stopAutoScroll));
    connect(browsingPane_, &Browser::downloadBegin, this, &MainWindow::browsingPageLoadStarted);
    connect(browsingPane_, &Browser::downloadComplete, this, &MainWindow::browsingPageLoaded);

    connect(ui->harvestButton, &QPushButton::clicked, this, handler(&MainWindow::harvestPictures));

    connect(ui->deleteRowsButton, &QPushButton::clicked, this, handler(&MainWindow::deleteSelectedRows));
    connect(ui->actDeleteRow, &QAction::triggered, this, handler(&MainWindow::deleteSelectedRows));
    connect(ui->pictureList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { run([this, column] { sortListByCaption(column); }); });
    connect(ui->pictureList, &QWidget::customContextMenuRequested, this, &MainWindow::showListMenu);
    ui->pictureList->viewport()->installEventFilter(this);
    connect(ui->pictureList, &PictureList::deleteKeyPressed, this, handler(&MainWindow::deleteSelectedRows));
    connect(ui->pictureList, &PictureList::currentRowMovedByKey, this, [this](int row) { run([this, row] { showPictureAtRow(row); }); });
    connect(ui->pictureList, &PictureList::moveRequested, this,
            [this](const QList<int>& order, const QString& change) { run([this, order, change] { moveListRows(order, change); }); });
    connect(ui->actMoveUp, &QAction::triggered, this, [this] { run([this] { moveSelectedRows(-1); }); });
    connect(ui->actMoveDown, &QAction::triggered, this, [this] { run([this] { moveSelectedRows(1); }); });
    connect(ui->actCopyAddress, &QAction::triggered, this, handler(&MainWindow::copySelectedAddresses));
    connect(ui->actRestoreList, &QAction::triggered, this, handler(&MainWindow::restoreLastList));
    connect(ui->actUndo, &QAction::triggered, this, [this] { run([this] { list_->undo(); }); });
    connect(ui->actRedo, &QAction::triggered, this, [this] { run([this] { list_->redo(); }); });
    QAbstractItemModel* rows = ui->pictureList->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &MainWindow::showRowCount);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &MainWindow::showRowCount);
    connect(rows, &QAbstractItemModel::modelReset, this, &MainWindow::showRowCount);

    connect(ui->galleryButton, &QPushButton::clicked, this, handler(&MainWindow::showGallery));
    connect(ui->listGalleryButton, &QPushButton::clicked, this, handler(&MainWindow::showGallery));
    connect(ui->fullSizeButton, &QPushButton::clicked, this, handler(&MainWindow::showFullSizePictures));
    connect(ui->saveButton, &QPushButton::clicked, this, handler(&MainWindow::saveListedPictures));

    // During a command only these reach the window; Esc cancels.
    gate_->setOpenings({status_->cancelButton(), ui->stopScrollButton});
    connect(gate_, &CommandGate::cancelRequested, this, &MainWindow::cancelCommand);
    connect(status_->cancelButton(), &QPushButton::clicked, this, &MainWindow::cancelCommand);

    // The preview panes' own menu on a picture; the browsing pane keeps the engine's menu.
    PictureMenuServices menuServices;
    menuServices.dialogs = services_.dialogs;
    menuServices.shell = services_.shell;
    menuServices.network = services_.network;
    menuServices.saveFolder = [] { return LastSaveFolder(); };
    menuServices.tell = [this](const QString& text) { ask(InfoBox(text)); };
    menuServices.run = [this](const std::function<void()>& action) { run(action); };
    menuServices.cancel = commandCancel_;
    menuServices.fail = failInBox();
    menuServices.startCommand = [this](AsyncCommand* command, const std::function<void()>& start) { startCommand(command, start); };
    auto* pictureMenu = new PictureMenu(menuServices, this);
    for (Browser* pane : {galleryPane_, picturePane_})
        connect(pane, &Browser::pictureMenuRequested, pictureMenu, &PictureMenu::popup);
}

void MainWindow::run(const std::function<void()>& handler, Cancel cancel)
{
    // The outermost handler starts afresh; while it or a command it started runs, the user's input
    // is let in through the gate, which keeps all but the ways to stop it away.
    if (gate_->depth() == 0)
        beginWork(cancel);
    holdWork();
    showingErrors(handler);
    releaseWork();
}

void MainWindow::holdWork()
{
    gate_->enter();
    ++commandDepth_;
}

void MainWindow::releaseWork()
{
    --commandDepth_;
    gate_->leave();
    if (gate_->depth() == 0)
        endWork();
}

void MainWindow::showingErrors(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        showError(std::current_exception());
    }
}

void MainWindow::beginWork(Cancel cancel)
{
    // No cancel left over, and progress shown from the start.
    cancelled_ = false;
    commandCancel_->reset();
    gaugeProgress_->reset();
    status_->commandStarted(cancel == Cancel::Offered);
}

void MainWindow::endWork()
{
    gaugeProgress_->flush();  // the last value always shows
    status_->commandEnded();
    cancelled_ = false;
    // A command may end inside the close request that cancelled it: the window closes after it.
    if (std::exchange(closePending_, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::startCommand(AsyncCommand* command, const std::function<void()>& start,
                              const std::function<void(CommandEnd)>& ended)
{
    holdWork();
    command_ = command;
    connect(command, &AsyncCommand::ended, this, [this, command, ended](CommandEnd end) {
        command->deleteLater();
        if (ended)
            showingErrors([&ended, end] { ended(end); });
        releaseWork();
    });
    start();
}

bool MainWindow::commandRunning() const
{
    return command_ && !command_->hasEnded();
}

void MainWindow::showError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PageNotResponding&) {
        ask(InfoBox(QStringLiteral("页面没有响应，请稍后再试。")));
    } catch (const AppError& error) {
        ask({kInfoTitle, error.message(), MessageBoxRequest::Buttons::Ok, MessageBoxRequest::Icon::Error});
    } catch (const std::exception& error) {
        ask({kInfoTitle, QString::fromLocal8Bit(error.what()), MessageBoxRequest::Buttons::Ok,
             MessageBoxRequest::Icon::Error});
    }
}

AsyncCommand::Fail MainWindow::failInBox()
{
    return [this](std::exception_ptr error) { showError(error); };
}

bool MainWindow::ask(const MessageBoxRequest& request)
{
    // A command cut short by a close request shows nothing more: the window is going.
    if (closePending_)
        return false;
    MessageBoxRequest shown = request;
    if (cancelled_)
        shown.text = WithCancelNote(shown.text);
    // While a box waits for the user its own loop keeps the timers going: a scroll tick may run.
    const int depth = std::exchange(commandDepth_, 0);
    QPushButton* cancelButton = status_->cancelButton();
    const bool cancelShown = cancelButton->isVisible();
    cancelButton->hide();
    const bool ok = services_.dialogs->showMessage(this, shown);
    cancelButton->setVisible(cancelShown);
    commandDepth_ = depth;
    return ok;
}

void MainWindow::showDownloadProgress(int done, int total)
{
    status_->showDownloadProgress(done, total);
}

void MainWindow::cancelCommand()
{
    if (gate_->depth() == 0 || cancelled_)
        return;
    cancelled_ = true;
    commandCancel_->cancel();
}

QString MainWindow::workingFolder() const
{
    return status_->panelText(2);
}

QString MainWindow::listSourcePage() const
{
    return list_->source().page;
}

QString MainWindow::statusPanelText(int panel) const
{
    return status_->panelText(panel);
}

QString MainWindow::probePath() const
{
    scratch_->ensure();
    return ScratchPath(workingFolder(), kProbeFileName);
}

QString MainWindow::previewPath() const
{
    scratch_->ensure();
    return ScratchPath(workingFolder(), kPreviewFileName);
}

// ---- Start-up, clock and shutdown ----

void MainWindow::startUp()
{
    browsingPane_->Navigate(services_.addresses.homePage);
    status_->showSettingsMark(LoadHarvestSettings() != HarvestSettings{});
    // Where the user left the window last time, as far as it lies on this screen now.
    PlaceOnScreen(*this, DesignClientSize() + QSize(0, menuBar()->sizeHint().height()));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!std::exchange(shownOnce_, true))
        showRunFolder();
}

void MainWindow::showRunFolder()
{
    // The scratch files live in the program's own run folder, never in the folder the program was
    // started from, where the user's own 1.jpg or Preview.html may stand.
    status_->setPanelText(2, scratch_->path(), scratch_->path());
}

void MainWindow::showClock()
{
    status_->setPanelText(3, ClockText(QDateTime::currentDateTime(), QLocale()));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close request during a command cancels it; the window closes as soon as it has ended.
    if (gate_->depth() > 0 && !closingFromMenu_) {
        closePending_ = true;
        cancelCommand();
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
}

void MainWindow::shutDown()
{
    RememberWindowGeometry(saveGeometry());
    // The list is kept for 恢复上次的列表; an empty one leaves the last list with rows there.
    if (ui->pictureList->rowCount() > 0)
        SaveListSnapshot(ListSnapshotPath(), list_->state());
    // The scratch files are the program's own: removed, not put in the trash.
    scratch_->remove();
    scrollTimer_->stop();
    clockTimer_->stop();
}

// ---- Address bar and menus ----

void MainWindow::openAddressInBrowsingPane()
{
    browsingPane_->Navigate(ui->addressEdit->text());
    ui->paneTabs->setCurrentWidget(ui->browsingTab);
}

void MainWindow::openTypedAddress()
{
    openAddressInBrowsingPane();
    setHint(QStringLiteral("提示：您当前选择的为打开网页，点击 \"打开网址\" 或者 \"回车键\" 即可跳转！"));
}

void MainWindow::setHint(const QString& text)
{
    ui->hintLine->setText(HintLineText(text));
}

void MainWindow::addressKeyPressed(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        openAddressInBrowsingPane();
}

void MainWindow::selectWholeAddress()
{
    ui->addressEdit->selectAll();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->addressEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        run([this, key] { addressKeyPressed(key); });
    } else if (watched == ui->addressEdit && event->type() == QEvent::MouseButtonRelease) {
        run([this] { selectWholeAddress(); });
    } else if (watched == ui->pictureList->viewport() && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
               && ui->pictureList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
        // A click on the empty part of the list leaves the single-picture pane as it is.
        run([this] { showClickedPicture(); });
    }
    // The key or click goes on to the control as it would without the handler.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::quitFromMenu()
{
    closingFromMenu_ = true;
    close();
    closingFromMenu_ = false;
}

void MainWindow::showHomePage()
{
    ui->paneTabs->setCurrentWidget(ui->browsingTab);
    browsingPane_->keepPlace();
    browsingPane_->Navigate(services_.addresses.homePage);
}

void MainWindow::showTutorial()
{
    // The browsing pane now shows help: its tab comes to the front, so that the next harvest
    // surprises nobody.
    ui->paneTabs->setCurrentWidget(ui->browsingTab);
    browsingPane_->keepPlace();
    browsingPane_->Navigate(services_.addresses.tutorialVideo);
}

void MainWindow::showUpdates()
{
    ui->paneTabs->setCurrentWidget(ui->browsingTab);
    browsingPane_->keepPlace();
    browsingPane_->Navigate(services_.addresses.updatesPage);
}

void MainWindow::openShop()
{
    services_.shell->open(QUrl(services_.addresses.shopPage));
}

void MainWindow::openHarvestSettings()
{
    // Window-modal: the choices are kept when the user confirms, and read at the next harvest.
    auto* dialog = new HarvestSettingsDialog(LoadHarvestSettings(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        SaveHarvestSettings(dialog->settings());
        status_->showSettingsMark(dialog->settings() != HarvestSettings{});
    });
    dialog->open();
}

// ---- Automatic scrolling ----

void MainWindow::autoScrollStep()
{
    if (!scrollTimer_->isActive())
        scrollTimer_->start();
    try {
        const int interval = NumberBoxValue(NumberBox::ScrollSpeed, ui->scrollIntervalBox->currentText());
        if (interval != scrollTimer_->interval())
            scrollTimer_->setInterval(interval);
        if (!RequireHtmlDocument(*browsingPane_, /*briefly=*/true))
            return;  // nothing loaded yet: nothing to scroll
        browsingPane_->scrollBy(0, NumberBoxValue(NumberBox::ScrollDistance, ui->scrollStepEdit->text()));
    } catch (const PageNotResponding&) {
        // A page busy with its own script: this step gives up quietly, the next tick tries again.
        return;
    } catch (...) {
        // One error box, not one at every tick.
        scrollTimer_->stop();
        throw;
    }
}

void MainWindow::autoScrollTick()
{
    // A tick that falls due while a command runs (or waits for the page) is dropped: the timer
    // brings the next one, and queued clicks never wait behind a pile of steps.
    if (commandDepth_ > 1)
        return;
    autoScrollStep();
}

void MainWindow::stopAutoScroll()
{
    scrollTimer_->stop();
}

void MainWindow::browsingPageLoadStarted()
{
    browsingPane_->setSilent(true);
}

void MainWindow::browsingPageLoaded()
{
    browsingPane_->setSilent(true);
    // The preview panes, hidden at the start, start their engine work a second after the first
    // page stands, when it has been painted, rather than in the middle of the first harvest that
    // shows the gallery.
    if (!std::exchange(previewPanesWarmed_, true))
        QTimer::singleShot(kPreviewWarmUpDelayMs, this, [this] {
            galleryPane_->warmUp();
            picturePane_->warmUp();
        });
}

// ---- The page harvest ----

void MainWindow::harvestPictures()
{
    if (IsProgramPage(browsingPane_->currentAddress())) {
        ask(InfoBox(QStringLiteral("当前页面是程序的说明页面，没有可采集的图片。")));
        return;
    }
    PageHarvestCalls calls;
    calls.showList = [this] { ui->paneTabs->setCurrentWidget(ui->galleryTab); };
    calls.resetGauges = [this] {
        ui->probeProgress->setValue(0);
        // The gauge starts from 0 %, whatever range the last command left it with.
        ui->harvestGauge->setRange(0, 100);
        ui->harvestGauge->setValue(0);
    };
    calls.probeProgress = [this](int done, int total) {
        // After a cancel the gauges stay where the harvest stopped: the transfers it cut short
        // report as they end, and would fill them.
        if (cancelled_)
            return;
        ui->probeProgress->setMaximum(total);
        ui->probeProgress->setValue(done);
        gaugeProgress_->offer(ui->probeProgress->value(), ui->probeProgress->maximum());
    };
    calls.downloadProgress = [this](int done, int total) { showDownloadProgress(done, total); };
    calls.fillList = [this](const ListRows& rows, const PictureSource& source) {
        ui->pictureList->fill(rows);
        list_->setSource(source);
        ui->pictureCountLabel->setText(QString::number(rows.addresses.size()));
    };
    calls.showCount = [this](const QString& text) {
        ask({kInfoTitle, text, MessageBoxRequest::Buttons::OkCancel, MessageBoxRequest::Icon::None});
    };
    calls.gallery = galleryCalls();
    auto* harvest = new PageHarvestCommand(*services_.network, *browsingPane_, calls, *commandCancel_, failInBox(), this);
    const PageHarvestRequest request{probePath(), ui->minimumSizeEdit->text(), LoadHarvestSettings()};
    startListCommand(harvest, ListChange::Harvested(), [harvest, request] { harvest->start(request); },
                     [this](CommandEnd end) {
                         if (end == CommandEnd::Done)
                             previewsFollowList();
                     });
}

void MainWindow::startListCommand(AsyncCommand* command, const QString& change, const std::function<void()>& start,
                                  const std::function<void(CommandEnd)>& afterwards)
{
    // A cancelled command leaves the list, the previews and the count as they were; a finished
    // one can be undone.
    const ListState before = list_->state();
    startCommand(command, start, [this, before, change, afterwards](CommandEnd end) {
        const auto recordChange = qScopeGuard([this, before, change] { list_->record(before, change); });
        if (end == CommandEnd::Cancelled)
            keepListOnCancel(before);
        if (afterwards)
            afterwards(end);
    });
}

void MainWindow::keepListOnCancel(const ListState& before)
{
    if (list_->state() != before)
        list_->show(before);
    ask(InfoBox(CancelledListMessage()));
}

// ---- The item's main and colour pictures ----

void MainWindow::collectItemPictures()
{
    ItemPictureCalls calls;
    calls.showHint = [this](const QString& hint) { setHint(hint); };
    calls.fillList = [this](const ListRows& rows, const PictureSource& source) {
        ui->pictureList->fill(rows);
        list_->setSource(source);
    };
    calls.gallery = galleryCalls();
    calls.showList = [this] {
        ui->paneTabs->setCurrentWidget(ui->galleryTab);
        previewsFollowList();
    };
    // Qt has no application title apart from the windows' own: the box keeps its own title.
    calls.tell = [this](const QString& text) { ask(InfoBox(text)); };
    auto* command = new ItemPictureCommand(*services_.network, *browsingPane_, itemTexts_, calls, *commandCancel_,
                                           failInBox(), this);
    startListCommand(command, ListChange::ItemPictures(),
                     [this, command, address = ui->addressEdit->text()] { command->start(address, probePath()); });
}

// ---- The picture list ----

void MainWindow::deleteSelectedRows()
{
    // One question for every selected row; afterwards no row is selected, so that a second delete
    // never takes a row the user did not pick.
    const QList<int> selected = ui->pictureList->selectedRowNumbers();
    const bool ok = ask({QStringLiteral("提示"), DeleteQuestion(int(selected.size())),
                         MessageBoxRequest::Buttons::OkCancel, MessageBoxRequest::Icon::Information});
    if (!ok || selected.isEmpty())
        return;
    const ListState before = list_->state();
    for (auto row = selected.crbegin(); row != selected.crend(); ++row)
        ui->pictureList->removeRow(*row);
    ui->pictureList->selectNothing();
    list_->record(before, ListChange::Deleted(int(selected.size())));
    previewsFollowList();
}

void MainWindow::sortListByCaption(int)
{
    const ListState before = list_->state();
    ui->pictureList->sortByCaption();
    list_->record(before, ListChange::Sorted());
}

void MainWindow::moveListRows(const QList<int>& order, const QString& change)
{
    const ListState before = list_->state();
    ui->pictureList->reorder(order);
    if (list_->state() == before)
        return;  // nothing could move
    list_->record(before, change);
    showCurrentPicture();
}

void MainWindow::moveSelectedRows(int step)
{
    PictureList* list = ui->pictureList;
    moveListRows(RowsMovedByStep(list->rowCount(), list->selectedRowNumbers(), step), ListChange::Moved(step));
}

void MainWindow::copySelectedAddresses()
{
    const QStringList addresses = ui->pictureList->selectedAddresses();
    if (!addresses.isEmpty())
        QGuiApplication::clipboard()->setText(addresses.join(u'\n'));
}

void MainWindow::restoreLastList()
{
    const std::optional<ListState> last = LoadListSnapshot(ListSnapshotPath());
    if (!last) {
        ask(InfoBox(QStringLiteral("没有可以恢复的上次列表。")));
        return;
    }
    list_->replace(*last, ListChange::Restored());
}

void MainWindow::showClickedPicture()
{
    // The row clicked, when the click left it selected (a Ctrl-click may take it out).
    const int row = ui->pictureList->currentRow();
    if (row >= 0 && ui->pictureList->selectionModel()->isRowSelected(row, QModelIndex()))
        WritePicturePage(ui->pictureList->item(row, PictureList::kAddressColumn)->text());
}

void MainWindow::showPictureAtRow(int row)
{
    WritePicturePage(ui->pictureList->item(row, PictureList::kAddressColumn)->text());
}

void MainWindow::showCurrentPicture()
{
    const int row = ui->pictureList->currentRow();
    if (row >= 0 && ui->pictureList->item(row, PictureList::kAddressColumn))
        WritePicturePage(ui->pictureList->item(row, PictureList::kAddressColumn)->text());
}

void MainWindow::previewsFollowList()
{
    // A picture that left the list leaves the single-picture pane.
    if (!shownPicture_.isEmpty() && !ui->pictureList->addresses().contains(shownPicture_)) {
        shownPicture_.clear();
        picturePane_->Navigate(QStringLiteral("about:blank"));
    }
}

void MainWindow::showListMenu(const QPoint& position)
{
    // The entry works on the rows under the pointer: a row outside the selection becomes the
    // selection, a click below the last row selects nothing.
    const QModelIndex index = ui->pictureList->indexAt(position);
    if (!index.isValid())
        ui->pictureList->selectNothing();
    else if (!ui->pictureList->selectionModel()->isRowSelected(index.row(), QModelIndex()))
        ui->pictureList->selectRow(index.row());
    if (index.isValid()) {
        // The row under the pointer becomes the current one, and its picture shows.
        ui->pictureList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        run([this] { showCurrentPicture(); });
    }
    listMenu_->popup(ui->pictureList->viewport()->mapToGlobal(position));
}

void MainWindow::showRowCount()
{
    status_->showRowCount(ui->pictureList->rowCount());
}

// ---- Previews ----

void MainWindow::showGallery()
{
    auto* gallery = new GalleryCommand(*services_.network, galleryCalls(), *commandCancel_, failInBox(), this);
    startCommand(gallery, [this, gallery] { gallery->start(ui->pictureList->addresses(), {probePath(), list_->source()}); },
                 [this](CommandEnd end) {
                     if (end != CommandEnd::Failed)
                         ui->paneTabs->setCurrentWidget(ui->galleryTab);
                 });
}

void MainWindow::showFullSizePictures()
{
    WriteFullSizePage();
    ui->paneTabs->setCurrentWidget(ui->galleryTab);
}

GalleryCalls MainWindow::galleryCalls()
{
    GalleryCalls calls;
    calls.progress = [this](int done, int total) { showDownloadProgress(done, total); };
    calls.show = [this](const QStringList& addresses, const QList<PictureProbe>& probes) { WriteGalleryPage(addresses, probes); };
    return calls;
}

void MainWindow::WriteGalleryPage(const QStringList& addresses, const QList<PictureProbe>& probes)
{
    QList<std::int64_t> sizes;
    for (const PictureProbe& probe : probes)
        sizes.append(probe.size);
    const QString path = previewPath();
    const QString height = CheckedNumberText(NumberBox::ThumbnailHeight, ui->thumbnailSizeEdit->text());
    WriteAnsiLines(path, preview::GalleryPageLines(GalleryRows(addresses, sizes), height));
    galleryPane_->Navigate(path);
}

void MainWindow::WriteFullSizePage()
{
    const QString path = previewPath();
    WriteAnsiLines(path, preview::FullSizePageLines(ui->pictureList->addresses()));
    galleryPane_->Navigate(path);
}

void MainWindow::WritePicturePage(const QString& address)
{
    const QString path = previewPath();
    WriteAnsiLines(path, preview::PicturePageLines(address));
    picturePane_->Navigate(path);
    shownPicture_ = address;
}

// ---- Saving ----

void MainWindow::saveListedPictures()
{
    const std::optional<QString> chosen = services_.dialogs->chooseFolder(this);
    if (!chosen)
        return;
    PictureSaveCalls calls;
    calls.progress = [this](int done, int total) { showDownloadProgress(done, total); };
    calls.tell = [this](const QString& text) { ask(InfoBox(text)); };
    calls.openFolder = [this](const QString& folder) { services_.shell->open(QUrl::fromLocalFile(folder)); };
    auto* save = new PictureSaveCommand(*services_.network, calls, *commandCancel_, failInBox(), this);
    const PictureSaveRequest request{*chosen, ui->pictureList->addresses(), list_->source(), LoadHarvestSettings(),
                                     QDateTime::currentDateTime()};
    startCommand(save, [save, request] { save->start(request); });
}

// ---- Whole items ----

void MainWindow::openItemBatch()
{
    // Window-modal, with its own way to cancel: the window's commands and their gate stay out of it.
    if (gate_->depth() > 0)
        return;
    ItemBatchServices batch;
    batch.network = services_.network;
    batch.dialogs = services_.dialogs;
    batch.shell = services_.shell;
    batch.pane = browsingPane_;
    // The page for items the pane does not show is made as the pane is: with its profile and script.
    batch.makePage = [make = services_.makeBrowser](QWidget* parent) { return make(QStringLiteral("browsingPane"), parent); };
    auto* dialog = new ItemBatchDialog(batch, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    batchDialog_ = dialog;
    // What was typed stays for the next time in this run; an item in the address box joins it.
    dialog->setAddressText(BatchStartText(batchDraft_, ui->addressEdit->text()));
    connect(dialog, &QDialog::finished, this, [this, dialog] { batchDraft_ = dialog->addressText(); });
    dialog->open();
}

void MainWindow::collectItemLinksOfPage()
{
    openItemBatch();
    if (batchDialog_)
        batchDialog_->addLinksOfPage();
}
