#pragma once

#include "item_collector.h"
#include "item_batch.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Browser;
class CollectionServices;
class ItemBatch;
class CommandGate;
class Dialogs;
class ItemPageBrowser;
class Network;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class Shell;

// What the batch dialog works with; the window passes its own, tests pass fakes.
struct ItemBatchServices {
    Network* network = nullptr;
    Dialogs* dialogs = nullptr;  // the folder dialog and message boxes
    Shell* shell = nullptr;      // opens the target folder
    Browser* pane = nullptr;     // the browsing pane, read when it shows an item of the batch
    // Makes a browser page with the pane's profile inside the parent, for items the pane does not show.
    std::function<Browser*(QWidget* parent)> makePage;
};

// 批量采集宝贝: whole items of many addresses, a few under way at once and ending in order, each
// into a folder of its own inside a target folder (ItemBatch). The addresses are typed one a line; blank lines, repeats
// and lines that are no http or https address are dropped, and the dialog says how many are left;
// 采集本页宝贝链接 adds the item links of the page in the browsing pane (addLinksOfPage).
// The target folder is chosen with the folder dialog and remembered. A table shows one row per
// item (title, the counts of 主图/颜色图/详情图/视频, its state), a bar the whole batch's progress,
// and the end a summary with a button that opens the folder. Esc or 取消 during a batch cancels
// it: finished items and files stay. How many items are under way at once and the pause between
// their beginnings are set below the folder and remembered. Items that the target folder holds already are skipped or
// completed (ExistingItems::Resume); 重新采集 collects them again into fresh folders. 从文件导入…
// adds the addresses of a file; after a batch with failures, 重试失败的宝贝 runs only those items.
class ItemBatchDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemBatchDialog)

public:
    enum Column { TitleColumn, MainColumn, ColourColumn, DescriptionColumn, VideoColumn, StateColumn, ColumnCount };

    ItemBatchDialog(const ItemBatchServices& services, QWidget* parent = nullptr);
    ~ItemBatchDialog() override;

    bool running() const { return running_; }

    // The address list as the user typed it.
    QString addressText() const;
    void setAddressText(const QString& text);

    // The folder the batch goes to as remembered between runs (group "items" of the settings).
    static QString RememberedFolder();

    // 采集本页宝贝链接: reads the item links of the page that the browsing pane shows, as rendered,
    // adds those the list does not hold yet and says how many it found (AddItemLinks, ItemLinksNote).
    // Returns at once; the button waits meanwhile. The pane is neither loaded again nor left.
    void addLinksOfPage();

signals:
    // A batch of 开始, 重新采集 or 重试失败的宝贝 ended: its rows, summary and report stand.
    void batchFinished();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showAddressNote();
    bool chooseFolder();
    void start();
    void importAddresses();
    // Runs the batch over the addresses into the folder chosen.
    // Starts the batch and returns; batchEnded() follows its end.
    void runBatch(const QStringList& addresses, ExistingItems existing);
    void batchEnded();
    void setSteps(int row, int value);
    void cancel();
    void showItem(int row, const CollectedItem& item, const QString& state);
    void setIdle(bool idle);

    ItemBatchServices services_;
    CommandGate* gate_ = nullptr;
    // The batch's network, browser fallback and own cancel: other commands' transfers go on.
    CollectionServices* collection_ = nullptr;
    ItemBatch* batch_ = nullptr;      // the batch under way
    QStringList batchAddresses_;      // its addresses, a row each
    QString batchFolder_;             // its target folder
    QList<int> steps_;                // each row's share of the bar done
    int stepsDone_ = 0;
    QPlainTextEdit* addresses_ = nullptr;
    QLabel* addressNote_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QSpinBox* itemsAtOnce_ = nullptr;  // how many items are under way at once
    QSpinBox* pause_ = nullptr;        // seconds between the beginnings of two items
    QTableWidget* table_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* importFile_ = nullptr;
    QPushButton* collectAgain_ = nullptr;
    QPushButton* retryFailed_ = nullptr;
    QStringList failed_;  // the addresses of the last batch's failed items
    QPushButton* openFolder_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* linksOfPage_ = nullptr;
    QLabel* linksNote_ = nullptr;
    bool running_ = false;
    bool cancelled_ = false;
    bool closePending_ = false;
};
