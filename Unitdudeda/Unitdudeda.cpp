#include "Unitdudeda.h"

#include "app_error.h"
#include "browser.h"
#include "command_results.h"
#include "command_gate.h"
#include "dialogs.h"
#include "download.h"
#include "harvest_settings.h"
#include "held_shell.h"
#include "item_batch_dialog.h"
#include "item_findings.h"
#include "list_keeper.h"
#include "list_rows.h"
#include "list_rules.h"
#include "network.h"
#include "outcome_texts.h"
#include "picture_list.h"
#include "picture_menu.h"
#include "preview_pages.h"
#include "preview_referer.h"
#include "remembered_dialogs.h"
#include "scrape.h"
#include "scratch_folder.h"
#include "settings_dialog.h"
#include "shell.h"
#include "status_panels.h"
#include "str_to_int.h"
#include "text_file.h"
#include "throttled_progress.h"
#include "ui_Unitdudeda.h"
#include "web_page.h"
#include "webp_to_jpeg.h"
#include "window_look.h"
#include "window_placement.h"
#include "window_settings.h"
#include "window_texts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

Tfrmdudeda::Tfrmdudeda(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::Tfrmdudeda>()),
      dialogs_(std::make_unique<RememberedDialogs>(*services.dialogs)),
      shell_(std::make_unique<HeldShell>(*services.shell, [this] { return closePending_; })),
      scratch_(std::make_unique<ScratchFolder>(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))),
      services_(services)
{
    services_.dialogs = dialogs_.get();
    services_.shell = shell_.get();
    services_.network->pictureStore().setFolder(QDir::fromNativeSeparators(scratch_->path()) + QStringLiteral("/pictures"));
    ui->setupUi(this);
    list_ = new ListKeeper(ui->lv1, ui->lbl1, ui->actUndo, ui->actRedo, this);

    wb1_ = services_.makeBrowser(QStringLiteral("wb1"), ui->ts1);
    wb2_ = services_.makeBrowser(QStringLiteral("wb2"), ui->ts2);
    wb3_ = services_.makeBrowser(QStringLiteral("wb3"), ui->pnlliebiaotu);
    wb1_->widget()->setObjectName(QStringLiteral("wb1"));
    wb2_->widget()->setObjectName(QStringLiteral("wb2"));
    wb3_->widget()->setObjectName(QStringLiteral("wb3"));
    ui->ts1Layout->addWidget(wb1_->widget());
    ui->ts2Layout->addWidget(wb2_->widget());
    ui->pnlliebiaotuLayout->addWidget(wb3_->widget());
    // The preview panes' pictures go out with the page they came from as Referer.
    previewReferer_ = new PreviewReferer(this);
    previewReferer_->attachTo(*wb2_);
    previewReferer_->attachTo(*wb3_);
    connect(list_, &ListKeeper::sourceChanged, previewReferer_, &PreviewReferer::setSource);
    connect(list_, &ListKeeper::stateShown, this, &Tfrmdudeda::previewsFollowList);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(500);
    tmr2 = new QTimer(this);
    tmr2->setObjectName(QStringLiteral("tmr2"));
    tmr2->setInterval(1000);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->addAction(ui->N1);
    pm1->addSeparator();
    pm1->addAction(ui->actUndo);
    pm1->addAction(ui->actRedo);

    gate_ = new CommandGate(this);
    const auto showGauge = [this](ProgressStep step) {
        ui->g1->setMaximum(step.total);
        ui->g1->setValue(step.done);
    };
    gaugeProgress_ = new ThrottledProgress(showGauge, this);

    ui->edt1->setText(services_.addresses.initial);
    status_ = new StatusPanels(ui->stat1);
    ApplyWindowLook(*ui, *this);
    resize(DesignClientSize() + QSize(0, menuBar()->sizeHint().height()));
    connectHandlers();
    tmr2->start();
    FormCreate();
}

Tfrmdudeda::~Tfrmdudeda()
{
    // The list empties its model while the widgets below this window are destroyed, after this
    // window's own part is gone: its row count must no longer reach a handler here.
    disconnect(ui->lv1->model(), nullptr, this, nullptr);
    disconnect(ui->lv1, nullptr, this, nullptr);
}

