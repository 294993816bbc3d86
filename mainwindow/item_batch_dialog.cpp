/*
 * Turns a typed, imported or page-read list of addresses into a running ItemBatch and mirrors it
 * in a table, a bar and a summary. The three starting buttons meet in runBatch(), which checks the
 * input, resets the rows, locks the dialog and starts the batch; the batch then reports through
 * the observer's callbacks. batchEnded() unlocks the dialog, marks the rows left over and writes
 * the report. While running_ is set, a cancel or close only asks the batch to stop, and the dialog
 * stays until batchEnded() has run.
 */
#include "item_batch_dialog.h"

#include "batch_report.h"
#include "batch_texts.h"
#include "browser.h"
#include "cancel_scope.h"
#include "collection_services.h"
#include "command_gate.h"
#include "dialogs.h"
#include "item_batch.h"
#include "network.h"
#include "page_item_links.h"
#include "shell.h"
#include "window_placement.h"
#include "window_settings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kFolderKey = QStringLiteral("items/folder");
const QString kAtOnceKey = QStringLiteral("items/itemsAtOnce");
const QString kPauseKey = QStringLiteral("items/pauseSeconds");
// The bar counts thousandths of an item, so that it also moves while a single item's files arrive.
constexpr int kStepsPerItem = 1000;

} // namespace

QString ItemBatchDialog::RememberedFolder()
{
    // Empty when no folder was ever chosen; runBatch() then asks for one.
    return ProgramSettings()->value(kFolderKey).toString();
}

