// 批量采集宝贝 in the real window, with fake browsers, dialogs and shell and the item fixtures served
// on 127.0.0.1: the menu entry, the addresses the dialog keeps, the folder it asks for and
// remembers, its rows, progress and summary, the browsing pane read for the item it shows, a login
// page among good items, and Esc during a batch.

#include "main_window.h"
#include "fake_browser.h"
#include "fakes.h"
#include "cancel_scope.h"
#include "item_batch_dialog.h"
#include "item_site.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

int FilesUnder(const QString& folder)
{
    int files = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    for (; it.hasNext(); it.next())
        ++files;
    return files;
}

// One row of the table: title, the four counts and the state.
QStringList Row(QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

template <class T> T* Find(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

} // namespace

class ItemBatchWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void menuOpensTheDialog();
    void batchWithALoginPageAndTheItemInThePane();
    void nothingToCollect();
    void escCancelsKeepingFinishedItems();
    void cancelHoldsWhileTheScrollTimerTicks();
    void typedAddressesStayForTheNextTime();
    void rowsTellTheirStateAsItHappens();
    void importRetryAndCollectAgain();

private:
    ItemBatchDialog* openDialog(WindowFixture& f);
    QTemporaryDir settingsFolder_;
};

void ItemBatchWindowTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
    // A page that shows no gallery is given up after this long instead of half a minute.
    qputenv("DUDEDA_ITEM_PAGE_WAIT_MS", "300");
}

void ItemBatchWindowTest::init()
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"), QStringLiteral("dudeda")).clear();
}

ItemBatchDialog* ItemBatchWindowTest::openDialog(WindowFixture& f)
{
    auto* action = f.find<QMenu>("collectMenu")->actions().front();
    action->trigger();
    // The dialog shown now; one closed before may still wait for its deletion.
    ItemBatchDialog* shown = nullptr;
    for (ItemBatchDialog* dialog : f.window->findChildren<ItemBatchDialog*>()) {
        if (dialog->isVisible())
            shown = dialog;
    }
    if (shown && !QTest::qWaitForWindowExposed(shown))
        return nullptr;
    return shown;
}

void ItemBatchWindowTest::menuOpensTheDialog()
{
    WindowFixture f;
    auto* menu = f.find<QMenu>("collectMenu");
    QCOMPARE(menu->title(), QStringLiteral("采集(&C)"));
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().front()->text(), QStringLiteral("批量采集宝贝…"));
    QCOMPARE(menu->actions().front()->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("采集本页宝贝链接"));

    ItemBatchDialog* dialog = openDialog(f);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(Find<QLineEdit>(dialog, "itemFolder")->text(), QString());
    QCOMPARE(Find<QLabel>(dialog, "itemAddressNote")->text(), QStringLiteral("0 个宝贝"));
    QCOMPARE(Find<QTableWidget>(dialog, "itemTable")->rowCount(), 0);
    QVERIFY(!Find<QPushButton>(dialog, "itemOpenFolder")->isVisible());

    // Esc with no batch running closes it.
    QPointer<ItemBatchDialog> watched(dialog);
    QTest::keyClick(Find<QPlainTextEdit>(dialog, "itemAddresses"), Qt::Key_Escape);
    QTRY_VERIFY(watched.isNull());
}