QSize Tfrmdudeda::DesignClientSize()
{
    return {kClientWidth, kClientHeight};
}

void Tfrmdudeda::connectHandlers()
{
    const auto handler = [this](void (Tfrmdudeda::*method)()) {
        return [this, method] { run([this, method] { (this->*method)(); }); };
    };
    connect(tmr2, &QTimer::timeout, this, &Tfrmdudeda::tmr2Timer);
    connect(tmr1, &QTimer::timeout, this, [this] { run([this] { tmr1Timer(); }, Cancel::NotOffered); });

    connect(ui->btn1, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn1Click));
    connect(ui->btn16, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn16Click));
    ui->edt1->installEventFilter(this);
    connect(ui->N12, &QAction::triggered, this, handler(&Tfrmdudeda::N12Click));
    connect(ui->N4, &QAction::triggered, this, handler(&Tfrmdudeda::btn14Click));
    connect(ui->N6, &QAction::triggered, this, handler(&Tfrmdudeda::N6Click));
    connect(ui->N15, &QAction::triggered, this, handler(&Tfrmdudeda::N15Click));
    connect(ui->N7, &QAction::triggered, this, handler(&Tfrmdudeda::N7Click));
    connect(ui->N16, &QAction::triggered, this, handler(&Tfrmdudeda::N16Click));
    connect(ui->actItemBatch, &QAction::triggered, this, &Tfrmdudeda::itemBatchClick);

    connect(ui->btn15, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn15Click));
    connect(ui->btn7, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn7Click));
    connect(wb1_, &Browser::downloadBegin, this, &Tfrmdudeda::wb1DownloadBegin);
    connect(wb1_, &Browser::downloadComplete, this, &Tfrmdudeda::wb1DownloadComplete);

    connect(ui->btn2, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn2Click));

    connect(ui->btn3, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn3Click));
    connect(ui->N1, &QAction::triggered, this, handler(&Tfrmdudeda::btn3Click));
    connect(ui->lv1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { run([this, column] { lv1ColumnClick(column); }); });
    connect(ui->lv1, &QWidget::customContextMenuRequested, this, &Tfrmdudeda::lv1ContextMenu);
    ui->lv1->viewport()->installEventFilter(this);
    connect(ui->lv1, &PictureList::deleteKeyPressed, this, handler(&Tfrmdudeda::btn3Click));
    connect(ui->lv1, &PictureList::currentRowMovedByKey, this, [this](int row) { run([this, row] { lv1KeyMoved(row); }); });
    connect(ui->lv1, &PictureList::moveRequested, this,
            [this](const QList<int>& order) { run([this, order] { lv1MoveRows(order); }); });
    connect(ui->actUndo, &QAction::triggered, this, [this] { run([this] { list_->undo(); }); });
    connect(ui->actRedo, &QAction::triggered, this, [this] { run([this] { list_->redo(); }); });
    QAbstractItemModel* rows = ui->lv1->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &Tfrmdudeda::showRowCount);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &Tfrmdudeda::showRowCount);
    connect(rows, &QAbstractItemModel::modelReset, this, &Tfrmdudeda::showRowCount);

    connect(ui->btn10, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn10Click));
    connect(ui->btn11, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn10Click));
    connect(ui->btn9, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn9Click));
    connect(ui->btn5, &QPushButton::clicked, this, handler(&Tfrmdudeda::btn5Click));

    // During a command only these reach the window; Esc cancels.
    gate_->setOpenings({status_->cancelButton(), ui->btn7});
    connect(gate_, &CommandGate::cancelRequested, this, &Tfrmdudeda::cancelCommand);
    connect(status_->cancelButton(), &QPushButton::clicked, this, &Tfrmdudeda::cancelCommand);

    // The preview panes' own menu on a picture; the browsing pane keeps the engine's menu.
    PictureMenuServices menuServices;
    menuServices.dialogs = services_.dialogs;
    menuServices.shell = services_.shell;
    menuServices.network = services_.network;
    menuServices.saveFolder = [] { return LastSaveFolder(); };
    menuServices.tell = [this](const QString& text) { ask(InfoBox(text)); };
    menuServices.run = [this](const std::function<void()>& action) { run(action); };
    auto* pictureMenu = new PictureMenu(menuServices, this);
    for (Browser* pane : {wb2_, wb3_})
        connect(pane, &Browser::pictureMenuRequested, pictureMenu, &PictureMenu::popup);
}