ItemBatchDialog::ItemBatchDialog(const ItemBatchServices& services, QWidget* parent)
    : QDialog(parent), services_(services)
{
    setObjectName(QStringLiteral("itemBatch"));
    setWindowTitle(QStringLiteral("批量采集宝贝"));
    // The design's size where the screen has room for it; on a small or scaled screen the largest
    // that fits, so that 开始 and 取消 stay on it.
    PlaceDialogOnScreen(*this, QSize(820, 600), parent);

    auto* addressLabel = new QLabel(QStringLiteral("宝贝网址（每行一个）："), this);
    addresses_ = new QPlainTextEdit(this);
    addresses_->setObjectName(QStringLiteral("itemAddresses"));
    addresses_->setPlaceholderText(QStringLiteral("https://item.taobao.com/item.htm?id=…"));
    addresses_->setLineWrapMode(QPlainTextEdit::NoWrap);
    addressNote_ = new QLabel(this);
    addressNote_->setObjectName(QStringLiteral("itemAddressNote"));
    linksOfPage_ = new QPushButton(QStringLiteral("采集本页宝贝链接"), this);
    linksOfPage_->setObjectName(QStringLiteral("itemLinksOfPage"));
    // Buttons in a QDialog are auto-default and would take Enter when focused. Switching this off
    // here and on the other side buttons keeps Enter for 开始.
    linksOfPage_->setAutoDefault(false);
    linksOfPage_->setEnabled(services_.pane != nullptr);
    linksNote_ = new QLabel(this);
    linksNote_->setObjectName(QStringLiteral("itemLinksNote"));

    auto* folderLabel = new QLabel(QStringLiteral("保存到："), this);
    folder_ = new QLineEdit(RememberedFolder(), this);
    folder_->setObjectName(QStringLiteral("itemFolder"));
    // Only chooseFolder() changes this field, so the text shown and the remembered setting stay in
    // step.
    folder_->setReadOnly(true);
    chooseFolder_ = new QPushButton(QStringLiteral("选择文件夹…"), this);
    chooseFolder_->setObjectName(QStringLiteral("itemChooseFolder"));
    chooseFolder_->setAutoDefault(false);
    importFile_ = new QPushButton(QStringLiteral("从文件导入…"), this);
    importFile_->setObjectName(QStringLiteral("itemImportFile"));
    importFile_->setAutoDefault(false);

    // The settings may hold any text or number, and toInt() gives 0 for text that is no number, so
    // both values pass through PacingWithin() before they are used.
    const BatchPacing remembered = PacingWithin(ProgramSettings()->value(kAtOnceKey, BatchPacing::kDefaultAtOnce).toInt(),
                                                ProgramSettings()->value(kPauseKey, 0).toInt());
    auto* atOnceLabel = new QLabel(QStringLiteral("同时采集"), this);
    itemsAtOnce_ = new QSpinBox(this);
    itemsAtOnce_->setObjectName(QStringLiteral("itemsAtOnce"));
    // The range comes before the value: a spin box clamps a new value to the range it has at that
    // moment.
    itemsAtOnce_->setRange(BatchPacing::kFewestAtOnce, BatchPacing::kMostAtOnce);
    itemsAtOnce_->setValue(remembered.itemsAtOnce);
    itemsAtOnce_->setSuffix(QStringLiteral(" 个宝贝"));
    auto* pauseLabel = new QLabel(QStringLiteral("每个宝贝开始后暂停"), this);
    pause_ = new QSpinBox(this);
    pause_->setObjectName(QStringLiteral("itemPause"));
    pause_->setRange(0, BatchPacing::kLongestPauseSeconds);
    pause_->setValue(remembered.pauseSeconds);
    pause_->setSuffix(QStringLiteral(" 秒"));
    pause_->setToolTip(QStringLiteral("网站回答 429 或验证页面时，批量采集自动改为每次只采集一个宝贝。"));

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("itemTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("标题"), QStringLiteral("主图"), QStringLiteral("颜色图"),
                                       QStringLiteral("详情图"), QStringLiteral("视频"), QStringLiteral("状态")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    // The part columns are addressed by range here and by offset in showItem(), so they must stay
    // adjacent in the Column enum.
    for (int column = MainColumn; column <= VideoColumn; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(StateColumn, QHeaderView::Interactive);
    table_->setColumnWidth(StateColumn, 220);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("itemProgress"));
    // A range of 0 to 0 would show Qt's busy animation; 0 to 1 at value 0 is an empty, resting
    // bar.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("itemSummary"));

    start_ = new QPushButton(QStringLiteral("开始"), this);
    start_->setObjectName(QStringLiteral("itemStart"));
    start_->setDefault(true);
    collectAgain_ = new QPushButton(QStringLiteral("重新采集"), this);
    collectAgain_->setObjectName(QStringLiteral("itemCollectAgain"));
    collectAgain_->setAutoDefault(false);
    collectAgain_->setToolTip(QStringLiteral("不管文件夹中已有的宝贝，全部重新采集到新的文件夹"));
    retryFailed_ = new QPushButton(QStringLiteral("重试失败的宝贝"), this);
    retryFailed_->setObjectName(QStringLiteral("itemRetryFailed"));
    retryFailed_->setAutoDefault(false);
    // This button and 打开文件夹 appear only when batchEnded() finds something for them to act on.
    retryFailed_->hide();
    openFolder_ = new QPushButton(QStringLiteral("打开文件夹"), this);
    openFolder_->setObjectName(QStringLiteral("itemOpenFolder"));
    openFolder_->setAutoDefault(false);
    openFolder_->hide();
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("itemCancel"));
    cancel_->setAutoDefault(false);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(chooseFolder_);
    auto* pacingRow = new QHBoxLayout;
    pacingRow->addWidget(atOnceLabel);
    pacingRow->addWidget(itemsAtOnce_);
    pacingRow->addSpacing(16);
    pacingRow->addWidget(pauseLabel);
    pacingRow->addWidget(pause_);
    pacingRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    buttons->addWidget(openFolder_);
    buttons->addWidget(retryFailed_);
    buttons->addWidget(start_);
    buttons->addWidget(collectAgain_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(addressLabel);
    layout->addWidget(addresses_, 2);
    // Under the list: what it holds, what the page's links gave, and the two ways to fill it.
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(addressNote_);
    noteRow->addWidget(linksNote_, 1);
    noteRow->addWidget(linksOfPage_);
    noteRow->addWidget(importFile_);
    layout->addLayout(noteRow);
    layout->addLayout(folderRow);
    layout->addLayout(pacingRow);
    layout->addWidget(table_, 3);
    layout->addWidget(progress_);
    layout->addLayout(buttons);

    // While a batch runs, only its way to stop reaches the dialog: 取消, Esc and a close request.
    collection_ = new CollectionServices(*services_.network, services_.pane, services_.makePage, this);
    gate_ = new CommandGate(this);
    // The opening lets mouse input through to 取消. Esc does not need one, since the gate turns it
    // into cancelRequested.
    gate_->setOpenings({cancel_});
    connect(gate_, &CommandGate::cancelRequested, this, &ItemBatchDialog::cancel);

    connect(addresses_, &QPlainTextEdit::textChanged, this, &ItemBatchDialog::showAddressNote);
    connect(chooseFolder_, &QPushButton::clicked, this, &ItemBatchDialog::chooseFolder);
    connect(linksOfPage_, &QPushButton::clicked, this, &ItemBatchDialog::addLinksOfPage);
    connect(start_, &QPushButton::clicked, this, &ItemBatchDialog::start);
    connect(importFile_, &QPushButton::clicked, this, &ItemBatchDialog::importAddresses);
    // Differs from start() only in ExistingItems::Ignore: the same list is read, but items already
    // in the folder are not taken into account.
    connect(collectAgain_, &QPushButton::clicked, this, [this] {
        runBatch(ReadBatchAddresses(addresses_->toPlainText()).addresses, ExistingItems::Ignore);
    });
    connect(retryFailed_, &QPushButton::clicked, this, [this] {
        const QStringList failed = failed_;  // the batch gives failed_ its own failures
        runBatch(failed, ExistingItems::Resume);
    });
    // One button, two roles: it stops a running batch, and closes the dialog when none runs.
    connect(cancel_, &QPushButton::clicked, this, [this] { running_ ? cancel() : reject(); });
    connect(openFolder_, &QPushButton::clicked, this, [this] {
        if (services_.shell)
            services_.shell->open(QUrl::fromLocalFile(folder_->text()));
    });

    // The list has not changed since the connection was made, so textChanged has not yet filled
    // the note.
    showAddressNote();
}

// A batch still under way goes before the services it works with (the browser fallback, its cancel).
ItemBatchDialog::~ItemBatchDialog()
{
    delete batch_;
}

void ItemBatchDialog::showAddressNote()
{
    // The whole list is parsed anew at each change, including changes made by setPlainText(), so
    // imports and page links need no call of their own.
    addressNote_->setText(BatchAddressNote(ReadBatchAddresses(addresses_->toPlainText())));
}

bool ItemBatchDialog::chooseFolder()
{
    // Without a choice nothing changes: field, setting and retry button keep their state, and the
    // false result makes runBatch() give up.
    const std::optional<QString> chosen = services_.dialogs->chooseFolder(this, folder_->text());
    if (!chosen)
        return false;
    folder_->setText(QDir::cleanPath(*chosen));
    // Stored at once, not at the start of a batch, so the choice survives even if no batch is run.
    ProgramSettings()->setValue(kFolderKey, folder_->text());
    // The failed items are retried into the folder of their batch, or not at all.
    retryFailed_->hide();
    return true;
}

void ItemBatchDialog::setIdle(bool idle)
{
    // Being idle is not enough for this button: without a browsing pane there is no page to read.
    // 取消 is missing from this list because it must work in both states.
    linksOfPage_->setEnabled(idle && services_.pane);
    addresses_->setReadOnly(!idle);
    chooseFolder_->setEnabled(idle);
    itemsAtOnce_->setEnabled(idle);
    pause_->setEnabled(idle);
    start_->setEnabled(idle);
    importFile_->setEnabled(idle);
    collectAgain_->setEnabled(idle);
    retryFailed_->setEnabled(idle);
}

// Rewrites the whole row from the item's present state. The table owns its cells, and setItem()
// deletes the one it replaces, so no pointer to a cell may be kept across calls.
void ItemBatchDialog::showItem(int row, const CollectedItem& item, const QString& state)
{
    const auto set = [this, row](int column, const QString& text) {
        auto* cell = new QTableWidgetItem(text);
        if (column != TitleColumn && column != StateColumn)
            cell->setTextAlignment(Qt::AlignCenter);
        table_->setItem(row, column, cell);
    };
    set(TitleColumn, item.title.isEmpty() ? item.address : item.title);
    // Once a title is known it takes the address's place in the cell; the tip keeps the address
    // within reach.
    table_->item(row, TitleColumn)->setToolTip(item.address);
    // The count cells stay blank for a failed item and for one whose counts are all still at their
    // initial value, so a waiting row does not look like an item with nothing in it.
    const bool counted = item.failure.isEmpty() && item.counts != PartCounts{};
    // The counts are indexed in column order: part 0 goes to MainColumn, part 1 to ColourColumn. A
    // change of either order must be made in both.
    for (int part = 0; part < kItemPartCount; ++part)
        set(MainColumn + part, counted ? PartCountText(item.counts[std::size_t(part)]) : QString());
    set(StateColumn, state);
    // A reason too long for the column is read whole in the tip, with every problem after it.
    QStringList tip = QStringList{state} + item.problems;
    if (!item.slowDown.isEmpty())
        tip.append(item.slowDown);
    table_->item(row, StateColumn)->setToolTip(tip.join(QLatin1Char('\n')));
}

void ItemBatchDialog::start()
{
    // Resume makes a second press of 开始 continue in the same folder, instead of collecting
    // everything again.
    runBatch(ReadBatchAddresses(addresses_->toPlainText()).addresses, ExistingItems::Resume);
}

void ItemBatchDialog::importAddresses()
{
    const std::optional<QString> chosen =
        services_.dialogs->chooseOpenFile(this, QStringLiteral("文本文件 (*.txt *.csv);;所有文件 (*)"));
    if (!chosen)
        return;
    QFile file(*chosen);
    const bool opened = file.open(QIODevice::ReadOnly);
    // One byte beyond the limit is enough to tell a file that is too large from one that just
    // fits, without loading the rest of it.
    const QByteArray bytes = opened ? file.read(kMaxAddressFileBytes + 1) : QByteArray();
    if (!opened || bytes.size() > kMaxAddressFileBytes) {
        const QString why = opened ? QStringLiteral("文件超过 16 MB") : file.errorString();
        services_.dialogs->showMessage(this, {windowTitle(),
                                              QStringLiteral("无法读取 %1：%2").arg(QDir::toNativeSeparators(*chosen), why),
                                              MessageBoxRequest::Buttons::Ok, MessageBoxRequest::Icon::Error});
        return;
    }
    const AddressLines read = ReadAddressLines(bytes);
    if (!read.addresses.isEmpty()) {
        QString text = addresses_->toPlainText();
        // Without this line break the last typed address and the first imported one would run
        // together. A list \"a\" with \"b\" imported becomes a, line break, b, line break.
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        addresses_->setPlainText(text + read.addresses.join(u'\n') + u'\n');
    }
    if (!read.badLines.isEmpty()) {
        QStringList lines;
        // At most ten line numbers are named; with 12 bad lines the message lists ten and then
        // \"…\". The minimum also keeps first() within the list, as it must not be asked for more
        // than there is.
        for (const int line : read.badLines.first(std::min<qsizetype>(read.badLines.size(), 10)))
            lines.append(QString::number(line));
        if (read.badLines.size() > 10)
            lines.append(QStringLiteral("…"));
        services_.dialogs->showMessage(
            this, {windowTitle(),
                   QStringLiteral("已导入 %1 个网址；第 %2 行不是网址，已跳过。")
                       .arg(read.addresses.size())
                       .arg(lines.join(QStringLiteral("、"))),
                   MessageBoxRequest::Buttons::Ok, MessageBoxRequest::Icon::Information});
    }
}

void ItemBatchDialog::runBatch(const QStringList& addresses, ExistingItems existing)
{
    // Both checks come before any state changes, so giving up here leaves the last batch's rows,
    // summary and retry button as they were, unless a new folder is chosen.
    if (addresses.isEmpty()) {
        services_.dialogs->showMessage(this, {windowTitle(), QStringLiteral("请先输入宝贝网址，每行一个。"),
                                              MessageBoxRequest::Buttons::Ok, MessageBoxRequest::Icon::None});
        return;
    }
    // A remembered folder may have been deleted or renamed since, so it is tested again at each
    // start, and the user is asked if it is gone.
    if ((folder_->text().isEmpty() || !QFileInfo(folder_->text()).isDir()) && !chooseFolder())
        return;
    const QString folder = folder_->text();
    const int total = int(addresses.size());
    // The batch's own list: a retry runs the failed items of the batch before it.
    const BatchAddresses batch{addresses, 0, 0, 0};

    // Rows of an earlier batch are reused, so each one is written afresh to clear its old counts
    // and tips.
    table_->setRowCount(total);
    for (int row = 0; row < total; ++row) {
        CollectedItem waiting;
        waiting.address = batch.addresses[row];
        showItem(row, waiting, QStringLiteral("等待"));
    }
    // Three items give a range of 0 to 3000; the bar is full when each row has reached 1000.
    progress_->setRange(0, total * kStepsPerItem);
    progress_->setValue(0);
    summary_->clear();
    openFolder_->hide();
    retryFailed_->hide();

    running_ = true;
    cancelled_ = false;
    setIdle(false);
    // collection_ lives as long as the dialog, so the cancel of an earlier batch is reset before
    // the new one uses the same services.
    collection_->resetCancel();
    // While the batch runs, only the ways to stop it reach the dialog, also while the browser
    // fallback waits for the engine.
    gate_->enter();
    // Each row's share of the bar: the part of its files done.
    steps_ = QList<int>(total, 0);
    stepsDone_ = 0;
    // The callbacks outlive this function. They therefore capture only the dialog and read
    // batchAddresses_, which is set below before the batch starts.
    ItemBatchObserver observer;
    observer.started = [this](int row) {
        CollectedItem shown;
        shown.address = batchAddresses_[row];
        showItem(row, shown, QStringLiteral("进行中"));
        table_->scrollToItem(table_->item(row, TitleColumn));
    };
    observer.listed = [this](int row, const CollectedItem& item) { showItem(row, item, QStringLiteral("进行中")); };
    // With 3 of 8 files done the row stands at 3 * 1000 / 8 = 375 steps. An item without files
    // stays at 0, which also avoids a division by zero; whole() fills its share later.
    observer.progress = [this](int row, int done, int files) {
        setSteps(row, files > 0 ? done * kStepsPerItem / files : 0);
    };
    // A row tells its end as soon as its files are whole, whatever the rows before it do.
    observer.whole = [this](int row, const CollectedItem& item) {
        showItem(row, item, CollectedItemState(item));
        setSteps(row, kStepsPerItem);
    };
    const BatchPacing pacing = PacingWithin(itemsAtOnce_->value(), pause_->value());
    // The values are remembered as PacingWithin() returned them, so the settings hold what the
    // batch really uses.
    ProgramSettings()->setValue(kAtOnceKey, pacing.itemsAtOnce);
    ProgramSettings()->setValue(kPauseKey, pacing.pauseSeconds);
    batchAddresses_ = batch.addresses;
    // A copy of the folder: the report and the folder check in batchEnded() go by the batch's
    // folder, not by the field.
    batchFolder_ = folder;
    batch_ = new ItemBatch(collection_->services(), batch.addresses, folder, observer, pacing, existing, this);
    // Connected before start(), so that an end reported early is not missed.
    connect(batch_, &ItemBatch::finished, this, &ItemBatchDialog::batchEnded);
    batch_->start();
}

void ItemBatchDialog::setSteps(int row, int value)
{
    // Only the difference is added, so the bar's sum need not be recomputed over all rows. A row
    // going from 375 to 1000 raises it by 625; setting the same value twice adds nothing.
    stepsDone_ += value - steps_[row];
    steps_[row] = value;
    progress_->setValue(stepsDone_);
}

void ItemBatchDialog::batchEnded()
{
    // The results are copied out first, since the batch is given up in the next lines. It is the
    // sender of the signal being handled, so it must not be deleted directly here; deleteLater()
    // waits until control is back in the event loop.
    const QList<CollectedItem> items = batch_->items();
    batch_->deleteLater();
    batch_ = nullptr;
    const int total = int(batchAddresses_.size());
    // The items cover the first rows, and rows after them have no result. With 5 addresses and 3
    // items, rows 3 and 4 are marked as cancelled.
    for (int row = int(items.size()); row < total; ++row) {
        CollectedItem left;
        left.address = batchAddresses_[row];
        showItem(row, left, QStringLiteral("已取消"));
    }
    // Pairs with the enter() in runBatch(); without it the dialog would go on dropping the user's
    // clicks and keys.
    gate_->leave();
    running_ = false;
    setIdle(true);

    QString summary = BatchSummary(items, total);
    // A report that cannot be written does not undo the batch: the summary gains a line with the
    // reason, and the rest goes on.
    if (QString why; !WriteBatchReport(batchFolder_, batchAddresses_, items, &why))
        summary += QStringLiteral("\n无法写入采集报告 %1").arg(why);
    summary_->setText(summary);
    openFolder_->setVisible(QFileInfo(batchFolder_).isDir());
    // Replaces the previous failures, so repeated retries work on what failed in the latest batch
    // only.
    failed_ = FailedAddresses(items);
    retryFailed_->setVisible(!failed_.isEmpty());
    emit batchFinished();
    // Carries out the close that closeEvent() put off. It comes last, after batchFinished, so that
    // listeners find the rows and summary complete.
    if (closePending_)
        QDialog::reject();
}

QString ItemBatchDialog::addressText() const
{
    return addresses_->toPlainText();
}

void ItemBatchDialog::setAddressText(const QString& text)
{
    // Replaces the whole list; the note below it follows through textChanged.
    addresses_->setPlainText(text);
}

void ItemBatchDialog::cancel()
{
    // A second Esc or click must not cancel again, and without a batch there is nothing to stop.
    // running_ stays set here, because the batch is over only when batchEnded() says so.
    if (!running_ || cancelled_)
        return;
    cancelled_ = true;
    collection_->cancelScope()->cancel();
}

void ItemBatchDialog::reject()
{
    // Esc during a batch stops the batch; the dialog stays with what it did.
    if (running_) {
        cancel();
        return;
    }
    QDialog::reject();
}

void ItemBatchDialog::closeEvent(QCloseEvent* event)
{
    if (running_) {
        // Noted before the cancel, so that batchEnded() finds it even if the batch ends during
        // that call.
        closePending_ = true;
        cancel();
        // The window stays open for now; the batch still reports into its widgets until it ends.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ItemBatchDialog::addLinksOfPage()
{
    // The method is public and can be called without the button. The disabled button also marks a
    // reading under way, so a second call meanwhile does nothing.
    if (!services_.pane || running_ || !linksOfPage_->isEnabled())
        return;
    linksOfPage_->setEnabled(false);
    linksNote_->clear();
    ReadItemLinksOfPage(*services_.pane, this, [this](const QStringList& links) {
        if (running_)
            return;  // a batch started meanwhile: the list stays as it goes; its end opens the button again
        linksOfPage_->setEnabled(true);
        // The list is read now, not when the button was pressed, so that addresses typed during
        // the reading are kept.
        const ItemLinksAdded added = AddItemLinks(addresses_->toPlainText(), links);
        // Setting the text resets the cursor and the undo history, so a list that gained nothing
        // is left alone.
        if (added.text != addresses_->toPlainText())
            addresses_->setPlainText(added.text);
        linksNote_->setText(ItemLinksNote(added));
    });
}