void ItemBatchWindowTest::batchWithALoginPageAndTheItemInThePane()
{
    ItemSite site;
    QTemporaryDir target;
    WindowFixture f;
    // The browsing pane shows today's item, built by its script.
    f.browsingPane()->document = FakeBrowser::Document{};
    f.browsingPane()->document->address = site.scripted();
    f.browsingPane()->document->markup = QString::fromUtf8(site.fixture(QStringLiteral("rendered_item.html")));
    f.dialogs.folder = target.path();

    ItemBatchDialog* dialog = openDialog(f);
    QVERIFY(dialog);
    Find<QPlainTextEdit>(dialog, "itemAddresses")
        ->setPlainText(site.taobao2019() + QStringLiteral("\n\n") + site.login() + QStringLiteral("\nnot an address\n")
                       + site.taobao2019() + QStringLiteral("\n") + site.tmall2020() + QStringLiteral("\n")
                       + site.scripted() + QStringLiteral("\n"));
    QCOMPARE(Find<QLabel>(dialog, "itemAddressNote")->text(),
             QStringLiteral("4 个宝贝（已去掉空行 1 行、重复 1 行、非网址 1 行）"));

    // Without a folder, 开始 asks for one first.
    QTest::mouseClick(Find<QPushButton>(dialog, "itemStart"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QCOMPARE(f.dialogs.foldersAsked, 1);
    QCOMPARE(Find<QLineEdit>(dialog, "itemFolder")->text(), QDir::cleanPath(target.path()));
    QVERIFY(!dialog->running());

    auto* table = Find<QTableWidget>(dialog, "itemTable");
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(Row(table, 0), (QStringList{QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套"), QStringLiteral("4"),
                                         QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("0"),
                                         QStringLiteral("完成")}));
    QCOMPARE(Row(table, 1), (QStringList{QStringLiteral("淘宝网 - 淘！我喜欢"), QString(), QString(), QString(), QString(),
                                         QStringLiteral("失败: 页面中没有找到主图（可能需要登录或验证）")}));
    QCOMPARE(Row(table, 2), (QStringList{QStringLiteral("2020新款真皮小方包女斜挎包"), QStringLiteral("2"),
                                         QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("0"),
                                         QStringLiteral("完成")}));
    QCOMPARE(Row(table, 3), (QStringList{QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙"), QStringLiteral("4"),
                                         QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1"),
                                         QStringLiteral("完成")}));
    auto* progress = Find<QProgressBar>(dialog, "itemProgress");
    QCOMPARE(progress->value(), progress->maximum());
    QCOMPARE(Find<QLabel>(dialog, "itemSummary")->text(), QStringLiteral("共 4 个宝贝，完成 3 个，失败 1 个。"));

    // The pane was read, never sent elsewhere; the login page opened in a page of its own.
    QCOMPARE(f.browsingPane()->navigations, QStringList{QStringLiteral("qrc:/pages/home.html")});
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
    QCOMPARE(FilesUnder(target.filePath(QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙_765432109876"))), 11 + 1);  // and item.json

    auto* openFolder = Find<QPushButton>(dialog, "itemOpenFolder");
    QVERIFY(openFolder->isVisible());
    QTest::mouseClick(openFolder, Qt::LeftButton);
    QCOMPARE(f.shell.opened, QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(target.path()))});

    // The folder is remembered: the next dialog starts with it and asks for none.
    QPointer<ItemBatchDialog> closed(dialog);
    dialog->close();
    QTRY_VERIFY(closed.isNull());
    ItemBatchDialog* next = openDialog(f);
    QVERIFY(next);
    QCOMPARE(Find<QLineEdit>(next, "itemFolder")->text(), QDir::cleanPath(target.path()));
    Find<QPlainTextEdit>(next, "itemAddresses")->setPlainText(site.tmall2020());
    QTest::mouseClick(Find<QPushButton>(next, "itemStart"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!next->running(), 60000);
    QCOMPARE(f.dialogs.foldersAsked, 1);
    QCOMPARE(Find<QLabel>(next, "itemSummary")->text(), QStringLiteral("共 1 个宝贝，完成 1 个（其中已有，跳过 1 个），失败 0 个。"));
    QVERIFY(!QFileInfo::exists(target.filePath(QStringLiteral("2020新款真皮小方包女斜挎包_620123456789 (2)"))));
}

void ItemBatchWindowTest::nothingToCollect()
{
    WindowFixture f;
    ItemBatchDialog* dialog = openDialog(f);
    QVERIFY(dialog);
    Find<QPlainTextEdit>(dialog, "itemAddresses")->setPlainText(QStringLiteral("\nfile:///etc/passwd\n"));
    QTest::mouseClick(Find<QPushButton>(dialog, "itemStart"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("请先输入宝贝网址，每行一个。"));
    QCOMPARE(f.dialogs.foldersAsked, 0);
    QCOMPARE(Find<QTableWidget>(dialog, "itemTable")->rowCount(), 0);
}

void ItemBatchWindowTest::escCancelsKeepingFinishedItems()
{
    ItemSite site;
    QTemporaryDir target;
    WindowFixture f;
    f.dialogs.folder = target.path();
    ItemBatchDialog* dialog = openDialog(f);
    QVERIFY(dialog);
    QPointer<QWidget> addresses = Find<QPlainTextEdit>(dialog, "itemAddresses");
    auto* table = Find<QTableWidget>(dialog, "itemTable");
    // The user presses Esc once the first item is done, while the pages of the second and third,
    // under way beside it, are on their way: the server holds them back until the cancel.
    std::atomic<bool> cancelled = false;
    // The batch cancels through its own scope, not the network's.
    auto* batchCancel = dialog->findChild<CancelScope*>();
    QVERIFY(batchCancel);
    connect(batchCancel, &CancelScope::cancelRequested, this, [&cancelled] { cancelled = true; });
    site.onRequest = [&cancelled](const std::string&, const std::string& id) {
        for (int wait = 0; (id == "570987654321" || id == "620123456789") && !cancelled && wait < 1000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    bool pressed = false;
    connect(table->model(), &QAbstractItemModel::dataChanged, this, [&] {
        QTableWidgetItem* state = table->item(0, ItemBatchDialog::StateColumn);
        if (!pressed && state && state->text() == QStringLiteral("完成")) {
            pressed = true;
            QCoreApplication::postEvent(addresses, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    static_cast<QPlainTextEdit*>(addresses.data())
        ->setPlainText(QStringList{site.taobao2019(), site.tmall2018(), site.tmall2020()}.join(u'\n'));
    QTest::mouseClick(Find<QPushButton>(dialog, "itemStart"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QVERIFY(pressed);
    QVERIFY(cancelled);
    QVERIFY(!f.network.cancelled());

    QCOMPARE(table->item(0, ItemBatchDialog::StateColumn)->text(), QStringLiteral("完成"));
    QCOMPARE(table->item(1, ItemBatchDialog::StateColumn)->text(), QStringLiteral("已取消"));
    QCOMPARE(table->item(2, ItemBatchDialog::StateColumn)->text(), QStringLiteral("已取消"));
    QCOMPARE(Find<QLabel>(dialog, "itemSummary")->text(), QStringLiteral("共 3 个宝贝，完成 1 个，失败 0 个。已取消 2 个。"));
    // The finished item stays whole; the cancelled ones left nothing.
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101")});
    QCOMPARE(FilesUnder(target.path()), 11 + 2);  // its item.json, and the report, which names the cancelled ones
    QFile report(QDir(target.path()).filePath(QStringLiteral("采集报告.csv")));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(report.readAll()).count(QStringLiteral(",已取消,")), 2);
    // The dialog stays; the next Esc closes it.
    QVERIFY(dialog->isVisible());
    QPointer<ItemBatchDialog> watched(dialog);
    QTest::keyClick(addresses, Qt::Key_Escape);
    QTRY_VERIFY(watched.isNull());
}

// The window scrolls itself every 10 ms while the batch runs: the ticks reach neither the pane
// nor a command of the window, whose start would take back the batch's cancel; the batch's cancel
// holds, and the scrolling goes on once the batch has ended.
void ItemBatchWindowTest::cancelHoldsWhileTheScrollTimerTicks()
{
    ItemSite site;
    QTemporaryDir target;
    WindowFixture f;
    f.dialogs.folder = target.path();
    f.browsingPane()->document = FakeBrowser::Document::Of({});  // a shop page to scroll
    f.find<QComboBox>("scrollIntervalBox")->setCurrentText(QStringLiteral("10"));
    f.click("autoScrollButton");
    auto* scrollTimer = f.find<QTimer>("scrollTimer");
    QVERIFY(scrollTimer->isActive());

    ItemBatchDialog* dialog = openDialog(f);
    QVERIFY(dialog);
    int ticksDuringBatch = 0;
    int stepsDuringBatch = 0;
    connect(scrollTimer, &QTimer::timeout, this, [&] { ticksDuringBatch += dialog->running() ? 1 : 0; });
    f.browsingPane()->onScroll = [&] { stepsDuringBatch += dialog->running() ? 1 : 0; };
    QPointer<QWidget> addresses = Find<QPlainTextEdit>(dialog, "itemAddresses");
    auto* table = Find<QTableWidget>(dialog, "itemTable");
    // The pages of the second and third items are held back until the cancel.
    std::atomic<bool> cancelled = false;
    // The batch cancels through its own scope, not the network's.
    auto* batchCancel = dialog->findChild<CancelScope*>();
    QVERIFY(batchCancel);
    connect(batchCancel, &CancelScope::cancelRequested, this, [&cancelled] { cancelled = true; });
    site.onRequest = [&cancelled](const std::string&, const std::string& id) {
        for (int wait = 0; (id == "570987654321" || id == "620123456789") && !cancelled && wait < 1000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    bool pressed = false;
    connect(table->model(), &QAbstractItemModel::dataChanged, this, [&] {
        QTableWidgetItem* state = table->item(0, ItemBatchDialog::StateColumn);
        if (!pressed && state && state->text() == QStringLiteral("完成")) {
            pressed = true;
            // Ticks fall due before the Esc arrives.
            QTimer::singleShot(100, addresses, [addresses] {
                QCoreApplication::postEvent(addresses, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            });
        }
    });
    static_cast<QPlainTextEdit*>(addresses.data())
        ->setPlainText(QStringList{site.taobao2019(), site.tmall2018(), site.tmall2020()}.join(u'\n'));
    QTest::mouseClick(Find<QPushButton>(dialog, "itemStart"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QVERIFY(pressed);
    QVERIFY(cancelled);
    QVERIFY(!f.network.cancelled());
    QVERIFY(ticksDuringBatch > 0);
    QCOMPARE(stepsDuringBatch, 0);
    QCOMPARE(table->item(1, ItemBatchDialog::StateColumn)->text(), QStringLiteral("已取消"));
    QCOMPARE(table->item(2, ItemBatchDialog::StateColumn)->text(), QStringLiteral("已取消"));
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101")});
    QVERIFY(scrollTimer->isActive());  // the user's scrolling goes on after the batch
    f.click("stopScrollButton");
}

// Before, a row told 完成 only after every row above it had ended, and an item page that answered
// 404 was tried again in the browser page.
void ItemBatchWindowTest::rowsTellTheirStateAsItHappens()
{
    ItemSite site;
    TestServer gone;  // answers 404 to every path
    QTemporaryDir target;
    WindowFixture f;
    f.dialogs.folder = target.path();
    ItemBatchDialog* dialog = openDialog(f);
    QVERIFY(dialog);
    auto* table = Find<QTableWidget>(dialog, "itemTable");
    // The first item's first picture is slow.
    std::atomic<int> bagPictures = 0;
    site.onRequest = [&bagPictures](const std::string& path, const std::string&) {
        if (path.find("O1CN01bag") != std::string::npos && bagPictures++ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    };
    // Each row's state the first time it ended, with the first row's state at that moment.
    QMap<int, QStringList> ended;
    connect(table->model(), &QAbstractItemModel::dataChanged, this, [&] {
        for (int row = 0; row < table->rowCount(); ++row) {
            QTableWidgetItem* state = table->item(row, ItemBatchDialog::StateColumn);
            QTableWidgetItem* first = table->item(0, ItemBatchDialog::StateColumn);
            if (state && first && !ended.contains(row) && state->text() != u"等待" && state->text() != u"进行中")
                ended.insert(row, {state->text(), first->text()});
        }
    });
    Find<QPlainTextEdit>(dialog, "itemAddresses")
        ->setPlainText(QStringList{site.tmall2020(), gone.url(QStringLiteral("/item.htm?id=1")), site.taobao2019()}.join(u'\n'));
    QTest::mouseClick(Find<QPushButton>(dialog, "itemStart"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    site.onRequest = {};

    QCOMPARE(ended.value(1), (QStringList{QStringLiteral("失败: 页面未能打开（404）"), QStringLiteral("进行中")}));
    QCOMPARE(ended.value(2), (QStringList{QStringLiteral("完成"), QStringLiteral("进行中")}));
    QCOMPARE(ended.value(0).value(0), QStringLiteral("完成"));
    QCOMPARE(table->item(1, ItemBatchDialog::StateColumn)->toolTip(), QStringLiteral("失败: 页面未能打开（404）"));
    QCOMPARE(Find<QLabel>(dialog, "itemSummary")->text(), QStringLiteral("共 3 个宝贝，完成 2 个，失败 1 个。"));
}

// What the user typed is there again when the dialog opens again in the same run, and an item in
// the address box joins it.
void ItemBatchWindowTest::typedAddressesStayForTheNextTime()
{
    WindowFixture f;
    f.find<QLineEdit>("addressEdit")->setText(QStringLiteral("detail.1688.com/offer/712345678901.html?spm=a26"));
    ItemBatchDialog* dialog = openDialog(f);
    QVERIFY(dialog);
    auto* addresses = Find<QPlainTextEdit>(dialog, "itemAddresses");
    QCOMPARE(addresses->toPlainText(), QStringLiteral("https://detail.1688.com/offer/712345678901.html"));
    addresses->setPlainText(QStringLiteral("https://item.taobao.com/item.htm?id=1\nhttps://item.taobao.com/item.htm?id=2"));
    QPointer<ItemBatchDialog> watched(dialog);
    QTest::keyClick(addresses, Qt::Key_Escape);
    QTRY_VERIFY(watched.isNull());

    f.find<QLineEdit>("addressEdit")->setText(QStringLiteral("https://shop.example/"));
    dialog = openDialog(f);
    QVERIFY(dialog);
    QCOMPARE(Find<QPlainTextEdit>(dialog, "itemAddresses")->toPlainText(),
             QStringLiteral("https://item.taobao.com/item.htm?id=1\nhttps://item.taobao.com/item.htm?id=2"));
}

// 从文件导入… adds a file's addresses (its bad lines told), 开始 skips what the folder holds whole,
// 重试失败的宝贝 runs only the failed items, and 重新采集 collects into fresh folders.
void ItemBatchWindowTest::importRetryAndCollectAgain()
{
    ItemSite site;
    QTemporaryDir target;
    QTemporaryDir lists;
    const QString list = lists.filePath(QStringLiteral("宝贝.txt"));
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF# 宝贝\r\n" + site.taobao2019().toUtf8() + "\r\n\r\n宝贝\r\n" + site.login().toUtf8() + "\r\n");
    }
    WindowFixture f;
    f.dialogs.folder = target.path();
    f.dialogs.openFile = list;
    ItemBatchDialog* dialog = openDialog(f);
    QVERIFY(dialog);
    auto* addresses = Find<QPlainTextEdit>(dialog, "itemAddresses");
    addresses->setPlainText(site.taobao2019());
    QTest::mouseClick(Find<QPushButton>(dialog, "itemImportFile"), Qt::LeftButton);
    QCOMPARE(f.dialogs.openFilters.size(), 1);
    QCOMPARE(addresses->toPlainText(), site.taobao2019() + u'\n' + site.taobao2019() + u'\n' + site.login() + u'\n');
    QCOMPARE(Find<QLabel>(dialog, "itemAddressNote")->text(), QStringLiteral("2 个宝贝（已去掉重复 1 行）"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("已导入 2 个网址；第 4 行不是网址，已跳过。"));

    auto* retry = Find<QPushButton>(dialog, "itemRetryFailed");
    auto* table = Find<QTableWidget>(dialog, "itemTable");
    QVERIFY(!retry->isVisible());
    QTest::mouseClick(Find<QPushButton>(dialog, "itemStart"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QCOMPARE(Find<QLabel>(dialog, "itemSummary")->text(), QStringLiteral("共 2 个宝贝，完成 1 个，失败 1 个。"));
    QVERIFY(retry->isVisible());

    // Only the failed item runs again: one page (the login page), no description, no picture.
    const auto asked = [&site](const std::string& text) {
        const auto requests = site.requests();
        return std::count_if(requests.cbegin(), requests.cend(),
                             [&text](const ItemSite::Request& request) { return request.path.find(text) != std::string::npos; });
    };
    const auto pages = asked("/item.taobao.com/");
    const auto pictures = asked("alicdn.com/");
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, ItemBatchDialog::StateColumn)->text(), QStringLiteral("失败: 页面中没有找到主图（可能需要登录或验证）"));
    QCOMPARE(asked("/item.taobao.com/"), pages + 1);
    QCOMPARE(asked("alicdn.com/"), pictures);
    QVERIFY(retry->isVisible());

    // 开始 again: the item that the folder holds whole is skipped without a request.
    const auto before = site.requests().size();
    addresses->setPlainText(site.taobao2019());
    QTest::mouseClick(Find<QPushButton>(dialog, "itemStart"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QCOMPARE(site.requests().size(), before);
    QCOMPARE(Row(table, 0), (QStringList{QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套"), QStringLiteral("4"),
                                         QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("0"),
                                         QStringLiteral("已有，跳过")}));
    QVERIFY(!retry->isVisible());

    // 重新采集: into a fresh folder.
    QTest::mouseClick(Find<QPushButton>(dialog, "itemCollectAgain"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 60000);
    QCOMPARE(table->item(0, ItemBatchDialog::StateColumn)->text(), QStringLiteral("完成"));
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101"),
                          QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101 (2)")}));
}

QTEST_MAIN(ItemBatchWindowTest)
#include "test_item_batch_window.moc"