void Tfrmdudeda::run(const std::function<void()>& handler, Cancel cancel)
{
    // The outermost command starts afresh: no cancel left over, progress shown from its start, and
    // while it waits, the user's input is let in through the gate, which keeps all but the ways
    // to stop it away.
    const bool outermost = gate_->depth() == 0;
    if (outermost) {
        cancelled_ = false;
        services_.network->clearCancel();
        gaugeProgress_->reset();
        status_->commandStarted(cancel == Cancel::Offered);
    }
    gate_->enter();
    ++commandDepth_;
    try {
        handler();
    } catch (const PageNotResponding&) {
        ask(InfoBox(QStringLiteral("页面没有响应，请稍后再试。")));
    } catch (const AppError& error) {
        ask({kInfoTitle, error.message(), MessageBoxRequest::Buttons::Ok, MessageBoxRequest::Icon::Error});
    } catch (const std::exception& error) {
        ask({kInfoTitle, QString::fromLocal8Bit(error.what()), MessageBoxRequest::Buttons::Ok,
             MessageBoxRequest::Icon::Error});
    }
    --commandDepth_;
    gate_->leave();
    if (outermost) {
        gaugeProgress_->flush();  // the last value always shows
        status_->commandEnded();
        cancelled_ = false;
        if (std::exchange(closePending_, false))
            close();
    }
}

bool Tfrmdudeda::ask(const MessageBoxRequest& request)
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

void Tfrmdudeda::showDownloadProgress(int done, int total)
{
    status_->showDownloadProgress(done, total);
}

void Tfrmdudeda::cancelCommand()
{
    if (gate_->depth() == 0 || cancelled_)
        return;
    cancelled_ = true;
    services_.network->cancelTransfers();
}

QString Tfrmdudeda::workingFolder() const
{
    return status_->panelText(2);
}

QString Tfrmdudeda::listSourcePage() const
{
    return list_->source().page;
}

QString Tfrmdudeda::statusPanelText(int panel) const
{
    return status_->panelText(panel);
}

QString Tfrmdudeda::probePath() const
{
    scratch_->ensure();
    return ScratchPath(workingFolder(), kProbeFileName);
}

QString Tfrmdudeda::previewPath() const
{
    scratch_->ensure();
    return ScratchPath(workingFolder(), kPreviewFileName);
}

// ---- Start-up, clock and shutdown ----

void Tfrmdudeda::FormCreate()
{
    wb1_->Navigate(services_.addresses.homePage);
    status_->showSettingsMark(LoadHarvestSettings() != HarvestSettings{});
    // Where the user left the window last time, as far as it lies on this screen now.
    PlaceOnScreen(*this, DesignClientSize() + QSize(0, menuBar()->sizeHint().height()));
}

void Tfrmdudeda::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!std::exchange(shownOnce_, true))
        FormShow();
}

void Tfrmdudeda::FormShow()
{
    // The scratch files live in the program's own run folder, never in the folder the program was
    // started from, where the user's own 1.jpg or Preview.html may stand.
    status_->setPanelText(2, scratch_->path(), scratch_->path());
}

void Tfrmdudeda::tmr2Timer()
{
    status_->setPanelText(3, ClockText(QDateTime::currentDateTime(), QLocale()));
}

void Tfrmdudeda::closeEvent(QCloseEvent* event)
{
    // A close request during a command cancels it; the window closes as soon as it has ended.
    if (gate_->depth() > 0 && !closingFromMenu_) {
        closePending_ = true;
        cancelCommand();
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void Tfrmdudeda::FormClose()
{
    RememberWindowGeometry(saveGeometry());
    // The scratch files are the program's own: removed, not put in the trash.
    scratch_->remove();
    tmr1->stop();
    tmr2->stop();
}

// ---- Address bar and menus ----

void Tfrmdudeda::openAddressInBrowsingPane()
{
    wb1_->Navigate(ui->edt1->text());
    ui->pgc1->setCurrentWidget(ui->ts1);
}

void Tfrmdudeda::btn1Click()
{
    openAddressInBrowsingPane();
    setHint(QStringLiteral("提示：您当前选择的为打开网页，点击 \"打开网址\" 或者 \"回车键\" 即可跳转！"));
}

void Tfrmdudeda::setHint(const QString& text)
{
    ui->pnltishi->setText(HintLineText(text));
}

void Tfrmdudeda::edt1KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        openAddressInBrowsingPane();
}

void Tfrmdudeda::edt1Click()
{
    ui->edt1->selectAll();
}

bool Tfrmdudeda::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->edt1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        run([this, key] { edt1KeyDown(key); });
    } else if (watched == ui->edt1 && event->type() == QEvent::MouseButtonRelease) {
        run([this] { edt1Click(); });
    } else if (watched == ui->lv1->viewport() && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
               && ui->lv1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
        // A click on the empty part of the list leaves the single-picture pane as it is.
        run([this] { lv1Click(); });
    }
    // The key or click goes on to the control as it would without the handler.
    return QMainWindow::eventFilter(watched, event);
}

void Tfrmdudeda::N12Click()
{
    closingFromMenu_ = true;
    close();
    closingFromMenu_ = false;
}

void Tfrmdudeda::btn14Click()
{
    ui->pgc1->setCurrentWidget(ui->ts1);
    wb1_->Navigate(services_.addresses.homePage);
}

void Tfrmdudeda::N6Click()
{
    // The browsing pane now shows help: its tab comes to the front, so that the next harvest
    // surprises nobody.
    ui->pgc1->setCurrentWidget(ui->ts1);
    wb1_->Navigate(services_.addresses.tutorialVideo);
}

void Tfrmdudeda::N15Click()
{
    ui->pgc1->setCurrentWidget(ui->ts1);
    wb1_->Navigate(services_.addresses.updatesPage);
}

void Tfrmdudeda::N7Click()
{
    services_.shell->open(QUrl(services_.addresses.shopPage));
}

void Tfrmdudeda::N16Click()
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

void Tfrmdudeda::btn15Click()
{
    if (!tmr1->isActive())
        tmr1->start();
    try {
        const int interval = StrToInt(ui->cbb1->currentText());
        if (interval != tmr1->interval())
            tmr1->setInterval(interval);
        if (!RequireHtmlDocument(*wb1_, /*briefly=*/true))
            return;  // nothing loaded yet: nothing to scroll
        wb1_->scrollBy(0, StrToInt(ui->edt5->text()));
    } catch (const PageNotResponding&) {
        // A page busy with its own script: this step gives up quietly, the next tick tries again.
        return;
    } catch (...) {
        // One error box, not one at every tick.
        tmr1->stop();
        throw;
    }
}

void Tfrmdudeda::tmr1Timer()
{
    // A tick that falls due while a command runs (or waits for the page) is dropped: the timer
    // brings the next one, and queued clicks never wait behind a pile of steps.
    if (commandDepth_ > 1)
        return;
    btn15Click();
}

void Tfrmdudeda::btn7Click()
{
    tmr1->stop();
}

void Tfrmdudeda::wb1DownloadBegin()
{
    wb1_->setSilent(true);
}

void Tfrmdudeda::wb1DownloadComplete()
{
    wb1_->setSilent(true);
    // The preview panes, hidden at the start, start their engine work a second after the first
    // page stands, when it has been painted, rather than in the middle of the first harvest that
    // shows the gallery.
    if (!std::exchange(previewPanesWarmed_, true))
        QTimer::singleShot(kPreviewWarmUpDelayMs, this, [this] {
            wb2_->warmUp();
            wb3_->warmUp();
        });
}

// ---- The page harvest ----

void Tfrmdudeda::btn2Click()
{
    // The list's tab comes to the front whatever the page answers. The page is asked first, while
    // its own tab is still shown: the engine puts a page whose pane is hidden in the background,
    // where it answers later.
    const auto showList = [this] { ui->pgc1->setCurrentWidget(ui->ts2); };
    auto showListWhenLeaving = qScopeGuard(showList);
    if (!RequireHtmlDocument(*wb1_))
        return;  // nothing loaded yet: nothing to harvest
    ui->pb1->setValue(0);
    // The gauge starts from 0 %, whatever range the last command left it with.
    ui->g1->setRange(0, 100);
    ui->g1->setValue(0);
    const HarvestSettings settings = LoadHarvestSettings();
    if (wb1_->imageCount() == 0 && !settings.backgrounds)
        return;

    // The pictures as the page holds them now; a page that loses some meanwhile gives fewer.
    const QString page = wb1_->currentAddress();
    const QList<ImageElement> pictures = wb1_->images(ImageQuery{settings.lazyAddresses, settings.backgrounds});
    // Pictures still waiting for their lazy-loading address are missed unless the setting reads it.
    const int waiting = settings.lazyAddresses ? 0 : wb1_->waitingLazyPictures();
    const QStringList addresses = HarvestAddresses(pictures, settings.originals);
    // The page's and each element's referrer policies go with the addresses.
    const PictureSource source = HarvestSource(page, pictures, settings.originals);
    showListWhenLeaving.dismiss();
    showList();
    if (addresses.isEmpty() && settings.backgrounds)
        return;
    const auto showProbes = [this](int done, int total) {
        ui->pb1->setMaximum(total);
        ui->pb1->setValue(done);
        gaugeProgress_->offer(ui->pb1->value(), ui->pb1->maximum());
    };
    // A cancelled harvest leaves the list, the previews and the count as they were; a finished
    // one can be undone.
    const ListState before = list_->state();
    const auto recordChange = qScopeGuard([this, before] { list_->record(before); });
    const QList<PictureProbe> probes =
        ProbePictures(*services_.network, addresses, {probePath(), source, settings.dedupe}, showProbes);
    if (cancelled_)
        return keepListOnCancel(before);
    const HarvestChoice choice = ChooseHarvestedPictures(addresses, probes, ui->edtdaxiao->text(), settings);

    const QList<PictureProbe> rows = ProbePictures(*services_.network, choice.retained, {probePath(), source},
                                                   [this](int done, int total) { showDownloadProgress(done, total); });
    if (cancelled_)
        return keepListOnCancel(before);
    ui->lv1->fill(HarvestRows(choice, rows));
    list_->setSource(source);
    ui->lbl1->setText(QString::number(choice.retained.size()));

    const SettingsEffects effects{OriginalsListed(pictures, choice.retained), choice.duplicates, choice.tooSmall};
    const QString count = HarvestMessage(ui->edtdaxiao->text(), int(choice.retained.size()), choice.failures);
    ask({kInfoTitle, WithLines(count, {HarvestSettingsLine(settings, effects), WaitingPicturesLine(waiting)}),
         MessageBoxRequest::Buttons::OkCancel, MessageBoxRequest::Icon::None});
    if (!WriteGalleryPage())
        return keepListOnCancel(before);
    previewsFollowList();
}

void Tfrmdudeda::keepListOnCancel(const ListState& before)
{
    if (list_->state() != before)
        list_->show(before);
    ask(InfoBox(CancelledListMessage()));
}

// ---- The item's main and colour pictures ----

void Tfrmdudeda::btn16Click()
{
    const QString address = ui->edt1->text();
    if (!IsWebAddress(address.trimmed())) {
        ask(InfoBox(NotWebAddressMessage()));  // nothing fetched: the list stays
        return;
    }
    const ListState before = list_->state();
    const auto recordChange = qScopeGuard([this, before] { list_->record(before); });
    const bool realStructure = LoadHarvestSettings().tolerantItemPages;
    const WebPage page = FetchWebPage(*services_.network, address);
    if (cancelled_)
        return keepListOnCancel(before);
    mmo1_ = page.text;
    const ItemFindings found = FindItemPictures(page, address, realStructure, *wb1_);
    setHint(found.hint);
    mmo3_ = found.blocks.cleanedBlock;
    mmo4_ = found.blocks.lineText;

    const ListRows rows = ItemRows(found.pictures);
    ui->lv1->fill(rows);
    list_->setSource(found.source);

    if (!WriteGalleryPage())
        return keepListOnCancel(before);
    ui->pgc1->setCurrentWidget(ui->ts2);
    previewsFollowList();

    // Qt has no application title apart from the windows' own: the box keeps its own title.
    ItemOutcome outcome = found.outcome;
    outcome.found = int(rows.addresses.size());
    ask(InfoBox(ItemMessage(outcome)));
}

// ---- The picture list ----

void Tfrmdudeda::btn3Click()
{
    // One question for every selected row; afterwards no row is selected, so that a second delete
    // never takes a row the user did not pick.
    const QList<int> selected = ui->lv1->selectedRowNumbers();
    const bool ok = ask({QStringLiteral("提示"), DeleteQuestion(int(selected.size())),
                         MessageBoxRequest::Buttons::OkCancel, MessageBoxRequest::Icon::Information});
    if (!ok || selected.isEmpty())
        return;
    const ListState before = list_->state();
    for (auto row = selected.crbegin(); row != selected.crend(); ++row)
        ui->lv1->removeRow(*row);
    ui->lv1->selectNothing();
    list_->record(before);
    previewsFollowList();
}

void Tfrmdudeda::lv1ColumnClick(int)
{
    const ListState before = list_->state();
    ui->lv1->sortByCaption();
    list_->record(before);
}

void Tfrmdudeda::lv1MoveRows(const QList<int>& order)
{
    const ListState before = list_->state();
    ui->lv1->reorder(order);
    if (list_->state() == before)
        return;  // nothing could move
    list_->record(before);
    showCurrentPicture();
}

void Tfrmdudeda::lv1Click()
{
    // The row clicked, when the click left it selected (a Ctrl-click may take it out).
    const int row = ui->lv1->currentRow();
    if (row >= 0 && ui->lv1->selectionModel()->isRowSelected(row, QModelIndex()))
        WritePicturePage(ui->lv1->item(row, PictureList::kAddressColumn)->text());
}

void Tfrmdudeda::lv1KeyMoved(int row)
{
    WritePicturePage(ui->lv1->item(row, PictureList::kAddressColumn)->text());
}

void Tfrmdudeda::showCurrentPicture()
{
    const int row = ui->lv1->currentRow();
    if (row >= 0 && ui->lv1->item(row, PictureList::kAddressColumn))
        WritePicturePage(ui->lv1->item(row, PictureList::kAddressColumn)->text());
}

void Tfrmdudeda::previewsFollowList()
{
    // A picture that left the list leaves the single-picture pane.
    if (!shownPicture_.isEmpty() && !ui->lv1->addresses().contains(shownPicture_)) {
        shownPicture_.clear();
        wb3_->Navigate(QStringLiteral("about:blank"));
    }
}

void Tfrmdudeda::lv1ContextMenu(const QPoint& position)
{
    // The entry works on the rows under the pointer: a row outside the selection becomes the
    // selection, a click below the last row selects nothing.
    const QModelIndex index = ui->lv1->indexAt(position);
    if (!index.isValid())
        ui->lv1->selectNothing();
    else if (!ui->lv1->selectionModel()->isRowSelected(index.row(), QModelIndex()))
        ui->lv1->selectRow(index.row());
    if (index.isValid()) {
        // The row under the pointer becomes the current one, and its picture shows.
        ui->lv1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        run([this] { showCurrentPicture(); });
    }
    pm1->popup(ui->lv1->viewport()->mapToGlobal(position));
}

void Tfrmdudeda::showRowCount()
{
    status_->showRowCount(ui->lv1->rowCount());
}

// ---- Previews ----

void Tfrmdudeda::btn10Click()
{
    WriteGalleryPage();
    ui->pgc1->setCurrentWidget(ui->ts2);
}

void Tfrmdudeda::btn9Click()
{
    WriteFullSizePage();
    ui->pgc1->setCurrentWidget(ui->ts2);
}

bool Tfrmdudeda::WriteGalleryPage()
{
    const QStringList addresses = ui->lv1->addresses();
    const QList<std::int64_t> sizes = ProbeSizes(*services_.network, addresses, probePath(),
                                                 [this](int done, int total) { showDownloadProgress(done, total); },
                                                 list_->source());
    if (cancelled_)
        return false;  // the pane keeps the page it shows
    const QString path = previewPath();
    WriteAnsiLines(path, preview::GalleryPageLines(GalleryRows(addresses, sizes), ui->edt3->text()));
    wb2_->Navigate(path);
    return true;
}

void Tfrmdudeda::WriteFullSizePage()
{
    const QString path = previewPath();
    WriteAnsiLines(path, preview::FullSizePageLines(ui->lv1->addresses()));
    wb2_->Navigate(path);
}

void Tfrmdudeda::WritePicturePage(const QString& address)
{
    const QString path = previewPath();
    WriteAnsiLines(path, preview::PicturePageLines(address));
    wb3_->Navigate(path);
    shownPicture_ = address;
}

// ---- Saving ----

void Tfrmdudeda::btn5Click()
{
    const std::optional<QString> chosen = services_.dialogs->chooseFolder(this);
    if (!chosen)
        return;
    const QString saveFolder = SaveFolderPath(*chosen, QDateTime::currentDateTime());
    if (!QDir().mkpath(saveFolder))
        throw AppError(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(saveFolder)));

    // Each row's file takes the extension that its address names, and a row whose address names
    // none is skipped; with the setting, every row is tried and takes the type its bytes show.
    // Bytes that are no picture are never saved.
    const HarvestSettings settings = LoadHarvestSettings();
    const QStringList addresses = ui->lv1->addresses();
    const QList<SaveJob> jobs = NumberedSaveJobs(addresses, saveFolder,
                                                 settings.saveByRealType ? SaveNaming::ByRealType : SaveNaming::ByAddress);
    const QList<SavedPicture> saved = SavePictures(*services_.network, jobs, list_->source(),
                                                   [this](int done, int total) { showDownloadProgress(done, total); });
    // Named by its address, a WebP picture stands under any of the names; by its real type, under
    // ".webp": the conversion knows it by its bytes.
    const int tooLargeWebps = settings.webpToJpg && !cancelled_ ? ConvertSavedWebps(saved) : 0;
    tellSaved(saved, int(addresses.size()), SaveMessage(saved, addresses.size() - jobs.size(), tooLargeWebps), saveFolder);
}

void Tfrmdudeda::tellSaved(const QList<SavedPicture>& saved, int listRows, const QString& summary,
                           const QString& saveFolder)
{
    // A folder that a cancelled save left empty goes; one with pictures opens as always.
    if (cancelled_)
        QDir().rmdir(saveFolder);
    ask(InfoBox(SaveClosingMessage(saved, listRows, summary, saveFolder, cancelled_)));
    if (QFileInfo::exists(saveFolder))
        services_.shell->open(QUrl::fromLocalFile(saveFolder));
}

// ---- Whole items ----

void Tfrmdudeda::itemBatchClick()
{
    // Window-modal, with its own way to cancel: the window's commands and their gate stay out of it.
    if (gate_->depth() > 0)
        return;
    ItemBatchServices batch;
    batch.network = services_.network;
    batch.dialogs = services_.dialogs;
    batch.shell = services_.shell;
    batch.pane = wb1_;
    // The page for items the pane does not show is made as the pane is: with its profile and script.
    batch.makePage = [make = services_.makeBrowser](QWidget* parent) { return make(QStringLiteral("wb1"), parent); };
    auto* dialog = new ItemBatchDialog(batch, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
