// The main window with fake browsers, dialogs and shell, and real downloads from a server on
// 127.0.0.1: every command from the click to what it leaves in the window and on disk.

#include "main_window.h"
#include "ansi_codepage.h"
#include "list_rules.h"
#include "offscreen_screen.h"
#include "progress_throttle.h"
#include "scratch_folder.h"
#include "screen_fit.h"
#include "save_results.h"
#include "window_texts.h"
#include "fake_browser.h"
#include "fakes.h"
#include "harvest_settings.h"
#include "network.h"
#include "pictures.h"
#include "test_server.h"
#include "window_fixture.h"

#include <QAction>
#include <QDialog>
#include <QComboBox>
#include <QDirIterator>
#include <QLockFile>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#endif

namespace {

// Gives empty bytes for a file that is missing or cannot be opened, so a comparison with empty
// content does not prove that the file exists. Paths that begin with ":/" work as well, since
// QFile reads the program's built-in resources; the tests of the built-in pages rely on that.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The folder must exist already, because opening for writing makes
// none. A failed QVERIFY leaves this helper alone: the test is marked as failed, but its caller
// goes on. The file is closed, and its bytes flushed, when the function returns.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

#ifdef Q_OS_UNIX
// Dates a file's or folder's last change that many seconds back.
void Age(const QString& path, qint64 seconds)
{
    const auto then = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
    // Sets the access time and the modification time to the same moment, in whole seconds.
    const utimbuf times{then, then};
    QVERIFY(::utime(QFile::encodeName(path).constData(), &times) == 0);
}

// The lock file that a run leaves in its folder when it ends without removing it (it crashed, or
// was killed), an hour ago: a QLockFile's own contents, which no process holds any more.
void LeaveStaleLock(const QString& folder)
{
    // The lock is taken in a folder apart, because QLockFile deletes its file when it lets go.
    // What is wanted is a file that stays behind with no holder.
    QTemporaryDir elsewhere;
    const QString taken = elsewhere.filePath(QStringLiteral("taken.lock"));
    QByteArray contents;
    {
        QLockFile lock(taken);
        QVERIFY(lock.tryLock(0));
        // Read while the lock is held: at the end of this block the destructor removes the file,
        // and there would be nothing left to copy.
        contents = ReadAll(taken);
    }
    QVERIFY(!contents.isEmpty());
    const QString left = folder + u'/' + RunLockName();
    WriteFile(left, contents);
    // An hour lies well past the 30 seconds after which QLockFile by default takes a lock for
    // stale. The date is set after the write, since writing would make the file new again.
    Age(left, 3600);
}
#endif

// The shared window fixture, on a first run unless asked to keep what an earlier window of the
// test remembered, with the list's helpers of these tests.
struct Fixture : WindowFixture {
    // The base takes the opposite flag, whether this is a first run. Fixture f therefore starts
    // with nothing remembered, and Fixture f(true) starts like a restart of the program. The tests
    // of remembered choices build several in a row, closing each window before the next one is
    // made.
    explicit Fixture(bool keepSettings = false) : WindowFixture(!keepSettings) {}

    QWidget* currentTab() const { return find<QTabWidget>("paneTabs")->currentWidget(); }
    QTableWidget* list() const { return find<QTableWidget>("pictureList"); }
    // Joined with a plain slash, which Qt's file classes take on every platform. Where a test
    // compares the path handed to a pane, it builds the text with QDir::separator() instead.
    QString path(const QString& name) const { return window->workingFolder() + u'/' + name; }

    // Reads the cells from the top row down, so that a comparison checks the order too. Each cell
    // of the column must hold an item, because item() gives null for one that was never set;
    // setRows() fills columns 0 to 2 and leaves column 3 without items.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < list()->rowCount(); ++row)
            texts.append(list()->item(row, c)->text());
        return texts;
    }
    // Fills the table directly, with no harvest and no download, so the gallery has had no chance
    // to learn the sizes. Both lists need the same length, as the captions set the number of rows
    // and the addresses are read by the same index. The table takes ownership of the items and
    // deletes those they replace.
    void setRows(const QStringList& captions, const QStringList& addresses)
    {
        QTableWidget* pictureList = list();
        pictureList->setRowCount(int(captions.size()));
        for (int row = 0; row < captions.size(); ++row) {
            pictureList->setItem(row, 0, new QTableWidgetItem(captions[row]));
            pictureList->setItem(row, 1, new QTableWidgetItem(addresses[row]));
            pictureList->setItem(row, 2, new QTableWidgetItem(QStringLiteral("主图")));
        }
    }
    // visualRect() answers in the viewport's coordinates, so the click is sent to the viewport and
    // not to the table. It lands in the middle of the address cell, which takes the same path as a
    // user's click: selection first, then the picture pane.
    void clickRow(int row) const
    {
        QTableWidget* pictureList = list();
        const QRect rect = pictureList->visualRect(pictureList->model()->index(row, 1));
        QTest::mouseClick(pictureList->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Puts the pictures into the fake browser without a navigation or a load signal, so the
    // window's handling of a loaded page does not run.
    void setPage(const QList<ImageElement>& images) const { browsingPane()->document = FakeBrowser::Document::Of(images); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers) const
    {
        QTableWidget* pictureList = list();
        QTest::mouseClick(pictureList->viewport(), Qt::LeftButton, modifiers, pictureList->visualRect(pictureList->model()->index(row, 1)).center());
    }
    // The selected rows' captions, in list order.
    QStringList selectedCaptions() const
    {
        QStringList captions;
        for (int row = 0; row < list()->rowCount(); ++row) {
            // isRowSelected() is true when the whole row is selected, so a selection of single
            // cells would give an empty list here.
            if (list()->selectionModel()->isRowSelected(row, QModelIndex()))
                captions.append(list()->item(row, 0)->text());
        }
        return captions;
    }
    // Sends the context-menu event itself, since a simulated right click on a widget does not
    // produce one; that event normally comes from the platform's window layer. The event carries
    // the point twice, in the viewport's coordinates and on the screen.
    void rightClick(const QPoint& at) const
    {
        QTableWidget* pictureList = list();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pictureList->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pictureList->viewport(), &event);
    }
    // A point 20 pixels under the last row, held 2 pixels inside the viewport when the rows reach
    // its lower edge. The list needs at least one row, for with none the index would be row -1,
    // and rows that leave free space below them, or the point would still lie on a row.
    QPoint belowLastRow() const
    {
        QTableWidget* pictureList = list();
        const QRect last = pictureList->visualRect(pictureList->model()->index(pictureList->rowCount() - 1, 1));
        return {last.center().x(), std::min(last.bottom() + 20, pictureList->viewport()->height() - 2)};
    }
};

// Rows "第 0N 张" with the addresses http://h/N.jpg.
QStringList Captions(int count)
{
    QStringList captions;
    // The number is padded to at least two digits: 1 gives 第 01 张, 10 gives 第 10 张 and 100 gives 第
    // 100 张. These are the harvest's captions; the item command's have no zero in front.
    for (int i = 1; i <= count; ++i)
        captions.append(QStringLiteral("第 %1 张").arg(i, 2, 10, QChar(u'0')));
    return captions;
}
QStringList Addresses(int count)
{
    QStringList addresses;
    for (int i = 1; i <= count; ++i)
        addresses.append(QStringLiteral("http://h/%1.jpg").arg(i));
    return addresses;
}

// The name is left empty and the source holds the full address, because the harvest joins the two.
// harvestReadsNameThenSource() covers the case where both have text.
QList<ImageElement> Pictures(const TestServer& server, const QStringList& paths)
{
    QList<ImageElement> images;
    for (const QString& path : paths)
        images.append({QString(), server.url(path)});
    return images;
}

// Pictures that the server sends half of, then holds until the test releases them (or, so that
// nothing waits for ever, until 30 s have passed).
class Hold {
public:
    // The flag is set under the lock, so that a waiting thread cannot check it and fall asleep in
    // between and miss the call. It stays set: a held picture requested later passes its wait at
    // once. Calling it twice does no harm.
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // How many held pictures have sent their first half.
    int started()
    {
        // The server's threads count up while the test reads, so the read takes the same lock.
        std::lock_guard lock(mutex_);
        return started_;
    }
    // The handlers keep a copy of the bytes but just a pointer to this object, so the Hold must
    // outlive the server. The tests declare it before the TestServer, and it is therefore
    // destroyed after it.
    void serve(TestServer& server, const std::string& path, const std::string& bytes)
    {
        server.http().Get(path, [this, bytes](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(bytes.size(), "image/jpeg",
                                          [this, bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The first call, at offset 0, delivers both halves,
                                              // so a later call has nothing left to write.
                                              if (offset > 0)
                                                  return true;
                                              const size_t half = bytes.size() / 2;
                                              if (!sink.write(bytes.data(), half))
                                                  return false;
                                              std::unique_lock lock(mutex_);
                                              // Counted once the first half has been handed over.
                                              // A test that sees the count therefore knows that
                                              // the download is truly halfway, not merely
                                              // requested.
                                              ++started_;
                                              // The wait gives up the lock while it sleeps, so
                                              // started() and release() can run meanwhile. When
                                              // the 30 seconds pass without a release, the second
                                              // half is sent all the same.
                                              changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
                                              // The lock is dropped before the second write, so
                                              // that a slow receiver of one picture does not hold
                                              // up the others or the test.
                                              lock.unlock();
                                              return sink.write(bytes.data() + half, bytes.size() - half);
                                          });
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int started_ = 0;
};

// The colours of a widget's text and of what lies behind it.
QColor TextColour(const QWidget* widget)
{
    return widget->palette().color(widget->foregroundRole());
}
// Finds the colour that is really behind the text. A line edit paints its own base colour. Other
// widgets let their parents show through, so the walk goes up to the first one that fills its
// background, or to the window. The last line is reached when neither turned up on the way.
QColor BackgroundColour(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget))
        return widget->palette().color(QPalette::Base);
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}
// The contrast of two colours as the web's accessibility guidelines measure it, 1 to 21.
double Contrast(const QColor& a, const QColor& b)
{
    // Each channel is first made linear, with the straight piece for very dark values and the
    // power curve above it, and then weighted. Black on white gives (1 + 0.05) / (0 + 0.05) = 21,
    // and two equal colours give 1. The order of the arguments does not matter, as the lighter one
    // is always divided by the darker one.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The expected head of a gallery page for the starting thumbnail size of 200: pictures 200 pixels
// high in boxes of 235. A test that types another size cannot compare with this text. It has no
// line end, because the first picture's box follows on the same line.
const QString kGalleryStyle = QStringLiteral(
    "<style type=\"text/css\">body {background-color: #f1f1f1;text-align:center;}img{height:200px;}"
    "div{px;float:left;margin:5px;font-family:\"微软雅黑\";font-size:14px;height:235px;"
    "background-color:#FFF;}</style>");

// One picture's expected markup, without its line end, which the callers add. The number is the
// position in the list and has nothing to do with the row's caption.
QString GalleryBox(const QString& address, int number, const QString& size)
{
    return QStringLiteral("<div><img src=\"%1\" /><br style=\"padding-top:5px;\">第 %2 张 [ %3 ]</div>")
        .arg(address)
        .arg(number)
        .arg(size);
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, initTestCase() first, and
// runs a test once for each row of the slot with the same name and _data. The tests build their
// own window, server and folders, so they share little: the settings file under home_, and the
// cache folder in which the run folders stand.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void controlsStartWithTheirTexts_data();
    void controlsStartWithTheirTexts();
    void windowLayoutAndState();
    void clockAndWorkingFolder();
    void previewPanesWarmUpOnceAfterTheFirstPage();

    void openButtonAndEnter();
    void menus();
    void addressClickSelectsAll();

    void scrollStepsFollowTheFields();
    void failingScrollStepStopsOnce_data();
    void failingScrollStepStopsOnce();
    void scrollWithNoDocumentDoesNothing();
    void browsingPaneIsMadeSilent();

    void scratchFilesKeepToTheRunFolder();
    void staleRunFolders_data();
    void staleRunFolders();
    void runFoldersJudgedByTheirLocks();
    void builtInPagesTellWhereTheScratchFilesAre_data();
    void builtInPagesTellWhereTheScratchFilesAre();
    void updatesPageTellsVersionAndSource();
    void runFolderOfTheSameIdInAnotherNamespace();

    void harvestThreshold_data();
    void harvestThreshold();
    void harvestCaptionsAndGallery();
    void harvestWithoutPictures();
    void harvestBadThresholdKeepsList();
    void harvestOfPageLosingPictures();
    void harvestReadsNameThenSource();
    void harvestNotHtml();

    void deleteRows_data();
    void deleteRows();
    void rightClickSelects_data();
    void rightClickSelects();
    void selectSeveralRows();
    void keyboardShowsThePicture();
    void rowCountInStatusBar();
    void dragGivesAddresses_data();
    void dragGivesAddresses();
    void sortKeepsTheSelection();
    void sortByCaption_data();
    void sortByCaption();
    void rowClickShowsPicture();

    void galleryAndFullSizePages();
    void galleryWithBadHeightStopsAfterProbes();
    void previewsEscapeAddresses();

    void saveNamesFilesByPosition_data();
    void saveNamesFilesByPosition();
    void saveEmptyListAndCancel();
    void saveIntoUncreatableFolder();
    void savesInOneSecondTakeFoldersOfTheirOwn();
    void saveCountsFailures();

    void itemCommand_data();
    void itemCommand();
    void itemCommandForgetsEarlierItem();
    void hintLineIsPlainOneLine_data();
    void hintLineIsPlainOneLine();

    void cancelKeepsFinishedPictures_data();
    void cancelKeepsFinishedPictures();
    void harvestRunsWithoutWaitingInTheClick();
    void progressThrottle_data();
    void progressThrottle();

    void saveDialogStartsInLastFolder();
    void windowPlaceRemembered();

    void openingPlacement_data();
    void openingPlacement();
    void fitInside_data();
    void fitInside();
    void anyScreen();
    void builtInPagesTellWhatTheListOffers_data();
    void builtInPagesTellWhatTheListOffers();
    void helpPageAndBack();
    void harvestOnTheProgramsOwnPage_data();
    void harvestOnTheProgramsOwnPage();
    void batchDialogFitsTheScreen();
    void growsWithTheTabPane();
    void darkThemeStaysReadable();

private:
    QTemporaryDir home_;
};

void WindowTest::initTestCase()
{
    // Settings, cache and run folders of the tests' own, away from the user's; the settings file
    // of this run alone, so that test programs running at the same time never share it.
    QStandardPaths::setTestModeEnabled(true);
    // The path holds for QSettings objects made afterwards, so it has to be set before the first
    // window exists.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home_.filePath(QStringLiteral("config")));
    // Trashed files go to a trash of the test's own.
    QVERIFY(home_.isValid());
    // On Linux the desktop trash lies under this folder as Trash/files.
    // scratchFilesKeepToTheRunFolder() looks there to prove that nothing was moved into it.
    QVERIFY(QDir().mkpath(home_.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
}

// ---- The window as it starts ----

void WindowTest::controlsStartWithTheirTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The control's object name serves twice, as the row's title in the test report and as the
    // value the test looks the control up by.
    const auto row = [](const char* name, const QString& text) { QTest::newRow(name) << QString::fromLatin1(name) << text; };
    row("addressLabel", QStringLiteral("输入采集地址"));
    row("addressEdit", QStringLiteral("https://www.taobao.com/"));
    row("openAddressButton", QStringLiteral("打开网址"));
    row("itemPicturesButton", QStringLiteral("采集主图及颜色图"));
    row("enterKeyHint", QStringLiteral("◎ 可按回车键跳转"));
    row("hintLine", QStringLiteral("提示信息：当前未进行任何信息采集操作！"));
    row("scrollGroup", QStringLiteral("滚屏设置"));
    // The gap belongs to the compared text, so it is spelled as a count of 23 blanks, which can be
    // read and kept, instead of a long run of them.
    row("scrollStepLabel", QStringLiteral("滚屏范围") + QString(23, u' ') + QStringLiteral("px"));
    row("scrollStepEdit", QStringLiteral("500"));
    row("scrollSpeedLabel", QStringLiteral("滚屏速度"));
    row("scrollIntervalBox", QStringLiteral("200"));
    row("autoScrollButton", QStringLiteral("自动滚屏"));
    row("stopScrollButton", QStringLiteral("停止"));
    row("harvestGroup", QStringLiteral("解析进度"));
    row("minimumSizeLabel", QStringLiteral("提取到大于            KB， \n\n的图片数量为         张，\n\n请及时保存！"));
    row("minimumSizeEdit", QStringLiteral("50"));
    row("pictureCountLabel", QStringLiteral("0"));
    row("harvestButton", QStringLiteral("② 解析图片"));
    row("outputGroup", QStringLiteral("输出设置"));
    row("thumbnailSizeLabel", QStringLiteral(" 缩略图尺寸:") + QString(15, u' ') + QStringLiteral("px"));
    row("thumbnailSizeEdit", QStringLiteral("200"));
    row("fullSizeButton", QStringLiteral("看原尺寸"));
    row("galleryButton", QStringLiteral("预览"));
    row("saveButton", QStringLiteral("③ 下载保存"));
    row("picturePaneTitle", QStringLiteral("图片预览"));
    row("listTitle", QStringLiteral("图片列表："));
    row("deleteRowsButton", QStringLiteral("删除单图"));
    row("listGalleryButton", QStringLiteral("预览"));
    row("sortHint", QStringLiteral("点图片编号可排序"));
}

void WindowTest::controlsStartWithTheirTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    Fixture f;
    // Looked up as a plain QObject because the rows name controls of several classes. A missing
    // one is reported by its name before anything is read from it.
    QObject* control = f.window->findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QString actual;
    // The first class that matches supplies the text. A control of some other class leaves the
    // text empty, and since no row expects an empty text, that fails instead of passing unnoticed.
    if (auto* label = qobject_cast<QLabel*>(control))
        actual = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        actual = edit->text();
    else if (auto* button = qobject_cast<QPushButton*>(control))
        actual = button->text();
    else if (auto* box = qobject_cast<QGroupBox*>(control))
        actual = box->title();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        actual = combo->currentText();
    QCOMPARE(actual, text);
}

void WindowTest::windowLayoutAndState()
{
    Fixture f;
    MainWindow& w = *f.window;
    // The sum covers the central widget and the status bar: 736 less the bar's 19 leaves 717 for
    // the panes. The menu bar is not counted, and it comes on top of this.
    QCOMPARE(w.centralWidget()->height() + w.statusBar()->height(), 736);
    QCOMPARE(w.centralWidget()->width(), 1194);
    QCOMPARE(w.statusBar()->height(), 19);

    auto* tabs = f.find<QTabWidget>("paneTabs");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral(" 首页公告      "));
    QCOMPARE(tabs->tabText(1), QStringLiteral("图片预览     "));
    QCOMPARE(tabs->tabText(2), QStringLiteral("图片编辑     "));
    // The tabs are compared by widget as well as by their texts, so that a reordered tab is
    // noticed even when the titles still match.
    QCOMPARE(tabs->currentWidget(), f.find<QWidget>("browsingTab"));
    QCOMPARE(f.browsingPane()->widget()->parentWidget(), f.find<QWidget>("browsingTab"));
    QCOMPARE(f.galleryPane()->widget()->parentWidget(), f.find<QWidget>("galleryTab"));
    QCOMPARE(f.picturePane()->widget()->parentWidget(), f.find<QWidget>("picturePaneFrame"));

    QTableWidget* pictureList = f.list();
    QCOMPARE(pictureList->columnCount(), 4);
    const QStringList headers{QStringLiteral("编号"), QStringLiteral("  图片地址"), QStringLiteral("大小"), QStringLiteral("尺寸")};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(pictureList->horizontalHeaderItem(c)->text(), headers[c]);
    QCOMPARE(pictureList->columnWidth(0), 80);
    QVERIFY(pictureList->columnWidth(2) >= 50);  // as wide as its longest text needs
    QCOMPARE(pictureList->rowCount(), 0);
    QCOMPARE(pictureList->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(pictureList->selectionBehavior(), QAbstractItemView::SelectRows);

    auto* scrollIntervalBox = f.find<QComboBox>("scrollIntervalBox");
    QCOMPARE(scrollIntervalBox->count(), 3);
    QCOMPARE(scrollIntervalBox->itemText(1), QStringLiteral("300"));
    QCOMPARE(scrollIntervalBox->itemText(2), QStringLiteral("500"));
    QVERIFY(!scrollIntervalBox->isEditable());
    // isHidden() asks whether the bar itself was hidden. isVisible() would also be false when
    // merely the tab around it is not showing, and would prove nothing.
    QVERIFY(f.find<QProgressBar>("probeProgress")->isHidden());
    QCOMPARE(f.find<QProgressBar>("harvestGauge")->value(), 0);
    QCOMPARE(f.find<QTimer>("scrollTimer")->isActive(), false);
    // The value before any scrolling. The first click on the scroll button takes the interval from
    // the speed box, which starts at 200, as scrollStepsFollowTheFields() checks.
    QCOMPARE(f.find<QTimer>("scrollTimer")->interval(), 500);
    QCOMPARE(f.find<QTimer>("clockTimer")->isActive(), true);
    QCOMPARE(f.find<QTimer>("clockTimer")->interval(), 1000);

    // The texts are compared with their & marks, so a changed keyboard letter or a changed order
    // of the menus fails here too.
    QStringList menu;
    for (QAction* action : w.menuBar()->actions())
        menu.append(action->text());
    QCOMPARE(menu, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("首页公告(&N)"), QStringLiteral("视频教程(&V)"),
                                QStringLiteral("检测更新(&D)"), QStringLiteral("联系我们(&P)"), QStringLiteral("设置(&S)"),
                                QStringLiteral("采集(&C)")}));
    QCOMPARE(f.find<QMenu>("fileMenu")->actions().front()->text(), QStringLiteral("退出关闭"));
    QCOMPARE(f.find<QMenu>("contactMenu")->actions().size(), 3);
    QCOMPARE(f.find<QMenu>("contactMenu")->actions().back()->text(), QStringLiteral("进入淘宝网店"));
    QCOMPARE(f.find<QMenu>("listMenu")->actions().front()->text(), QStringLiteral("删除此记录"));
    QVERIFY(f.find<QPushButton>("itemPicturesButton")->toolTip().contains(QStringLiteral("可直接点击采集主图按钮进行采集主图!")));

    // The home page opens at start.
    QCOMPARE(f.browsingPane()->navigations, QStringList{QStringLiteral("qrc:/pages/home.html")});
}

// The hidden preview panes start their engine work once, after the first page has loaded, so
// that the first harvest does not wait for it.
void WindowTest::previewPanesWarmUpOnceAfterTheFirstPage()
{
    // The fake panes merely count their warm-ups. Both counts must still be 0 before the first
    // page is reported as loaded.
    Fixture f;
    QCOMPARE(f.galleryPane()->warmUps, 0);
    QCOMPARE(f.picturePane()->warmUps, 0);
    emit f.browsingPane()->downloadComplete();
    emit f.browsingPane()->downloadComplete();
    // The two signals above arrive before the event loop runs again and must lead to one warm-up
    // together. The wait is for the gallery pane alone; the picture pane is checked straight after
    // it, so both have to be started in the same step.
    QTRY_COMPARE(f.galleryPane()->warmUps, 1);
    QCOMPARE(f.picturePane()->warmUps, 1);
    // The pane that loaded the page is already running its engine and must not be warmed up.
    QCOMPARE(f.browsingPane()->warmUps, 0);
    emit f.browsingPane()->downloadComplete();
    QTest::qWait(1500);  // longer than the warm-up's delay: nothing more comes
    QCOMPARE(f.galleryPane()->warmUps, 1);
    QCOMPARE(f.picturePane()->warmUps, 1);
}

void WindowTest::clockAndWorkingFolder()
{
    Fixture f;
    // The four panels are, from the left, the program's name, the label of the path, the path
    // itself and the clock.
    QCOMPARE(f.window->statusPanelText(0), QStringLiteral("Vantiro图片采集器"));
    QCOMPARE(f.window->statusPanelText(1), QStringLiteral("当前路径："));
    // The scratch files' folder: the program's own run folder in the cache, not the working folder.
    const QString run = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/run-")
        + QString::number(QCoreApplication::applicationPid());
    // The name is built from this process's id, so test programs that run at the same time get
    // folders of their own. The path is shown with the platform's separators.
    QCOMPARE(f.window->statusPanelText(2), QDir::toNativeSeparators(run));
    QVERIFY(QFileInfo(run).isDir());
    QVERIFY(f.window->statusPanelText(3).isEmpty());
    // The clock's panel is empty until the timer's first tick, a second after the start, so the
    // check polls for it.
    QTRY_VERIFY(!f.window->statusPanelText(3).isEmpty());
    QVERIFY(f.window->statusPanelText(3).contains(QTime::currentTime().toString(QStringLiteral("HH:")))
            || f.window->statusPanelText(3).contains(u':'));

    // A later change of the current folder does not move the scratch files.
    QTemporaryDir elsewhere;
    const QString before = f.window->workingFolder();
    QDir::setCurrent(elsewhere.path());
    // Hiding and showing sends the window through its show handling a second time, now with
    // another current folder. The run folder was chosen once and has to stay the same.
    f.window->hide();
    f.window->show();
    QCOMPARE(f.window->workingFolder(), before);
}

// ---- Address bar and menus ----

void WindowTest::openButtonAndEnter()
{
    Fixture f;
    auto* tabs = f.find<QTabWidget>("paneTabs");
    auto* addressEdit = f.find<QLineEdit>("addressEdit");
    auto* hint = f.find<QLabel>("hintLine");
    const QString firstHint = hint->text();
    addressEdit->setText(QStringLiteral("example.test/a"));

    // Enter, whatever the modifiers: opens and shows the browsing tab, hint line untouched.
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        // Another tab is put in front for each round, because otherwise the check that the
        // browsing tab comes back would hold without the key doing anything.
        tabs->setCurrentIndex(1);
        QTest::keyClick(addressEdit, Qt::Key_Return, modifiers);
        QCOMPARE(f.browsingPane()->navigations.last(), QStringLiteral("example.test/a"));
        QCOMPARE(tabs->currentWidget(), f.find<QWidget>("browsingTab"));
        QCOMPARE(hint->text(), firstHint);
    }
    // The page opened at the start counts as the first, and the three presses of Return make four.
    QCOMPARE(f.browsingPane()->navigations.size(), 4);
    // The Enter key of the number pad is a key code of its own, so it needs a check apart from
    // Return.
    QTest::keyClick(addressEdit, Qt::Key_Enter);
    QCOMPARE(f.browsingPane()->navigations.size(), 5);
    // Other keys reach the box and open nothing.
    QTest::keyClick(addressEdit, Qt::Key_End);
    // The End key has moved the cursor to the end of the address, so the letter is appended and
    // gives example.test/ax. That is also the address the button opens below.
    QTest::keyClick(addressEdit, Qt::Key_X);
    QCOMPARE(addressEdit->text(), QStringLiteral("example.test/ax"));
    QCOMPARE(f.browsingPane()->navigations.size(), 5);

    tabs->setCurrentIndex(2);
    f.click("openAddressButton");
    QCOMPARE(f.browsingPane()->navigations.last(), QStringLiteral("example.test/ax"));
    QCOMPARE(tabs->currentWidget(), f.find<QWidget>("browsingTab"));
    // The button changes the hint line, whereas opening the same address with the key left it as
    // it was.
    QCOMPARE(hint->text(), QStringLiteral("提示：您当前选择的为打开网页，点击 \"打开网址\" 或者 \"回车键\" 即可跳转！"));
}

void WindowTest::menus()
{
    Fixture f;
    auto* tabs = f.find<QTabWidget>("paneTabs");
    tabs->setCurrentIndex(1);
    // Each help page brings the browsing pane that shows it to the front.
    f.find<QAction>("actTutorial")->trigger();
    QCOMPARE(f.browsingPane()->navigations.last(), QStringLiteral("qrc:/pages/tutorial.html"));
    QCOMPARE(tabs->currentIndex(), 0);
    tabs->setCurrentIndex(1);
    f.find<QAction>("actUpdates")->trigger();
    QCOMPARE(f.browsingPane()->navigations.last(), QStringLiteral("qrc:/pages/updates.html"));
    QCOMPARE(tabs->currentIndex(), 0);
    tabs->setCurrentIndex(1);
    f.find<QAction>("actHomePage")->trigger();
    QCOMPARE(f.browsingPane()->navigations.last(), QStringLiteral("qrc:/pages/home.html"));
    QCOMPARE(tabs->currentIndex(), 0);

    f.find<QAction>("actShop")->trigger();
    QCOMPARE(f.shell.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.taobao.com/"))});

    // The count is taken here so that the next two entries can be shown to do nothing: no page, no
    // address for the desktop's browser and no box.
    const int navigations = int(f.browsingPane()->navigations.size());
    f.find<QAction>("actContact")->trigger();
    f.find<QAction>("actFeedback")->trigger();
    QCOMPARE(f.browsingPane()->navigations.size(), navigations);
    QCOMPARE(f.shell.opened.size(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());

    f.find<QAction>("actQuit")->trigger();
    // The check follows directly, so the entry has to close the window at once while no command is
    // running.
    QVERIFY(!f.window->isVisible());
}

void WindowTest::helpPageAndBack()
{
    // A help page opens in the browsing pane, whose history brings the shop page back: Alt+← while
    // the pane has the focus, and 后退.
    Fixture f;
    f.window->activateWindow();
    // The focus and the keyboard shortcuts work in the active window alone, so the test waits
    // until the window really is active.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.find<QAction>("actTutorial")->trigger();
    QCOMPARE(f.browsingPane()->navigations.last(), QStringLiteral("qrc:/pages/tutorial.html"));
    // The place is kept once, at the moment the help page takes over the pane. Going back does not
    // ask for another.
    QCOMPARE(f.browsingPane()->placesKept, 1);  // the shop page's place, for the way back
    QWidget* pane = f.find<QWidget>("browsingPane");
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(f.browsingPane()->backs, 1);
    auto* back = f.find<QAction>("actBack");
    QCOMPARE(back->text(), QStringLiteral("后退"));
    back->trigger();
    QCOMPARE(f.browsingPane()->backs, 2);
    // Alt+← in the address bar stays the address bar's.
    auto* address = f.find<QLineEdit>("addressEdit");
    address->setFocus();
    QTest::keyClick(address, Qt::Key_Left, Qt::AltModifier);
    // The same keys with the focus in the address box must not reach the pane's history, so the
    // count stays where the menu entry left it.
    QCOMPARE(f.browsingPane()->backs, 2);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void WindowTest::harvestOnTheProgramsOwnPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("首页公告") << "qrc:/pages/home.html";
    QTest::newRow("视频教程") << "qrc:/pages/tutorial.html";
    QTest::newRow("检测更新") << "qrc:/pages/updates.html";
}

void WindowTest::harvestOnTheProgramsOwnPage()
{
    // ② on a help page says so, instead of ending silently with the last gallery shown.
    QFETCH(QString, page);
    Fixture f;
    // One row stands in the list beforehand, so that the checks below can show that it was neither
    // cleared nor replaced.
    f.setRows({QStringLiteral("第 01 张")}, {QStringLiteral("http://h/1.jpg")});
    const QStringList galleries = f.galleryPane()->navigations;
    // The page does hold a picture. What stops the harvest therefore has to be the page's address,
    // and not an empty page as in harvestWithoutPictures().
    auto document = FakeBrowser::Document::Of({{QString(), QStringLiteral("qrc:/pages/tutorial-items.png")}});
    document.address = page;
    f.browsingPane()->document = document;
    f.click("harvestButton");
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("当前页面是程序的说明页面，没有可采集的图片。"));
    QCOMPARE(f.list()->rowCount(), 1);
    QCOMPARE(f.galleryPane()->navigations, galleries);
    // A refused harvest changed nothing in the list, so there must be nothing to take back.
    QVERIFY(!f.find<QAction>("actUndo")->isEnabled());
}

void WindowTest::addressClickSelectsAll()
{
    Fixture f;
    auto* addressEdit = f.find<QLineEdit>("addressEdit");
    // The click goes close to the left edge, where a plain click would merely set the cursor. The
    // whole address must be selected all the same, so that typing replaces it.
    QTest::mouseClick(addressEdit, Qt::LeftButton, {}, QPoint(5, addressEdit->height() / 2));
    QCOMPARE(addressEdit->selectedText(), addressEdit->text());
}

// ---- Automatic scrolling ----

void WindowTest::scrollStepsFollowTheFields()
{
    Fixture f;
    // An HTML page without pictures is enough here. With no page at all the steps would be
    // skipped, as scrollWithNoDocumentDoesNothing() shows.
    f.setPage({});
    auto* scrollTimer = f.find<QTimer>("scrollTimer");

    f.click("stopScrollButton");  // stop while off: nothing
    QVERIFY(!scrollTimer->isActive());
    QVERIFY(f.browsingPane()->scrolls.isEmpty());

    f.click("autoScrollButton");
    // The first step comes with the click itself and does not wait for the timer, so exactly one
    // is recorded at this point.
    QCOMPARE(f.browsingPane()->scrolls, QList<int>{500});  // one step at once
    QVERIFY(scrollTimer->isActive());
    // The click has replaced the timer's starting interval of 500 with the 200 chosen in the speed
    // box.
    QCOMPARE(scrollTimer->interval(), 200);
    QTRY_VERIFY(f.browsingPane()->scrolls.size() >= 3);     // and then at every tick

    // Distance and speed are read anew at every tick.
    f.find<QLineEdit>("scrollStepEdit")->setText(QStringLiteral("-120"));
    // The third entry of the box is 500. It takes effect at the next tick, which reads the box
    // again and sets the timer to it.
    f.find<QComboBox>("scrollIntervalBox")->setCurrentIndex(2);
    // Counted after both fields have changed, and no tick can come in between, so the next step
    // recorded is sure to use the new distance. A negative distance scrolls up.
    const auto seen = f.browsingPane()->scrolls.size();
    QTRY_VERIFY(f.browsingPane()->scrolls.size() > seen);
    QCOMPARE(f.browsingPane()->scrolls.last(), -120);
    QCOMPARE(scrollTimer->interval(), 500);

    // A click while running: one extra step at once, still one timer.
    const auto before = f.browsingPane()->scrolls.size();
    f.click("autoScrollButton");
    QCOMPARE(f.browsingPane()->scrolls.size(), before + 1);
    QVERIFY(scrollTimer->isActive());

    f.click("stopScrollButton");
    QVERIFY(!scrollTimer->isActive());
    const auto stopped = f.browsingPane()->scrolls.size();
    // Longer than the present interval of 500 ms, so a timer that was still running would add a
    // step in this time.
    QTest::qWait(700);
    QCOMPARE(f.browsingPane()->scrolls.size(), stopped);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void WindowTest::failingScrollStepStopsOnce_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("error");
    // The middle character is a letter o, so the text is no number. The message has two lines: the
    // field's name with what it needs, then the conversion error with the text as it was typed.
    QTest::newRow("distance no number") << "5o0" << true << "滚屏范围：请输入整数。\n'5o0' is not a valid integer value";
    QTest::newRow("document not html") << "500" << false << "Interface not supported";
}

void WindowTest::failingScrollStepStopsOnce()
{
    QFETCH(QString, distance);
    QFETCH(bool, html);
    QFETCH(QString, error);
    Fixture f;
    // The second argument says whether the fake page counts as HTML. With false the failure comes
    // from the page, though the distance is a valid number.
    f.browsingPane()->document = FakeBrowser::Document::Of({}, html);
    f.find<QLineEdit>("scrollStepEdit")->setText(distance);
    f.click("autoScrollButton");
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, error);
    QCOMPARE(f.dialogs.shown.front().icon, MessageBoxRequest::Icon::Error);
    QVERIFY(!f.find<QTimer>("scrollTimer")->isActive());
    // Several times the interval of 200 ms: a timer left running would bring a second box for the
    // same mistake within this wait.
    QTest::qWait(500);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY(f.browsingPane()->scrolls.isEmpty());
}

void WindowTest::scrollWithNoDocumentDoesNothing()
{
    // No page is loaded here, which is not an error: the timer starts and its ticks pass without a
    // box. It differs from a page that is not HTML, which stops the timer.
    Fixture f;
    f.click("autoScrollButton");
    QVERIFY(f.find<QTimer>("scrollTimer")->isActive());
    // Longer than one interval of 200 ms, so that at least one tick has met the missing page.
    QTest::qWait(300);
    QVERIFY(f.browsingPane()->scrolls.isEmpty());
    QVERIFY(f.dialogs.shown.isEmpty());
    // Once a page is there, the running ticks scroll it.
    f.setPage({});
    QTRY_VERIFY(!f.browsingPane()->scrolls.isEmpty());
}

void WindowTest::browsingPaneIsMadeSilent()
{
    Fixture f;
    QVERIFY(!f.browsingPane()->silent());
    emit f.browsingPane()->downloadBegin();
    QVERIFY(f.browsingPane()->silent());
    // The flag is taken away again between the two signals, to show that the end of a load sets it
    // anew and does not rely on the beginning having done so.
    f.browsingPane()->setSilent(false);
    emit f.browsingPane()->downloadComplete();
    QVERIFY(f.browsingPane()->silent());
}

// ---- Shutdown ----

void WindowTest::scratchFilesKeepToTheRunFolder()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(3000, 'a'));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Left behind by earlier runs: the folder of a run whose process has ended goes; a running
    // process's folder and folders that are no run's stay.
    const QString ended = cache + QStringLiteral("/run-2147483000");
    // Stands in the same cache folder that the window's run folder is going to be made in, since
    // that is where the start of a run looks for left-over folders.
    QVERIFY(QDir().mkpath(ended));
    WriteFile(ended + QStringLiteral("/1.jpg"), "left behind");
#ifdef Q_OS_UNIX
    // The lock is what marks the folder as ended. Without one, a folder made just now would count
    // as too fresh to remove; runFoldersJudgedByTheirLocks() covers that rule.
    LeaveStaleLock(ended);
#endif
    // Names that must survive for different reasons: run-1 has the right form but is brand new and
    // holds no lock, run-x has no number, run-007 has zeros in front, and http is no run folder's
    // name.
    for (const char* other : {"run-1", "run-x", "run-007", "http"})
        QVERIFY(QDir().mkpath(cache + u'/' + QLatin1String(other)));

    Fixture f;
    QVERIFY(!QFileInfo::exists(ended));
    for (const char* other : {"run-1", "run-x", "run-007", "http"})
        QVERIFY2(QFileInfo(cache + u'/' + QLatin1String(other)).isDir(), other);
    // The cache folder is shared with the tests that follow, so the made-up run folders are
    // removed again.
    for (const char* other : {"run-1", "run-x", "run-007"})
        QDir(cache + u'/' + QLatin1String(other)).removeRecursively();

    // The user's own files of the scratch files' names, in the folder the program started in.
    WriteFile(f.work.filePath(QStringLiteral("1.jpg")), "the user's photo");
    // The same names as the program's own scratch files, in the folder it was started from. Should
    // the program ever write there again, these contents would change.
    WriteFile(f.work.filePath(QStringLiteral("Preview.html")), "the user's page");
    const QString run = f.window->workingFolder();
    QVERIFY(QDir(run) != QDir(f.work.path()));

    f.setPage(Pictures(server, {"/a.jpg"}));
    // The starting threshold of 50 KB would drop this picture of 3,000 bytes, and there would be
    // no row to click.
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
    f.click("harvestButton");
    // The row click rewrites Preview.html for the single picture. The run folder then holds both
    // kinds of scratch file, the probed picture and the page.
    f.clickRow(0);
    QCOMPARE(ReadAll(run + QStringLiteral("/1.jpg")), QByteArray(3000, 'a'));
    QVERIFY(DecodeAnsi(ReadAll(run + QStringLiteral("/Preview.html"))).contains(server.url(QStringLiteral("/a.jpg"))));
    QCOMPARE(ReadAll(f.work.filePath(QStringLiteral("1.jpg"))), QByteArray("the user's photo"));
    QCOMPARE(ReadAll(f.work.filePath(QStringLiteral("Preview.html"))), QByteArray("the user's page"));

    // At exit the run folder goes with its contents, straight away: nothing lands in the trash.
    f.window->close();
    // Checked straight after the close and before the fixture ends, so the removal has to belong
    // to closing the window and not to the destructors.
    QVERIFY(!QFileInfo::exists(run));
    QCOMPARE(ReadAll(f.work.filePath(QStringLiteral("1.jpg"))), QByteArray("the user's photo"));
    QCOMPARE(ReadAll(f.work.filePath(QStringLiteral("Preview.html"))), QByteArray("the user's page"));
    // The same variable that initTestCase() set, so this is the trash of the test's own. It may
    // not exist at all, which counts as empty.
    const QString trash = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files");
    QVERIFY(!QDir(trash).exists() || QDir(trash).isEmpty());
}

void WindowTest::staleRunFolders_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("inUse");
    QTest::addColumn<QStringList>("stale");
    // The own process is 50.
    QTest::newRow("ended runs go, the own and running ones stay")
        << QStringList{"run-12", "run-50", "run-77", "run-13"} << QStringList{"run-77"} << QStringList{"run-12", "run-13"};
    // Each name misses the exact form in one way: another word, no number, letters around the
    // number, a capital, an ending, zeros in front, a minus sign, or the id 0. Taking any of them
    // would delete a folder that is not a run's.
    QTest::newRow("only run folders are taken")
        << QStringList{"http", "run-", "run-x1", "run-1x", "Run-12", "run-12.old", "run-012", "run--12", "run-0"}
        << QStringList{} << QStringList{};
    // The first number has 22 digits and fits no integer type, so it must be refused and not cut
    // down to some other id. The second is large, but it can still be read as one.
    QTest::newRow("an id too long for a process is no run's")
        << QStringList{"run-1234567890123456789012", "run-99999999"} << QStringList{} << QStringList{"run-99999999"};
    // Second folders count from 2 without zeros in front, so -1, -0, -02 and -x are no run's.
    // run-50-2 carries the own id and stays, and run-77-3 stays because it is in use.
    QTest::newRow("second folders of an id")
        << QStringList{"run-12-2", "run-12-10", "run-77-3", "run-50-2", "run-12-1", "run-12-0", "run-12-02", "run-12-x"}
        << QStringList{"run-77-3"} << QStringList{"run-12-2", "run-12-10"};
}

void WindowTest::staleRunFolders()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, inUse);
    QFETCH(QStringList, stale);
    // The function gets the names, the own id and a question about use, so the test needs neither
    // folders nor processes. The result keeps the order of the names given.
    QCOMPARE(StaleRunFolders(names, 50, [&inUse](const QString& name) { return inUse.contains(name); }), stale);
}

// Left-over run folders go by their locks, not by process ids, which mean nothing across PID
// namespaces; nothing is removed through a link, nor a folder of another user's.
void WindowTest::runFoldersJudgedByTheirLocks()
{
#ifndef Q_OS_UNIX
    QSKIP("links and dates are made with POSIX calls here");
#else
    QTemporaryDir parent;
    QTemporaryDir elsewhere;
    // Turns a short folder name into its full path inside the parent folder that ScratchFolder is
    // going to tidy up.
    const auto run = [&parent](const char* name) { return parent.filePath(QLatin1String(name)); };

    // A link named like a stale run folder, to a folder that holds a stale run's lock: the
    // folder it points to keeps everything.
    const QString target = elsewhere.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(target));
    WriteFile(target + QStringLiteral("/keep.jpg"), "the user's photo");
    LeaveStaleLock(target);
    // The age comes last, since the lock file written above has just made the folder new. Three
    // days make the target stale by its date as well as by its lock, so that the link is the one
    // thing protecting it.
    Age(target, 3 * 24 * 3600);
    QVERIFY(QFile::link(target, run("run-4000000")));
    // The numbered form of a name is recognised too, so a link under such a name has to be left
    // alone in the same way.
    QVERIFY(QFile::link(target, run("run-4000000-2")));

    // A live run, whose lock looks old as one in another namespace does: its lock is held.
    QVERIFY(QDir().mkpath(run("run-4000001")));
    WriteFile(run("run-4000001/1.jpg"), "in use");
    QLockFile live(run("run-4000001/") + RunLockName());
    QVERIFY(live.tryLock(0));
    // The age alone would call this lock stale. It is still held, and this is what has to decide.
    Age(run("run-4000001/") + RunLockName(), 3600);

    // A run that ended without removing its folder, also a second folder of an id.
    for (const char* ended : {"run-4000002", "run-4000003-2"}) {
        QVERIFY(QDir().mkpath(run(ended)));
        WriteFile(run(ended) + QStringLiteral("/1.jpg"), "left behind");
        // The lock goes in last, so these folders look the way a crashed run leaves them: scratch
        // files and a lock that nobody holds.
        LeaveStaleLock(run(ended));
    }

    // Folders of earlier versions, which locked nothing: a day's quiet makes one stale.
    QVERIFY(QDir().mkpath(run("run-4000004/sub")));
    WriteFile(run("run-4000004/Preview.html"), "old");
    // Creating the file has set the folder's own date to now, so the folder is dated back
    // afterwards. Two days exceed the day of quiet that a folder without a lock must have.
    Age(run("run-4000004"), 2 * 24 * 3600);
    QVERIFY(QDir().mkpath(run("run-4000005")));
    // The counterpart: no lock either, but made just now, so it might belong to a run that is
    // still going and has to stay.
    WriteFile(run("run-4000005/Preview.html"), "just made");

    // A folder of another user's (only root can give one away).
    const bool root = ::geteuid() == 0;
    if (root) {
        QVERIFY(QDir().mkpath(run("run-4000006")));
        LeaveStaleLock(run("run-4000006"));
        // The folder holds a stale lock and would be removed if the owner were not looked at.
        // Another user id takes it out of this user's hands.
        QVERIFY(::chown(QFile::encodeName(run("run-4000006")).constData(), 65534, 65534) == 0);
    }

    {
        // Making the object does the tidying and creates the own folder; its destructor at the end
        // of this block removes that folder. The checks in between therefore see the state during
        // a run.
        const ScratchFolder scratch(parent.path());
        QCOMPARE(ReadAll(target + QStringLiteral("/keep.jpg")), QByteArray("the user's photo"));
        QVERIFY(QFileInfo::exists(target + u'/' + RunLockName()));
        // The link itself must still be there, not just the folder behind it.
        QVERIFY(QFileInfo(run("run-4000000")).isSymLink());
        QCOMPARE(ReadAll(run("run-4000001/1.jpg")), QByteArray("in use"));
        QVERIFY(!QFileInfo::exists(run("run-4000002")));
        QVERIFY(!QFileInfo::exists(run("run-4000003-2")));
        QVERIFY(!QFileInfo::exists(run("run-4000004")));
        QCOMPARE(ReadAll(run("run-4000005/Preview.html")), QByteArray("just made"));
        if (root)
            QVERIFY(QFileInfo(run("run-4000006")).isDir());

        // The own folder is locked while the run lasts, however old its lock looks.
        const QString own = QDir::fromNativeSeparators(scratch.path());
        // Nothing else holds the folder of this process's id, so the plain name without a number
        // is taken.
        QCOMPARE(own, parent.filePath(RunFolderName(QCoreApplication::applicationPid())));
        Age(own + u'/' + RunLockName(), 3600);
        QVERIFY(!StaleRunFolder(own));
        QLockFile other(own + u'/' + RunLockName());
        // A second lock object on the same file stands for another process. It asks with no
        // waiting time and must be refused, although the file was dated an hour back.
        QVERIFY(!other.tryLock(0));

        // Once the run has ended, its old lock is stale, and so is a live run's once it lets go.
        live.unlock();
        // The folder has outlived the tidying, because its lock was held at that time. This makes
        // sure that it is there for the lock laid into it below.
        QVERIFY(QDir().mkpath(run("run-4000001")));
    }
    QVERIFY(!QFileInfo::exists(parent.filePath(RunFolderName(QCoreApplication::applicationPid()))));
    LeaveStaleLock(run("run-4000001"));
    // The same folder that was spared above now counts as stale, since its lock is old and no
    // longer held. The lock's holder made the difference, not the folder's name.
    QVERIFY(StaleRunFolder(run("run-4000001")));
    // The link still points at a folder with a stale lock, but it must not be taken for a run
    // folder of its own.
    QVERIFY(!StaleRunFolder(run("run-4000000")));
#endif
}

// The built-in pages say what the program does with its scratch files: a run folder of its own,
// shown in the status bar, deleted at the end; not the start folder, not the trash.
void WindowTest::builtInPagesTellWhereTheScratchFilesAre_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("home") << QStringLiteral(":/pages/home.html");
    QTest::newRow("tutorial") << QStringLiteral(":/pages/tutorial.html");
    QTest::newRow("updates") << QStringLiteral(":/pages/updates.html");
}

void WindowTest::builtInPagesTellWhereTheScratchFilesAre()
{
    QFETCH(QString, page);
    // The pages are read from the resources under the path ":/", the same files that the browsing
    // pane opens as qrc:/.
    const QString text = QString::fromUtf8(ReadAll(page));
    QVERIFY2(text.contains(QStringLiteral("<code>Preview.html</code>")), qPrintable(page));
    QVERIFY(text.contains(QStringLiteral("每次运行专用的文件夹")));
    QVERIFY(text.contains(QStringLiteral("「当前路径」")));
    QVERIFY(text.contains(QStringLiteral("直接删除")));
    // The last three checks look for wordings that would contradict the behaviour shown by
    // scratchFilesKeepToTheRunFolder(): moving to the trash, and scratch files in the folder the
    // program started from.
    QVERIFY(!text.contains(QStringLiteral("移入回收站")));
    QVERIFY(!text.contains(QStringLiteral("启动时所在的文件夹中使用")));
    QVERIFY(!text.contains(QStringLiteral("位于程序启动时所在的文件夹")));
}

// The home page and the tutorial tell of the list's ways: several rows at once, moving them,
// undo, and the last list brought back.
void WindowTest::builtInPagesTellWhatTheListOffers_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("home") << QStringLiteral(":/pages/home.html");
    QTest::newRow("tutorial") << QStringLiteral(":/pages/tutorial.html");
}

void WindowTest::builtInPagesTellWhatTheListOffers()
{
    QFETCH(QString, page);
    const QString text = QString::fromUtf8(ReadAll(page));
    // Each text is searched for by itself, and a missing one is named in the report, so the order
    // in which the page mentions them is free.
    for (const QString& told : {QStringLiteral("<kbd>Shift</kbd>"), QStringLiteral("拖"), QStringLiteral("<kbd>Ctrl+↑</kbd>"),
                                QStringLiteral("<kbd>Ctrl+↓</kbd>"), QStringLiteral("「撤销」"), QStringLiteral("<kbd>Ctrl+Z</kbd>"),
                                QStringLiteral("「恢复上次的列表」")})
        QVERIFY2(text.contains(told), qPrintable(told));
}

// 检测更新 never claims the program is up to date, which it cannot know: it shows the version that
// runs and where new versions come from.
void WindowTest::updatesPageTellsVersionAndSource()
{
    const QString text = QString::fromUtf8(ReadAll(QStringLiteral(":/pages/updates.html")));
    QVERIFY(!text.contains(QStringLiteral("最新版本")));
    // The version comes from the build's own definition. A page written for another version than
    // the one being built fails here.
    QVERIFY(text.contains(QStringLiteral("您使用的是 <span class=\"version\">%1</span> 版").arg(QStringLiteral(DUDEDA_PROJECT_VERSION))));
    QVERIFY(text.contains(QStringLiteral("不会自行联网检查更新")));
    QVERIFY(text.contains(QStringLiteral("「联系我们 → 进入淘宝网店」")));
}

// Another process of the same id, in another PID namespace, holds the folder of that id: this run
// takes the next name, and leaves the other's folder as it is at its end.
void WindowTest::runFolderOfTheSameIdInAnotherNamespace()
{
    QTemporaryDir parent;
    const qint64 pid = QCoreApplication::applicationPid();
    const QString theirs = parent.filePath(RunFolderName(pid));
    QVERIFY(QDir().mkpath(theirs));
    WriteFile(theirs + QStringLiteral("/1.jpg"), "theirs");
    QLockFile held(theirs + u'/' + RunLockName());
    // The lock is taken in this process but stands for the other one. The other run's folder is in
    // use, though its name is the one this run would choose first.
    QVERIFY(held.tryLock(0));
    {
        const ScratchFolder scratch(parent.path());
        // The plain name is taken, so the count goes on to 2, and the next line spells out how
        // such a name looks.
        QCOMPARE(QDir::fromNativeSeparators(scratch.path()), parent.filePath(RunFolderName(pid, 2)));
        QCOMPARE(RunFolderName(pid, 2), QStringLiteral("run-%1-2").arg(pid));
        QVERIFY(QFileInfo(parent.filePath(RunFolderName(pid, 2))).isDir());
    }
    QVERIFY(!QFileInfo::exists(parent.filePath(RunFolderName(pid, 2))));
    // The end of this run has removed its own folder, and the file of the other run is untouched.
    QCOMPARE(ReadAll(theirs + QStringLiteral("/1.jpg")), QByteArray("theirs"));
}

// ---- The page harvest ----

void WindowTest::harvestThreshold_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QStringList>("retained");  // picture paths, in page order
    QTest::addColumn<QStringList>("sizes");     // their size texts
    // The page: 51,200 and 51,201 bytes, an empty picture and one that fails.
    QTest::newRow("50: the exact threshold is not retained")
        << "50" << QStringList{"/big.jpg"} << QStringList{"50K"};
    // The zero in front does not change the filter, since the field is read as the number 50. The
    // message box still quotes the field as it was typed, 050.
    QTest::newRow("050 filters as 50") << "050" << QStringList{"/big.jpg"} << QStringList{"50K"};
    // A picture is kept when its size is greater than the limit: 0 is not greater than 0, so the
    // empty picture drops out, and a failed one counts as -1 byte.
    QTest::newRow("0: every byte counts, a failure never")
        << "0" << QStringList{"/exact.jpg", "/big.jpg"} << QStringList{"50K", "50K"};
    // The limit is -1 KB, that is -1,024 bytes, and both 0 and the -1 of a failed download are
    // greater than that. The failure then stands in the list with the size text -1B.
    QTest::newRow("-1: failures too")
        << "-1" << QStringList{"/exact.jpg", "/big.jpg", "/empty.jpg", "/missing.jpg"}
        << QStringList{"50K", "50K", "0B", "-1B"};
    // In bytes this limit is 3,072,000,000, more than a signed 32-bit integer holds. Had it
    // wrapped to a negative number, every picture would have been kept.
    QTest::newRow("3000000: nothing") << "3000000" << QStringList{} << QStringList{};
}

void WindowTest::harvestThreshold()
{
    QFETCH(QString, threshold);
    QFETCH(QStringList, retained);
    QFETCH(QStringList, sizes);
    TestServer server;
    // 50 KB are 50 x 1,024 = 51,200 bytes. This picture has exactly as many and is dropped at 50,
    // while the next one, a single byte larger, is kept.
    server.serveBytes("/exact.jpg", std::string(51200, 'e'));
    server.serveBytes("/big.jpg", std::string(51201, 'b'));
    server.serveBytes("/empty.jpg", std::string());
    Fixture f;
    // The last path is not served and answers with 404, which is the one failure the message
    // counts at each threshold.
    f.setPage(Pictures(server, {"/exact.jpg", "/big.jpg", "/empty.jpg", "/missing.jpg"}));
    f.find<QLineEdit>("minimumSizeEdit")->setText(threshold);
    f.click("harvestButton");

    QStringList addresses;
    for (const QString& path : retained)
        addresses.append(server.url(path));
    QCOMPARE(f.column(1), addresses);
    // Both large pictures show 50K, although just one of them passes the limit of 50: the text is
    // rounded, while the filter works with the bytes.
    QCOMPARE(f.column(2), sizes);
    QCOMPARE(f.find<QLabel>("pictureCountLabel")->text(), QString::number(retained.size()));
    QCOMPARE(f.dialogs.shown.size(), 1);
    const MessageBoxRequest& box = f.dialogs.shown.front();
    // The picture that failed is told on a line of its own.
    QCOMPARE(box.text, QStringLiteral("成功解析大于 %1 KB, 的图片为 %2 张！\n有 1 张图片下载失败（1 张 404）。").arg(threshold).arg(retained.size()));
    QCOMPARE(box.title, QStringLiteral("提示信息"));
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::OkCancel);
    QCOMPARE(box.icon, MessageBoxRequest::Icon::None);
    // The gauge counts the pictures that were looked at, failures included, so it ends at 4 of 4
    // whatever the number of rows.
    QCOMPARE(f.find<QProgressBar>("harvestGauge")->value(), 4);
    QCOMPARE(f.find<QProgressBar>("harvestGauge")->maximum(), 4);
    QCOMPARE(f.currentTab(), f.find<QWidget>("galleryTab"));
    QCOMPARE(f.galleryPane()->navigations.size(), 1);
}

void WindowTest::harvestCaptionsAndGallery()
{
    TestServer server;
    QStringList paths;
    for (int i = 1; i <= 100; ++i) {
        const std::string path = "/p" + std::to_string(i) + ".jpg";
        // Size and content tell the pictures apart: number 7 has 1,007 bytes, each the letter h,
        // since 7 steps after a is h. The header allows the answers to be kept in the cache, which
        // the hit counts below depend on.
        server.serveBytes(path, std::string(1000 + i, char('a' + i % 26)), "image/jpeg", "max-age=3600");
        paths.append(QString::fromStdString(path));
    }
    paths.append(QStringLiteral("/p7.jpg"));  // a picture that stands twice gives two rows
    Fixture f;
    f.setPage(Pictures(server, paths));
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
    f.dialogs.answers = {false};  // Cancel only closes the box
    f.click("harvestButton");

    const QStringList captions = f.column(0);
    // A hundred different pictures, and number 7 once more at the end.
    QCOMPARE(captions.size(), 101);
    QCOMPARE(captions[0], QStringLiteral("第 01 张"));
    QCOMPARE(captions[8], QStringLiteral("第 09 张"));
    QCOMPARE(captions[9], QStringLiteral("第 10 张"));
    QCOMPARE(captions[99], QStringLiteral("第 100 张"));
    QCOMPARE(f.column(1).last(), server.url(QStringLiteral("/p7.jpg")));
    // Sizes below 1,024 bytes are shown in bytes, with a comma for the thousands.
    QCOMPARE(f.column(2).first(), QStringLiteral("1,001B"));
    QCOMPARE(f.find<QLabel>("pictureCountLabel")->text(), QStringLiteral("101"));

    // Every picture crossed the wire once: the row and gallery probes came from the cache.
    QCOMPARE(server.hits("/p1.jpg"), 1);
    // Picture 7 stands in two rows and was still fetched once.
    QCOMPARE(server.hits("/p7.jpg"), 1);
    QCOMPARE(server.hits("/p100.jpg"), 1);

    // The gallery: numbered by position, the probe file holding the last row's picture.
    const QByteArray page = ReadAll(f.path(QStringLiteral("Preview.html")));
    // The page is written in the ANSI code page, so it has to be decoded before it can be compared
    // with the Chinese texts.
    const QStringList lines = DecodeAnsi(page).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 102);  // 101 lines and the empty rest after the last CR LF
    // The first line holds the style and the first box together; the lines after it hold one box
    // each.
    QCOMPARE(lines[0], kGalleryStyle + GalleryBox(server.url(QStringLiteral("/p1.jpg")), 1, QStringLiteral("1,001B")));
    QCOMPARE(lines[100], GalleryBox(server.url(QStringLiteral("/p7.jpg")), 101, QStringLiteral("1,007B")));
    // The probe file is overwritten for each row in turn. The last row is the second copy of
    // picture 7, hence its 1,007 letters h.
    QCOMPARE(ReadAll(f.path(QStringLiteral("1.jpg"))), QByteArray(1007, 'h'));
    QCOMPARE(f.galleryPane()->navigations, QStringList{f.window->workingFolder() + QDir::separator() + QStringLiteral("Preview.html")});
}

void WindowTest::harvestWithoutPictures()
{
    Fixture f;
    // The address is never meant to be reached. The row is there to show that a harvest with
    // nothing to offer leaves the list as it is.
    f.setRows({QStringLiteral("第 1 张")}, {QStringLiteral("http://127.0.0.1:1/a.jpg")});
    f.setPage({});
    f.click("harvestButton");
    // The gallery tab comes to the front although there is nothing new to show; just its page is
    // left alone, as the last check of this part tells.
    QCOMPARE(f.currentTab(), f.find<QWidget>("galleryTab"));
    QCOMPARE(f.list()->rowCount(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.galleryPane()->navigations.isEmpty());

    // No page loaded yet: nothing either.
    f.browsingPane()->document.reset();
    // Without a document the result is the same as with an empty page: no box, and the row stays.
    f.click("harvestButton");
    QCOMPARE(f.list()->rowCount(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void WindowTest::harvestBadThresholdKeepsList()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(100, 'a'));
    Fixture f;
    f.setRows({QStringLiteral("第 1 张")}, {QStringLiteral("http://127.0.0.1:1/old.jpg")});
    // A count that does not fit the single row, so that it can be seen whether the failed harvest
    // wrote the label.
    f.find<QLabel>("pictureCountLabel")->setText(QStringLiteral("7"));
    f.setPage(Pictures(server, {"/a.jpg"}));
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("fifty"));
    f.click("harvestButton");
    // The hit shows the order: the pictures are measured first, and the threshold is read
    // afterwards. The mistake in the field is thus found late, but before the list is cleared.
    QCOMPARE(server.hits("/a.jpg"), 1);  // every picture was still probed
    QCOMPARE(f.column(1), QStringList{QStringLiteral("http://127.0.0.1:1/old.jpg")});
    QCOMPARE(f.find<QLabel>("pictureCountLabel")->text(), QStringLiteral("7"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("图片大小：请输入整数。\n'fifty' is not a valid integer value"));
    // The gauge has already run to its end, because the one picture was measured before the field
    // was read.
    QCOMPARE(f.find<QProgressBar>("harvestGauge")->value(), 1);
}

void WindowTest::harvestOfPageLosingPictures()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(2000, 'a'));
    server.serveBytes("/b.jpg", std::string(3000, 'b'));
    Fixture f;
    f.setPage(Pictures(server, {"/a.jpg", "/b.jpg", "/c.jpg"}));
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
    // The page drops its last picture while the harvest reads it.
    f.browsingPane()->onImagesRead = [&f] { f.browsingPane()->document->images.removeLast(); };
    f.click("harvestButton");
    // The third picture vanished while the list was being read. The harvest must go on with those
    // that are left and must not stumble over an index that no longer exists.
    QCOMPARE(f.column(1), (QStringList{server.url(QStringLiteral("/a.jpg")), server.url(QStringLiteral("/b.jpg"))}));
    // 2,000 bytes are 1.95 KB and 3,000 are 2.93 KB, so the rounded texts are 2K and 3K.
    QCOMPARE(f.column(2), (QStringList{QStringLiteral("2K"), QStringLiteral("3K")}));
}

void WindowTest::harvestReadsNameThenSource()
{
    TestServer server;
    server.serveBytes("/named.jpg", std::string(5000, 'n'));
    Fixture f;
    // The address is the name directly followed by the source.
    f.browsingPane()->document = FakeBrowser::Document::Of({ImageElement{server.url(QString()), QStringLiteral("/named.jpg")}});
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
    f.click("harvestButton");
    // Neither half is an address of this picture by itself: the name holds the server and the
    // source holds the path.
    QCOMPARE(f.column(1), QStringList{server.url(QStringLiteral("/named.jpg"))});
    QCOMPARE(f.column(2), QStringList{QStringLiteral("5K")});
}

void WindowTest::harvestNotHtml()
{
    Fixture f;
    f.browsingPane()->document = FakeBrowser::Document::Of({}, false);
    f.click("harvestButton");
    // The tab has already changed when the failure is told, the same order of steps as in a
    // harvest without pictures.
    QCOMPARE(f.currentTab(), f.find<QWidget>("galleryTab"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("Interface not supported"));
}

// ---- The picture list ----

void WindowTest::deleteRows_data()
{
    QTest::addColumn<QString>("how");  // the button, the Delete key or the popup entry
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left");
    const QString one = QStringLiteral("确定要删除吗？");
    const QStringList all = Captions(5);
    for (const char* how : {"button", "key", "popup"}) {
        // The row object cannot be copied, and a lambda that returned it by value would have to
        // copy it. So a pointer is handed out, and the uses below follow it before adding their
        // values.
        const auto row = [how](const char* name) { return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(how), QLatin1String(name)))); };
        *row("OK deletes the selected row") << how << QList<int>{1} << true << one
                                            << QStringList{"第 01 张", "第 03 张", "第 04 张", "第 05 张"};
        *row("Cancel keeps it") << how << QList<int>{1} << false << one << all;
        *row("two rows: one question naming the count")
            << how << QList<int>{0, 3} << true << QStringLiteral("确定要删除选中的 2 张图片吗？")
            << QStringList{"第 02 张", "第 03 张", "第 05 张"};
        *row("every row") << how << QList<int>{0, 1, 2, 3, 4} << true << QStringLiteral("确定要删除选中的 5 张图片吗？")
                          << QStringList{};
        *row("Cancel keeps several") << how << QList<int>{0, 2, 4} << false
                                     << QStringLiteral("确定要删除选中的 3 张图片吗？") << all;
    }
    // There is no such row for the popup, because its way of deleting starts with a right click on
    // the first selected row.
    QTest::newRow("button: no row selected still asks") << "button" << QList<int>{} << true << one << all;
    QTest::newRow("key: no row selected still asks") << "key" << QList<int>{} << true << one << all;
}

void WindowTest::deleteRows()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, selected);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    Fixture f;
    f.setRows(Captions(5), Addresses(5));
    QTableWidget* pictureList = f.list();
    for (int row : selected)
        pictureList->selectionModel()->select(pictureList->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The first selected row becomes the current one without touching the selection. After a
    // delete the test checks that this current row is gone as well.
    if (!selected.isEmpty())
        pictureList->selectionModel()->setCurrentIndex(pictureList->model()->index(selected.front(), 0), QItemSelectionModel::NoUpdate);
    // The answer the fake dialog is going to give: true stands for OK, false for Cancel.
    f.dialogs.answers = {answer};
    if (how == u"button") {
        f.click("deleteRowsButton");
    } else if (how == u"key") {
        pictureList->setFocus();
        // The key is sent to the list, which has been given the focus; the question and the result
        // must be the same as with the button.
        QTest::keyClick(pictureList, Qt::Key_Delete);
    } else {
        // A right-click on a row of the selection keeps the selection.
        f.rightClick(pictureList->visualRect(pictureList->model()->index(selected.front(), 1)).center());
        auto* listMenu = f.find<QMenu>("listMenu");
        QTRY_VERIFY(listMenu->isVisible());
        // The menu's first entry is the one that deletes the record, as windowLayoutAndState()
        // checks.
        listMenu->actions().front()->trigger();
        listMenu->hide();
    }
    QCOMPARE(f.column(0), left);
    QCOMPARE(f.dialogs.shown.size(), 1);
    const MessageBoxRequest& box = f.dialogs.shown.front();
    QCOMPARE(box.text, question);
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::OkCancel);
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Information);
    QCOMPARE(f.window->statusPanelText(0), QStringLiteral("Vantiro图片采集器"));
    // The count in the status bar must follow the delete, and must stay at five after a Cancel.
    QCOMPARE(f.find<QLabel>("stat1RowCount")->text(), QStringLiteral("共 %1 张").arg(left.size()));

    if (answer && !selected.isEmpty()) {
        // After a delete no row is selected, so a second delete takes nothing the user never saw.
        QVERIFY(f.selectedCaptions().isEmpty());
        // A current row that remained would be a place for the next delete to start from, although
        // the user sees nothing selected.
        QVERIFY(!pictureList->currentIndex().isValid());
        f.click("deleteRowsButton");
        QCOMPARE(f.column(0), left);
        QCOMPARE(f.dialogs.shown.last().text, QStringLiteral("确定要删除吗？"));
    }
}

void WindowTest::rightClickSelects_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("clicked");  // -1: below the last row
    QTest::addColumn<QStringList>("after");
    QTest::newRow("a row outside the selection becomes the selection")
        << QList<int>{0, 1} << 3 << QStringList{"第 04 张"};
    QTest::newRow("a row of the selection keeps it") << QList<int>{0, 3} << 3 << QStringList{"第 01 张", "第 04 张"};
    QTest::newRow("below the last row: nothing") << QList<int>{1} << -1 << QStringList{};
    QTest::newRow("below the last row, several selected: nothing") << QList<int>{0, 1, 2} << -1 << QStringList{};
}

void WindowTest::rightClickSelects()
{
    QFETCH(QList<int>, before);
    QFETCH(int, clicked);
    QFETCH(QStringList, after);
    Fixture f;
    f.setRows(Captions(4), Addresses(4));
    QTableWidget* pictureList = f.list();
    // The rows are selected through the model, not by clicks, so that the right click is the first
    // thing the mouse does.
    for (int row : before)
        pictureList->selectionModel()->select(pictureList->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.rightClick(clicked < 0 ? f.belowLastRow() : pictureList->visualRect(pictureList->model()->index(clicked, 1)).center());
    QCOMPARE(f.selectedCaptions(), after);
    auto* listMenu = f.find<QMenu>("listMenu");
    QTRY_VERIFY(listMenu->isVisible());
    // The rows are gone afterwards although no answer was prepared, so the fake dialog says OK
    // when it has none.
    listMenu->actions().front()->trigger();
    listMenu->hide();
    // 删除此记录 asks, then deletes exactly what is selected: below the last row, nothing.
    QCOMPARE(f.dialogs.shown.size(), 1);
    // The expected rest is worked out from the selection itself: with rows 1 and 4 selected, rows
    // 2 and 3 are left; with nothing selected, all four are.
    QStringList left = Captions(4);
    for (const QString& caption : after)
        left.removeOne(caption);
    QCOMPARE(f.column(0), left);
}

void WindowTest::selectSeveralRows()
{
    Fixture f;
    f.setRows(Captions(5), Addresses(5));
    f.clickRow(1);
    QCOMPARE(f.selectedCaptions(), (QStringList{"第 02 张"}));
    // Shift extends from the row clicked before, so rows 2 to 4 are selected.
    f.clickRow(3, Qt::ShiftModifier);
    QCOMPARE(f.selectedCaptions(), (QStringList{"第 02 张", "第 03 张", "第 04 张"}));
    // Ctrl adds a single row and keeps the others. On a row that is already selected, as in the
    // step after this, it takes that row out.
    f.clickRow(0, Qt::ControlModifier);
    QCOMPARE(f.selectedCaptions(), (QStringList{"第 01 张", "第 02 张", "第 03 张", "第 04 张"}));
    f.clickRow(2, Qt::ControlModifier);
    QCOMPARE(f.selectedCaptions(), (QStringList{"第 01 张", "第 02 张", "第 04 张"}));
    QTest::keyClick(f.list(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.selectedCaptions(), Captions(5));
    // A plain click ends the selection of several rows and leaves the clicked one.
    f.clickRow(4);
    QCOMPARE(f.selectedCaptions(), (QStringList{"第 05 张"}));
}

void WindowTest::keyboardShowsThePicture()
{
    Fixture f;
    f.setRows(Captions(5), Addresses(5));
    QTableWidget* pictureList = f.list();
    f.clickRow(0);
    QCOMPARE(f.picturePane()->navigations.size(), 1);
    const QString preview = f.path(QStringLiteral("Preview.html"));
    // One key after another on the same list, so each step starts at the row where the one before
    // it ended. A step with an address must show that row's picture; one with a null pointer must
    // not lead to another page.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;  // nothing: the pane stays as it was
    } steps[] = {
        {Qt::Key_Down, {}, "http://h/2.jpg"},
        {Qt::Key_Down, Qt::ShiftModifier, "http://h/3.jpg"},
        {Qt::Key_End, {}, nullptr},  // to the last column: the same row
        {Qt::Key_End, Qt::ControlModifier, "http://h/5.jpg"},
        {Qt::Key_Down, {}, nullptr},  // already on the last row
        {Qt::Key_Up, {}, "http://h/4.jpg"},
        {Qt::Key_Home, Qt::ControlModifier, "http://h/1.jpg"},
        {Qt::Key_Left, {}, nullptr},
    };
    for (const auto& step : steps) {
        // Both the number of pages shown and the bytes of the page are noted before the key, so
        // that a needless rewrite of the same page would show in the count.
        const auto before = f.picturePane()->navigations.size();
        const QByteArray page = ReadAll(preview);
        QTest::keyClick(pictureList, step.key, step.modifiers);
        if (!step.shown) {
            QCOMPARE(f.picturePane()->navigations.size(), before);
            QCOMPARE(ReadAll(preview), page);
            continue;
        }
        // Exactly one more: a key that moves the row must not show the picture twice, for instance
        // once for the current row and once for the selection.
        QCOMPARE(f.picturePane()->navigations.size(), before + 1);
        QVERIFY2(DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("<img src=\"%1\"").arg(QLatin1String(step.shown))),
                 step.shown);
    }
}

void WindowTest::rowCountInStatusBar()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(2000, 'a'));
    server.serveBytes("/b.jpg", std::string(2000, 'b'));
    Fixture f;
    auto* count = f.find<QLabel>("stat1RowCount");
    QVERIFY(count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("共 0 张"));
    // The first picture is listed twice, and the count goes by rows, so it reads three and not
    // two.
    f.setPage(Pictures(server, {"/a.jpg", "/b.jpg", "/a.jpg"}));
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
    f.click("harvestButton");
    QCOMPARE(count->text(), QStringLiteral("共 3 张"));
    f.clickRow(1);
    f.click("deleteRowsButton");
    QCOMPARE(count->text(), QStringLiteral("共 2 张"));
}

void WindowTest::dragGivesAddresses_data()
{
    QTest::addColumn<QStringList>("addresses");  // the selected rows
    QTest::addColumn<QStringList>("urls");       // what the drag carries; none: no drag
    QTest::newRow("web addresses in list order")
        << QStringList{"http://h/1.jpg", "https://h/2.png?x=1&y=%20"}
        << QStringList{"http://h/1.jpg", "https://h/2.png?x=1&y=%20"};
    // Three of the six are dropped by their scheme alone, and the ftp address with them. In the
    // last one scheme and host become small letters, as QUrl writes them, but the path keeps its
    // capitals because a server may tell them apart.
    QTest::newRow("other schemes stay behind")
        << QStringList{"javascript:alert(1)", "http://h/1.jpg", "file:///etc/passwd", "data:image/png;base64,AAAA",
                       "ftp://h/2.jpg", "HTTPS://H/3.JPG"}
        << QStringList{"http://h/1.jpg", "https://h/3.JPG"};
    // With nothing left to carry, the list has to give no data at all, not an empty packet that
    // could still be dropped somewhere.
    QTest::newRow("nothing to carry: no drag") << QStringList{"file:///etc/passwd", "not an address"} << QStringList{};
    QTest::newRow("an address without a host") << QStringList{"http:///x.jpg", "http:/x.jpg"} << QStringList{};
}

void WindowTest::dragGivesAddresses()
{
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, urls);
    Fixture f;
    // One caption more than addresses, for the unselected row appended below. That row must not
    // turn up in the drag.
    QStringList captions = Captions(int(addresses.size()) + 1);
    QStringList rows = addresses;
    rows.append(QStringLiteral("http://h/unselected.jpg"));
    f.setRows(captions, rows);
    QTableWidget* pictureList = f.list();
    QVERIFY(pictureList->dragEnabled());
    QModelIndexList selected;
    for (int row = 0; row < addresses.size(); ++row) {
        pictureList->selectionModel()->select(pictureList->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A selected row arrives as one index for each of its columns, four in all. Its address
        // must still be carried once.
        for (int column = 0; column < pictureList->columnCount(); ++column)
            selected.append(pictureList->model()->index(row, column));
    }
    // What a drag of the selected rows takes along.
    std::unique_ptr<QMimeData> data(pictureList->model()->mimeData(selected));
    if (urls.isEmpty()) {
        // No data object means that the view starts no drag.
        QVERIFY(!data);
        return;
    }
    QVERIFY(data);
    QStringList carried;
    // Written fully encoded, so that the %20 in an address is compared in the form it was given.
    for (const QUrl& url : data->urls())
        carried.append(url.toString(QUrl::FullyEncoded));
    QCOMPARE(carried, urls);
    // The same addresses as plain text, one to a line, for targets that take no links.
    QCOMPARE(data->text(), urls.join(u'\n'));
}

void WindowTest::sortByCaption_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("sorted");
    // As text, 第 10 张 comes before 第 2 张, because the 1 is smaller than the 2; and 第 1 张 comes
    // before 第 10 张, because the blank after the 1 is smaller than a 0.
    QStringList item, itemSorted{"第 1 张", "第 10 张", "第 11 张", "第 12 张"};
    for (int i = 12; i >= 1; --i)
        item.append(QStringLiteral("第 %1 张").arg(i));
    for (int i = 2; i <= 9; ++i)
        itemSorted.append(QStringLiteral("第 %1 张").arg(i));
    QTest::newRow("item captions sort as text") << item << itemSorted;

    QStringList harvest, harvestSorted;
    for (int i = 100; i >= 1; --i)
        harvest.append(QStringLiteral("第 %1 张").arg(i, 2, 10, QChar(u'0')));
    // Padding keeps 01 to 99 in their number order. The hundredth falls behind the tenth: after
    // the common 10, the blank of 第 10 张 is smaller than the second 0 of 第 100 张, and 100 in turn
    // is smaller than 11.
    for (int i = 1; i <= 99; ++i) {
        harvestSorted.append(QStringLiteral("第 %1 张").arg(i, 2, 10, QChar(u'0')));
        if (i == 10)
            harvestSorted.append(QStringLiteral("第 100 张"));
    }
    QTest::newRow("harvest captions, the hundredth after the tenth") << harvest << harvestSorted;
}

void WindowTest::sortByCaption()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, sorted);
    Fixture f;
    QStringList addresses;
    // Each address contains its caption, so that the loop at the end can tell whether the cells of
    // a row moved together.
    for (const QString& caption : captions)
        addresses.append(QStringLiteral("http://h/") + caption);
    f.setRows(captions, addresses);
    auto* header = f.list()->horizontalHeader();
    // Any header, any number of clicks: the same ascending order, rows kept whole.
    for (int column : {2, 2, 0, 3}) {
        // Column 2 is clicked twice on purpose: a second click on the same header must not turn
        // the order round. The point lies 5 pixels inside the section.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        QCOMPARE(f.column(0), sorted);
    }
    for (int row = 0; row < sorted.size(); ++row)
        QCOMPARE(f.column(1)[row], QStringLiteral("http://h/") + sorted[row]);
}

void WindowTest::sortKeepsTheSelection()
{
    Fixture f;
    f.setRows({"第 03 张", "第 01 张", "第 04 张", "第 02 张"}, {"http://h/3", "http://h/1", "http://h/4", "http://h/2"});
    QTableWidget* pictureList = f.list();
    f.clickRow(0);
    f.clickRow(3, Qt::ControlModifier);
    QCOMPARE(f.selectedCaptions(), (QStringList{"第 03 张", "第 02 张"}));
    auto* header = pictureList->horizontalHeader();
    // The header of the size column is clicked, and the rows are still sorted by their captions.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(f.column(0), (QStringList{"第 01 张", "第 02 张", "第 03 张", "第 04 张"}));
    QCOMPARE(f.column(1), (QStringList{"http://h/1", "http://h/2", "http://h/3", "http://h/4"}));
    // The same two pictures as before, now in the new order of the list. Had the selection stayed
    // with the positions, rows 1 and 4 would be marked.
    QCOMPARE(f.selectedCaptions(), (QStringList{"第 02 张", "第 03 张"}));
    // A delete after the sort takes the same pictures.
    f.click("deleteRowsButton");
    QCOMPARE(f.column(1), (QStringList{"http://h/1", "http://h/4"}));
}

void WindowTest::rowClickShowsPicture()
{
    Fixture f;
    f.setRows({"第 1 张", "第 2 张"}, {"http://h/1.jpg", "http://h/2.jpg"});
    // Starts from no selection, so the click that follows has neither a row under it nor an
    // earlier row to show.
    f.list()->clearSelection();
    // A click on the empty part with no row selected writes nothing.
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, QPoint(10, f.list()->viewport()->height() - 5));
    QVERIFY(f.picturePane()->navigations.isEmpty());
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("Preview.html"))));

    f.find<QTabWidget>("paneTabs")->setCurrentIndex(2);
    f.clickRow(1);
    const QString preview = f.window->workingFolder() + QDir::separator() + QStringLiteral("Preview.html");
    QCOMPARE(f.picturePane()->navigations, QStringList{preview});
    // Compared as raw bytes: the page has a fixed width of 350 for its picture and ends with one
    // CR LF.
    QCOMPARE(ReadAll(preview),
             QByteArray("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head><meta "
                        "charset=\"GB2312\"></head><body><img src=\"http://h/2.jpg\" width=\"350\"/></body></html>\r\n"));
    // The tab that was in front stays there, and the gallery pane gets nothing; a row click
    // concerns the small pane beside the list.
    QCOMPARE(f.find<QTabWidget>("paneTabs")->currentIndex(), 2);
    QVERIFY(f.galleryPane()->navigations.isEmpty());

    // A click on the empty part with a row selected leaves the pane and its page alone.
    const QByteArray page = ReadAll(preview);
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.belowLastRow());
    // The list has a selected row this time. The click beside the rows must not show its picture
    // once more.
    QCOMPARE(f.picturePane()->navigations.size(), 1);
    QCOMPARE(ReadAll(preview), page);
}

// ---- Previews ----

void WindowTest::galleryAndFullSizePages()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(1536, 'a'));
    server.serveBytes("/b.jpg", std::string(10, 'b'));
    Fixture f;
    const QString preview = f.path(QStringLiteral("Preview.html"));

    // No rows: the style piece alone; the full-size page empty.
    f.click("galleryButton");
    // The style takes up a line of its own when there is no box to share it with.
    QCOMPARE(ReadAll(preview), EncodeAnsi(kGalleryStyle + QStringLiteral("\r\n")));
    QCOMPARE(f.currentTab(), f.find<QWidget>("galleryTab"));
    f.find<QTabWidget>("paneTabs")->setCurrentIndex(0);
    f.click("fullSizeButton");
    QCOMPARE(ReadAll(preview), QByteArray());
    QCOMPARE(f.currentTab(), f.find<QWidget>("galleryTab"));
    // Both buttons show their page in the same pane, so an empty list leads to two navigations.
    QCOMPARE(f.galleryPane()->navigations.size(), 2);

    // Rows marked as item pictures get real size texts; the numbers follow the present order.
    const QString a = server.url(QStringLiteral("/a.jpg"));
    const QString b = server.url(QStringLiteral("/b.jpg"));
    // The captions say 3 and 1, while the gallery numbers the boxes 1 and 2 by their place. 1,536
    // bytes are 1.5 KB and are shown as 2K; 10 bytes are shown as 10B.
    f.setRows({"第 3 张", "第 1 张"}, {a, b});
    f.click("listGalleryButton");
    QCOMPARE(DecodeAnsi(ReadAll(preview)),
             kGalleryStyle + GalleryBox(a, 1, QStringLiteral("2K")) + QStringLiteral("\r\n")
                 + GalleryBox(b, 2, QStringLiteral("10B")) + QStringLiteral("\r\n"));
    // Rows are probed from the top into the same file, so it ends up with the bytes of the second.
    QCOMPARE(ReadAll(f.path(QStringLiteral("1.jpg"))), QByteArray(10, 'b'));

    f.click("fullSizeButton");
    // The full-size page has neither style nor number, and a blank stands between the address and
    // the closing quote.
    QCOMPARE(DecodeAnsi(ReadAll(preview)), QStringLiteral("<img src=\"%1 \"/>\r\n<img src=\"%2 \"/>\r\n").arg(a, b));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void WindowTest::galleryWithBadHeightStopsAfterProbes()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(10, 'a'));
    Fixture f;
    const QString preview = f.path(QStringLiteral("Preview.html"));
    WriteFile(preview, "earlier");
    f.setRows({"第 1 张"}, {server.url(QStringLiteral("/a.jpg"))});
    // The two characters after the 2 are capital letters O, so the field holds no number.
    f.find<QLineEdit>("thumbnailSizeEdit")->setText(QStringLiteral("2OO"));
    f.click("galleryButton");
    // The picture was measured before the height was read. The mistake then stops the command
    // before the page is written, so the earlier page and the tab in front stay.
    QCOMPARE(server.hits("/a.jpg"), 1);
    QCOMPARE(ReadAll(preview), QByteArray("earlier"));
    QVERIFY(f.galleryPane()->navigations.isEmpty());
    QCOMPARE(f.currentTab(), f.find<QWidget>("browsingTab"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("缩略图尺寸：请输入整数。\n'2OO' is not a valid integer value"));
}

void WindowTest::previewsEscapeAddresses()
{
    Fixture f;
    // The quote in this address would end the src attribute, and the rest would become markup.
    // Each of the three writers, gallery, full size and row click, has to escape it on its own, so
    // each page is checked.
    const QString hostile = QStringLiteral("http://127.0.0.1:1/x.jpg\"><script>alert(1)</script>");
    f.setRows({"第 1 张"}, {hostile});
    const QString preview = f.path(QStringLiteral("Preview.html"));
    const QString escaped = QStringLiteral("http://127.0.0.1:1/x.jpg&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;");

    f.click("galleryButton");
    QVERIFY(DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("<img src=\"") + escaped + QStringLiteral("\" />")));
    QVERIFY(!DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("<script>")));
    // Nothing is expected to answer at this address, so the box tells of the failed download where
    // its size would stand.
    QVERIFY(DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("[ 下载失败 ]")));
    f.click("fullSizeButton");
    QCOMPARE(DecodeAnsi(ReadAll(preview)), QStringLiteral("<img src=\"") + escaped + QStringLiteral(" \"/>\r\n"));
    f.clickRow(0);
    QVERIFY(DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("<img src=\"") + escaped + QStringLiteral("\" width")));
}

// ---- Saving ----

void WindowTest::saveNamesFilesByPosition_data()
{
    QTest::addColumn<bool>("byRealType");
    QTest::addColumn<QStringList>("files");  // "name:row" of each file
    QTest::addColumn<QString>("message");
    // Without settings the address names the extension; rows whose address names no jpg, gif or png
    // (a bmp, a JPG in capitals) are skipped and their numbers left out, and the message says why.
    QTest::newRow("named by address") << false << QStringList{"1.jpg:1", "3.gif:3", "5.jpg:5"}
                                      << QStringLiteral("图片下载完成！\n有 2 张图片的地址中没有 jpg、gif 或 png，按规则未保存（开启「按实际格式保存全部图片」可全部保存）。");
    // With the setting every row is saved, under the extension of the type its bytes show.
    QTest::newRow("named by real type") << true << QStringList{"1.jpg:1", "2.bmp:2", "3.gif:3", "4.jpg:4", "5.png:5"}
                                        << QStringLiteral("图片下载完成！");
}

void WindowTest::saveNamesFilesByPosition()
{
    QFETCH(bool, byRealType);
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    TestServer server;
    // Real pictures, as the second case goes by the bytes. The two JPEGs get different contents,
    // so that a mix-up of rows 1 and 4 would be noticed.
    const QByteArray one = pictures::Jpeg(4, 4, 1), two = pictures::Bmp(4, 4), three = pictures::Gif(4, 4),
                     caps = pictures::Jpeg(4, 4, 2), both = pictures::Png(4, 4);
    server.serveBytes("/one.jpg", one.toStdString());
    server.serveBytes("/two.bmp", two.toStdString());
    server.serveBytes("/three.gif", three.toStdString());
    server.serveBytes("/CAPS.JPG", caps.toStdString());
    server.serveBytes("/pic.png", both.toStdString());
    Fixture f;
    HarvestSettings settings;
    settings.saveByRealType = byRealType;
    // Stored after the window has been made, so the save has to read the setting when it runs and
    // not once at the start.
    SaveHarvestSettings(settings);
    QTemporaryDir target;
    f.dialogs.folder = target.path();
    // The last address contains both png and jpg. Named by address the file becomes 5.jpg, though
    // it holds a PNG; named by its bytes it becomes 5.png.
    f.setRows({"第 1 张", "第 2 张", "第 3 张", "第 4 张", "第 5 张"},
              {server.url("/one.jpg"), server.url("/two.bmp"), server.url("/three.gif"), server.url("/CAPS.JPG"),
               server.url("/pic.png?format=jpg")});
    const QDateTime before = QDateTime::currentDateTime();
    f.click("saveButton");

    const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    QVERIFY(made.front().startsWith(QStringLiteral("KmImg")));
    // The folder's name is KmImg and 14 digits of date and time; the first five characters are cut
    // off before the rest is read.
    const QDateTime stamp = QDateTime::fromString(made.front().mid(5), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY(stamp.isValid());
    // The name has no fraction of a second, so its time may lie up to a second before the moment
    // noted above. It may lie up to a minute after it on a slow machine.
    QVERIFY(stamp.secsTo(before) <= 1 && before.secsTo(stamp) <= 60);

    const QDir saved(target.filePath(made.front()));
    const QByteArray bytes[] = {one, two, three, caps, both};
    QStringList names;
    for (const QString& file : files) {
        const QString name = file.section(u':', 0, 0);
        names.append(name);
        // An entry such as 3.gif:3 means that the file 3.gif must hold the bytes of row 3, which
        // is the third array entry at index 2.
        QCOMPARE(ReadAll(saved.filePath(name)), bytes[file.section(u':', 1).toInt() - 1]);
    }
    // The complete listing, so neither a skipped row nor a temporary file may have left anything
    // in the folder.
    QCOMPARE(saved.entryList(QDir::Files, QDir::Name), names);

    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, message + QStringLiteral("\n已保存 %1 张到 ").arg(files.size())
                                                     + QDir::toNativeSeparators(saved.path()));
    QCOMPARE(f.dialogs.shown.front().title, QStringLiteral("提示信息"));
    QCOMPARE(f.dialogs.shown.front().buttons, MessageBoxRequest::Buttons::Ok);
    QCOMPARE(f.shell.opened, QList<QUrl>{QUrl::fromLocalFile(saved.path())});
    // Saving does not take rows out of the list, not even those it skipped.
    QCOMPARE(f.list()->rowCount(), 5);
}

void WindowTest::saveEmptyListAndCancel()
{
    Fixture f;
    QTemporaryDir target;
    f.click("saveButton");  // cancelled: nothing at all
    // The fake dialog has no folder to give, which counts as a cancel. The question was asked
    // once, and nothing may follow it.
    QCOMPARE(f.dialogs.foldersAsked, 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.shell.opened.isEmpty());

    // A save that wrote nothing leaves no empty folder behind, and opens none.
    f.dialogs.folder = target.path();
    f.click("saveButton");
    // The save did run this time, since a message appears. Its folder has to be gone or never made
    // when no file went into it.
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("图片下载完成！\n列表中没有图片。"));
    QVERIFY(f.shell.opened.isEmpty());
}

void WindowTest::saveIntoUncreatableFolder()
{
    TestServer server;
    server.serveBytes("/a.jpg", "a");
    Fixture f;
    QTemporaryDir target;
    const QString blocker = target.filePath(QStringLiteral("plainfile"));
    // A plain file stands where the save is to make its folder, so the folder cannot be created,
    // whatever rights the test runs with.
    WriteFile(blocker, "not a folder");
    f.dialogs.folder = blocker;
    f.setRows({"第 1 张"}, {server.url("/a.jpg")});
    f.click("saveButton");
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().icon, MessageBoxRequest::Icon::Error);
    // The message must name the path that failed. The time in the name is not known to the test,
    // so the comparison ends after KmImg.
    QVERIFY(f.dialogs.shown.front().text.contains(QDir::toNativeSeparators(blocker + QStringLiteral("/KmImg"))));
    // The folder is made before the first request, so the failure costs no download.
    QCOMPARE(server.hits("/a.jpg"), 0);
    QVERIFY(f.shell.opened.isEmpty());
}

// Two saves in the same second into the same folder took one KmImg folder, and the second
// replaced the first's files. Every folder of the next seconds stands already here, as an earlier
// save's: each save takes a new one ("-2", "-3"…), and the earlier ones keep their files.
void WindowTest::savesInOneSecondTakeFoldersOfTheirOwn()
{
    TestServer server;
    const QByteArray picture = pictures::Jpeg(4, 4, 3);
    server.serveBytes("/a.jpg", picture.toStdString());
    Fixture f;
    QTemporaryDir target;
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // Covers the second before now and the thirty from now on, 31 folders in all. Both saves have
    // to start within that span for their plain names to be taken.
    for (int second = -1; second < 30; ++second) {
        const QString folder = SaveFolderPath(target.path(), now.addSecs(second));
        QVERIFY(QDir().mkpath(folder));
        WriteFile(folder + QStringLiteral("/1.jpg"), "an earlier save");
        // The bare names are kept, to be taken out of the listing below so that just the new
        // folders remain.
        earlier.append(QFileInfo(folder).fileName());
    }
    f.dialogs.folder = target.path();
    f.setRows({"第 1 张"}, {server.url("/a.jpg")});
    f.click("saveButton");
    f.click("saveButton");

    QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : std::as_const(earlier)) {
        QCOMPARE(ReadAll(target.filePath(name + QStringLiteral("/1.jpg"))), QByteArray("an earlier save"));
        made.removeOne(name);
    }
    QCOMPARE(made.size(), 2);
    for (const QString& name : std::as_const(made)) {
        // Both digits are allowed because two outcomes are right: saves in the same second get -2
        // and -3, and saves in different seconds get -2 each.
        QVERIFY2(name.contains(QRegularExpression(QStringLiteral("^KmImg\\d{14}-[23]$"))), qPrintable(name));
        QCOMPARE(ReadAll(target.filePath(name + QStringLiteral("/1.jpg"))), picture);
    }
    // Each save has told its end in a box of its own.
    QCOMPARE(f.dialogs.shown.size(), 2);
}

void WindowTest::saveCountsFailures()
{
    TestServer server;
    server.serveBytes("/a.jpg", pictures::Jpeg(2, 2).toStdString());
    Fixture f;
    QTemporaryDir target;
    f.dialogs.folder = target.path();
    // The two missing pictures have addresses that do name a jpg and a png, so they are tried and
    // fail; they are not skipped like those in saveNamesFilesByPosition().
    f.setRows({"第 1 张", "第 2 张", "第 3 张"}, {server.url("/a.jpg"), server.url("/gone.jpg"), server.url("/gone2.png")});
    f.click("saveButton");
    QCOMPARE(f.dialogs.shown.size(), 1);
    const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("图片下载完成！\n有 2 张图片未能保存（2 张 404）。\n已保存 1 张到 ")
                                               + QDir::toNativeSeparators(target.filePath(made.front())));
    // One saved picture is enough for the folder to be kept and opened.
    QCOMPARE(f.shell.opened.size(), 1);
}

// ---- The item command ----

namespace {

// Builds a page in the first marketplace's markup with 12 pictures: ten in the strip, the first of
// them a second time, and one colour picture. The addresses leave out the scheme and carry a size
// ending such as _60x60q90.jpg, which the item command has to cut off to reach the large picture.
QString TaobaoPage(int port, const QString& title)
{
    const QString host = QStringLiteral("//127.0.0.1:%1").arg(port);
    QString page = QStringLiteral("<html><head><TITLE>%1</TITLE></head><body>\r\n").arg(title);
    page += QStringLiteral("<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">");
    for (int i = 1; i <= 10; ++i)
        page += QStringLiteral("<li><img src=\"%1/item/thumb%2_abcdefghij.jpg_60x60q90.jpg\" /></li>").arg(host).arg(i);
    // The same picture as number 1, this time with https: in front. The expected list still names
    // it with http, like the others, and keeps it as a row of its own.
    page += QStringLiteral("<li><img src=\"https:%1/item/thumb1_abcdefghij.jpg_60x60q90.jpg\" /></li>").arg(host);
    page += QStringLiteral("</ul><script>var thumbs;</script>\r\n");
    // The colour picture is not an image element but the background of a link, so it has to be
    // read out of the style attribute.
    page += QStringLiteral("<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \"><dd><a href=\"#\" "
                           "style=\"background:url(%1/item/colour_red_0123456.jpg_30x30.jpg) center no-repeat;\">"
                           "<span>红色</span></a></dd></dl></body></html>\r\n")
                .arg(host);
    return page;
}

// The other marketplace's markup, with one main and one colour picture. Title and host are put in
// by a single arg() call, so a percent sign within the title is not taken for a place marker.
QString TmallPage(int port, const QString& title)
{
    const QString host = QStringLiteral("//127.0.0.1:%1").arg(port);
    return QStringLiteral("<html><head><title>%1</title></head><body>"
                          "<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><li><img src=\"%2/item/tmall_main_abcdef.jpg_60x60.jpg\"></li></ul>"
                          "<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \"><a style=\"background:url(%2/item/tmall_colour_abc.jpg_40x40.jpg) center no-repeat;\"></a></dl>"
                          "</body></html>")
        .arg(title, host);
}

} // namespace

void WindowTest::itemCommand_data()
{
    QTest::addColumn<QString>("page");   // %1: the server's port
    QTest::addColumn<bool>("realStructure");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QString>("message");
    QStringList taobao;
    for (int i = 1; i <= 10; ++i)
        taobao.append(QStringLiteral("/item/thumb%1_abcdefghij.jpg").arg(i));
    // The expected order is that of the page: the strip with its repeated picture first, then the
    // colour picture.
    taobao << "/item/thumb1_abcdefghij.jpg" << "/item/colour_red_0123456.jpg";
    const QString congratulations = QStringLiteral("恭喜采集到宝贝的主图及颜色主图！");
    const QString nothing = QStringLiteral("没有在宝贝页面中找到主图及颜色图。");
    const QString neither = QStringLiteral("这不是淘宝或天猫的宝贝页面，没有采集到主图及颜色图。\n宝贝地址形如 "
                                           "https://item.taobao.com/item.htm?id=123456789012 "
                                           "或 https://detail.tmall.com/item.htm?id=123456789012");
    // Every page runs through both ways of reading, the fixed markers and the real structure, and
    // both must give the same pictures.
    for (const bool real : {false, true}) {
        const char* way = real ? " (real structure)" : "";
        QTest::addRow("taobao, capital title tags, https, a picture twice%s", way)
            << "taobao:女装连衣裙-淘宝网" << real << taobao << congratulations;
        QTest::addRow("a title naming both is taobao's%s", way) << "taobao:天猫同款-淘宝网" << real << taobao << congratulations;
        QTest::addRow("tmall%s", way) << "tmall:女装【天猫】" << real
                                      << QStringList{"/item/tmall_main_abcdef.jpg", "/item/tmall_colour_abc.jpg"}
                                      << congratulations;
        // The title names neither marketplace. The markup alone would have been readable, so it is
        // the title that decides.
        QTest::addRow("a page of neither%s", way) << "taobao:别家商城" << real << QStringList{} << neither;
    }
    // The real structure finds the strip by its id whatever its class; Tmall's colour block is no
    // Taobao one. Taobao's fixed markers find neither block.
    QTest::newRow("a taobao title reads the tmall strip by its id")
        << "tmall:女装-淘宝网" << true << QStringList{"/item/tmall_main_abcdef.jpg"} << congratulations;
    // The title chooses which markers are searched for. The page then has the other marketplace's
    // markup, so nothing is found, and the message differs from that for a page of neither.
    QTest::newRow("a taobao title finds no taobao markers in tmall markup")
        << "tmall:女装-淘宝网" << false << QStringList{} << nothing;
}

void WindowTest::itemCommand()
{
    QFETCH(QString, page);
    QFETCH(bool, realStructure);
    QFETCH(QStringList, pictures);
    QFETCH(QString, message);
    TestServer server;
    const QString kind = page.section(u':', 0, 0);
    // Everything after the first colon, so a title may contain colons itself.
    const QString title = page.section(u':', 1);
    const QString markup = kind == u"taobao" ? TaobaoPage(server.port(), title) : TmallPage(server.port(), title);
    // The body is in the ANSI code page, while the header claims utf-8. The title and the page
    // text compared below come out right when the page is decoded by the code page and not by the
    // header.
    server.serveBytes("/item.htm", EncodeAnsi(markup).toStdString(), "text/html; charset=utf-8");
    // Answers each picture address without its size ending. The body is 2,048 bytes and the path,
    // 2,075 for thumb1, which is shown as 2K; the path makes the bodies differ from one another.
    server.http().Get(R"(/item/(.+)\.jpg)", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(2048, 'p') + request.path, "image/jpeg");
    });

    Fixture f;
    HarvestSettings settings;
    settings.tolerantItemPages = realStructure;
    SaveHarvestSettings(settings);
    // A row from an earlier harvest, which the command must replace and not add to.
    f.setRows({"第 01 张"}, {"http://127.0.0.1:1/harvested.jpg"});
    f.find<QLineEdit>("addressEdit")->setText(server.url(QStringLiteral("/item.htm")));
    f.click("itemPicturesButton");

    QCOMPARE(f.find<QLabel>("hintLine")->text(), title);
    QStringList addresses, captions;
    for (int i = 0; i < pictures.size(); ++i) {
        addresses.append(QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + pictures[i]);
        // The captions count from 1 without zeros in front, unlike those of the page harvest.
        captions.append(QStringLiteral("第 %1 张").arg(i + 1));
    }
    QCOMPARE(f.column(0), captions);
    QCOMPARE(f.column(1), addresses);
    // The size column holds this mark instead of a size; the true sizes appear in the gallery.
    QCOMPARE(f.column(2), QStringList(pictures.size(), QStringLiteral("主图")));
    QCOMPARE(f.currentTab(), f.find<QWidget>("galleryTab"));
    QCOMPARE(f.galleryPane()->navigations.size(), 1);
    QVERIFY(f.browsingPane()->navigations.size() == 1);  // the browsing pane is left alone
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, message);
    QCOMPARE(f.dialogs.shown.front().title, QStringLiteral("提示信息"));
    QCOMPARE(f.dialogs.shown.front().buttons, MessageBoxRequest::Buttons::Ok);
    // The window keeps the whole decoded page, so this comparison also covers the line ends and
    // the tags that the search did not use.
    QCOMPARE(f.window->itemPageText(), markup);
    // The gallery shows real sizes for the item's pictures.
    if (!pictures.isEmpty())
        QVERIFY(DecodeAnsi(ReadAll(f.path(QStringLiteral("Preview.html")))).contains(QStringLiteral("第 1 张 [ 2K ]")));
}

void WindowTest::itemCommandForgetsEarlierItem()
{
    TestServer server;
    const QString markup = TmallPage(server.port(), QStringLiteral("天猫"));
    server.serveBytes("/item.htm", EncodeAnsi(markup).toStdString(), "text/html");
    Fixture f;
    auto* addressEdit = f.find<QLineEdit>("addressEdit");
    addressEdit->setText(server.url(QStringLiteral("/item.htm")));
    f.click("itemPicturesButton");
    QCOMPARE(f.list()->rowCount(), 2);
    // The text is cut off behind the address's closing quote at the earliest, and the size ending
    // is still on it. The next check looks at the line made from it, where the address ends in jpg
    // and a line break.
    QVERIFY(f.window->itemBlockText().contains(QStringLiteral("tmall_colour_abc.jpg_40x40.jpg\"")));
    QVERIFY(f.window->itemLineText().contains(QStringLiteral("jpg\r\n")));

    // A port that refuses connections makes the second command fail without a page, unlike a
    // server that answers with an error.
    addressEdit->setText(QStringLiteral("http://127.0.0.1:%1/item.htm").arg(RefusingPort()));
    f.click("itemPicturesButton");
    // The rows of the first item are gone although the second command brought nothing, so that old
    // pictures are not taken for those of the new address.
    QCOMPARE(f.list()->rowCount(), 0);
    QVERIFY(f.find<QLabel>("hintLine")->text().isEmpty());
    QVERIFY(f.dialogs.shown.last().text.startsWith(QStringLiteral("无法连接宝贝页面所在的服务器（")));
    QVERIFY(f.window->itemBlockText().isEmpty());
}

// ---- The hint line ----

void WindowTest::hintLineIsPlainOneLine_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("markup stays text") << "<b>女装</b>-淘宝网" << "<b>女装</b>-淘宝网";
    // A CR LF pair counts as one break and gives one blank; a lone LF and a lone CR give one each.
    QTest::newRow("line breaks become blanks") << "女装\r\n连衣裙\n新款\r秋-淘宝网" << "女装 连衣裙 新款 秋-淘宝网";
    QTest::newRow("other line separators too") << QStringLiteral("女装\u2028连衣裙\u2029-淘宝网") << "女装 连衣裙 -淘宝网";
}

void WindowTest::hintLineIsPlainOneLine()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // The function is checked by itself first. The label is checked afterwards with the same title
    // coming from a page.
    QCOMPARE(HintLineText(title), shown);
    TestServer server;
    server.serveBytes("/item.htm", EncodeAnsi(TaobaoPage(server.port(), title)).toStdString(), "text/html");
    Fixture f;
    f.find<QLineEdit>("addressEdit")->setText(server.url(QStringLiteral("/item.htm")));
    f.click("itemPicturesButton");
    auto* hint = f.find<QLabel>("hintLine");
    // With plain text set, the label shows a tag in a title as its characters and does not format
    // by it.
    QCOMPARE(hint->textFormat(), Qt::PlainText);
    QCOMPARE(hint->text(), shown);
    QVERIFY(!hint->wordWrap());
    QCOMPARE(f.list()->rowCount(), 12);  // the title still names the marketplace
}

// ---- Cancel ----

// A harvest runs on the window's one event loop: the click returns while its pictures are on their
// way, the window's timers go on, and Esc ends it through the window's own cancel, not the
// network's, so that the next harvest fetches at once.
void WindowTest::harvestRunsWithoutWaitingInTheClick()
{
    Hold hold;
    TestServer server;
    // Declared after the server, so on the way out it runs before the server's destructor. The
    // held requests are let go first, and the server does not have to wait for them, also when a
    // check fails in the middle.
    const auto releaseHeld = qScopeGuard([&hold] { hold.release(); });
    hold.serve(server, "/held.jpg", std::string(4000, 'h'));
    server.serveBytes("/next.jpg", std::string(3000, 'n'));
    Fixture f;
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
    f.setPage(Pictures(server, {"/held.jpg"}));

    // Clicked directly and without waiting for the end of the command, because the test needs the
    // window while the picture is still held.
    QTest::mouseClick(f.find<QPushButton>("harvestButton"), Qt::LeftButton);
    QVERIFY(f.window->commandRunning());
    // From here on the download is known to be halfway, so the cancel below meets a running
    // transfer.
    QTRY_COMPARE(hold.started(), 1);
    // The spy is made after the command has begun, so the tick it records falls within the
    // command. The picture is still held, hence the command must be running after it too.
    QSignalSpy clock(f.find<QTimer>("clockTimer"), &QTimer::timeout);
    QTRY_VERIFY(clock.count() >= 1);
    QVERIFY(f.window->commandRunning());

    QTest::keyClick(f.list(), Qt::Key_Escape);
    QTRY_VERIFY(!f.window->commandRunning());
    // The network object serves the later commands as well. Had it been cancelled itself, the
    // harvest that follows could fetch nothing.
    QVERIFY(!f.network.cancelled());
    // The one picture never arrived whole, so it gives no row.
    QCOMPARE(f.list()->rowCount(), 0);

    f.setPage(Pictures(server, {"/next.jpg"}));
    f.click("harvestButton");
    QCOMPARE(f.list()->rowCount(), 1);
    QCOMPARE(server.hits("/next.jpg"), 1);
}

void WindowTest::cancelKeepsFinishedPictures_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("the cancel button") << "button";
    QTest::newRow("a close request") << "close";
}

void WindowTest::cancelKeepsFinishedPictures()
{
    QFETCH(QString, how);
    Hold hold;
    TestServer server;
    const auto releaseHeld = qScopeGuard([&hold] { hold.release(); });
    // Each body starts as a JPEG does: a save keeps only pictures.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    // Three sizes and three fill characters, so that swapped or shortened files would be noticed.
    const QByteArray done[3] = {jpeg + QByteArray(20000, '1'), jpeg + QByteArray(30000, '3'), jpeg + QByteArray(40000, '5')};
    server.serveBytes("/done1.jpg", done[0].toStdString());
    server.serveBytes("/done3.jpg", done[1].toStdString());
    server.serveBytes("/done5.jpg", done[2].toStdString());
    // Half of each held picture is about 200,000 bytes, so a good deal has arrived before the user
    // stops, and a partial file would have something in it.
    hold.serve(server, "/held2.jpg", jpeg.toStdString() + std::string(400000, '2'));
    hold.serve(server, "/held4.jpg", jpeg.toStdString() + std::string(400000, '4'));
    server.serveBytes("/page.jpg", std::string(1000, 'p'));

    Fixture f;
    QTemporaryDir target;
    f.dialogs.folder = target.path();
    f.setRows(Captions(5), {server.url("/done1.jpg"), server.url("/held2.jpg"), server.url("/done3.jpg"),
                            server.url("/held4.jpg"), server.url("/done5.jpg")});
    // A page with one picture is ready, so a harvest that slipped through would fetch it. The
    // count of 0 for /page.jpg below proves that none did.
    f.setPage(Pictures(server, {"/page.jpg"}));
    auto* cancel = f.find<QPushButton>("stat1Cancel");
    QVERIFY(cancel->isHidden());

    // Once the finished pictures stand on disk and the others are halfway, the user stops.
    const auto savedFolder = [&target] {
        // Gives an empty text until the save has made its folder; the watch below takes that as
        // not ready yet.
        const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return made.size() == 1 ? target.filePath(made.front()) : QString();
    };
    bool stopped = false;
    bool cancelShown = false;
    QTimer watch;
    watch.setInterval(5);
    // The timer ticks while f.click() below waits for the save to end, so this code acts as the
    // user during the command. It is bound to the window and is called no more once that is gone.
    QObject::connect(&watch, &QTimer::timeout, f.window.get(), [&] {
        const QString folder = savedFolder();
        // Stops once and no earlier than both held pictures are halfway. The loop after this also
        // waits for the three finished files, so that the cancel comes at a known state.
        if (stopped || folder.isEmpty() || hold.started() < 2)
            return;
        for (const char* name : {"1.jpg", "3.jpg", "5.jpg"}) {
            if (!QFileInfo::exists(folder + u'/' + QLatin1String(name)))
                return;
        }
        stopped = true;
        // Noted here because the button is hidden again by the time the click on save returns.
        cancelShown = cancel->isVisible();
        // 停止 gets through and stops the scrolling; any other input meanwhile is dropped: no
        // harvest starts, the address box takes no key.
        QTest::mouseClick(f.find<QPushButton>("stopScrollButton"), Qt::LeftButton);
        QTest::mouseClick(f.find<QPushButton>("harvestButton"), Qt::LeftButton);
        QTest::keyClicks(f.find<QLineEdit>("addressEdit"), QStringLiteral("x"));
        if (how == u"Esc")
            QTest::keyClick(f.list(), Qt::Key_Escape);
        else if (how == u"button")
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            f.window->close();
    });
    auto* scrollTimer = f.find<QTimer>("scrollTimer");
    // The scrolling is started by its timer, without the button, to show that the stop button
    // still works during a command.
    scrollTimer->start();
    watch.start();
    // Returns when the command has ended, which here means after the cancel sent from the watch.
    f.click("saveButton");
    watch.stop();
    QVERIFY(!scrollTimer->isActive());

    // Guards the checks that follow: had the watch never met its condition, the save would have
    // ended in the ordinary way.
    QVERIFY2(stopped, "the finished pictures were not on disk while the others were held");
    QVERIFY(cancelShown);
    QVERIFY(cancel->isHidden());
    QVERIFY(!f.network.cancelled());  // the window's own cancel, not the network's
    QCOMPARE(server.hits("/page.jpg"), 0);
    QCOMPARE(f.find<QLineEdit>("addressEdit")->text(), QStringLiteral("https://www.taobao.com/"));

    // What arrived whole stays, under its final name; nothing else stands in the folder.
    const QDir saved(savedFolder());
    // Hidden files are listed too, so that a half-written file under a temporary name starting
    // with a dot would show up.
    QCOMPARE(saved.entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"1.jpg", "3.jpg", "5.jpg"}));
    QCOMPARE(ReadAll(saved.filePath("1.jpg")), done[0]);
    QCOMPARE(ReadAll(saved.filePath("3.jpg")), done[1]);
    QCOMPARE(ReadAll(saved.filePath("5.jpg")), done[2]);

    if (how == u"close") {
        // The window closes once the command has ended, without a box or an opened folder.
        QTRY_VERIFY(!f.window->isVisible());
        QVERIFY(f.dialogs.shown.isEmpty());
        QVERIFY(f.shell.opened.isEmpty());
        // The window is gone in this case, so the message and the next command cannot be checked.
        return;
    }
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.dialogs.shown.size(), 1);
    // It says how many pictures stand in the folder, and how many not.
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("已取消：已保存 3 张，2 张未保存。"));
    // Three pictures were saved, so the folder is opened even though the command was cancelled.
    QCOMPARE(f.shell.opened.size(), 1);

    // The next command starts afresh.
    f.setRows({"第 1 张"}, {server.url("/done1.jpg")});
    // The cancel belongs to the command it ended. Had it been left standing, this save would stop
    // at once.
    f.click("saveButton");
    QCOMPARE(f.dialogs.shown.size(), 2);
    QVERIFY2(f.dialogs.shown.last().text.startsWith(QStringLiteral("图片下载完成！\n已保存 1 张到 ")),
             qPrintable(f.dialogs.shown.last().text));
}

void WindowTest::progressThrottle_data()
{
    QTest::addColumn<QList<int>>("times");  // milliseconds at which each step comes
    QTest::addColumn<QList<int>>("done");   // each step's count, of 100
    QTest::addColumn<QList<int>>("shown");  // the counts let through as they came
    QTest::addColumn<int>("flushed");       // what a flush then shows; -1: nothing
    QTest::newRow("the first step shows at once") << QList<int>{1000} << QList<int>{1} << QList<int>{1} << -1;
    // The steps at 10 and 49 ms fall within 50 ms of the one shown at 0. The newer replaces the
    // older, so a flush gives 3 and not 2.
    QTest::newRow("steps within 50 ms are held") << QList<int>{0, 10, 49} << QList<int>{1, 2, 3} << QList<int>{1} << 3;
    QTest::newRow("a step 50 ms on shows") << QList<int>{0, 10, 50} << QList<int>{1, 2, 3} << QList<int>{1, 3} << -1;
    QTest::newRow("the last step always shows") << QList<int>{0, 1} << QList<int>{1, 100} << QList<int>{1, 100} << -1;
    // 101 of 100 can happen when the total shrinks on the way; the comparison has to be at least,
    // not equal.
    QTest::newRow("a step past the total is the last") << QList<int>{0, 1} << QList<int>{1, 101} << QList<int>{1, 101} << -1;
    QTest::newRow("the interval counts from the last shown")
        << QList<int>{0, 40, 60, 90, 110} << QList<int>{1, 2, 3, 4, 5} << QList<int>{1, 3, 5} << -1;
    QList<int> times, done, shown;
    // The steps come 10 ms apart, so one in five is 50 ms after the last shown: i = 0, 5 to 95,
    // which makes 20. The step i = 99 comes 40 ms after the one at 95 and passes as the last,
    // which makes 21.
    for (int i = 0; i < 100; ++i) {
        times.append(i * 10);
        done.append(i + 1);
        if (i % 5 == 0 || i == 99)
            shown.append(i + 1);
    }
    QTest::newRow("a hundred steps in a second: 21 repaints") << times << done << shown << -1;
}

void WindowTest::progressThrottle()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, done);
    QFETCH(QList<int>, shown);
    QFETCH(int, flushed);
    qint64 now = 0;
    // The clock is handed in, so the test sets the time by a variable and needs no waiting. It
    // must be set before each offer.
    ProgressThrottle throttle([&now] { return now; });
    QList<int> seen;
    for (qsizetype i = 0; i < times.size(); ++i) {
        now = times[i];
        if (const auto step = throttle.offer({done[i], 100})) {
            QCOMPARE(step->total, 100);
            seen.append(step->done);
        }
    }
    QCOMPARE(seen, shown);
    // With a step held back, the time until it is due lies between 0 and the interval; with none,
    // the answer is -1 and no timer needs to be started.
    if (flushed >= 0)
        QVERIFY(throttle.msUntilDue() >= 0 && throttle.msUntilDue() <= 50);
    else
        QCOMPARE(throttle.msUntilDue(), -1);
    const auto rest = throttle.flush();
    QCOMPARE(rest ? rest->done : -1, flushed);
    // The first flush has handed the step over, so a second one has nothing to give and cannot
    // repaint the same count.
    QVERIFY(!throttle.flush());
}

// ---- Remembered choices ----

void WindowTest::saveDialogStartsInLastFolder()
{
    QTemporaryDir target;
    {
        Fixture first;
        first.find<QLineEdit>("addressEdit")->setText(QStringLiteral("http://127.0.0.1:1/typed"));
        // The address and the threshold are changed before the restart. The second window must
        // show the starting values again, since the folder is remembered and these fields are not.
        first.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("80"));
        first.dialogs.folder = target.path();
        first.click("saveButton");
        QCOMPARE(first.dialogs.folderStarts, QStringList{QString()});
        first.window->close();
    }
    {
        // After a restart the dialog starts there; the address and the fields start as always.
        Fixture second(/*keepSettings=*/true);
        second.click("saveButton");  // cancelled
        // The second window's fake dialog has no folder set, so the save is cancelled after the
        // start folder has been noted.
        QCOMPARE(second.dialogs.folderStarts, QStringList{target.path()});
        QCOMPARE(second.find<QLineEdit>("addressEdit")->text(), QStringLiteral("https://www.taobao.com/"));
        QCOMPARE(second.find<QLineEdit>("minimumSizeEdit")->text(), QStringLiteral("50"));
        second.window->close();
    }
    // A remembered folder that is gone is not offered.
    const QString gone = target.path();
    target.remove();
    Fixture third(/*keepSettings=*/true);
    third.click("saveButton");
    // The path is still in the settings but no longer on disk, so the dialog starts as it did on
    // the first run.
    QCOMPARE(third.dialogs.folderStarts, QStringList{QString()});
    Q_UNUSED(gone);
}

void WindowTest::windowPlaceRemembered()
{
    QRect placed;
    {
        Fixture first;
        first.window->setGeometry(QRect(40, 60, 1250, 780));
        // Read back after setting it, as the platform may adjust a size or place that was asked
        // for.
        placed = first.window->geometry();
        first.window->close();
    }
    {
        Fixture second(/*keepSettings=*/true);
        // The place is saved by one window and restored by the next, which works because the
        // fixture keeps the settings here.
        QCOMPARE(second.window->geometry(), placed);
        QVERIFY(!second.window->isMaximized());
        second.window->showMaximized();
        QTRY_VERIFY(second.window->isMaximized());
        second.window->close();
    }
    {
        Fixture third(/*keepSettings=*/true);
        QVERIFY(third.window->isMaximized());
        // Goes back from maximised before the window is moved off the screen; the close below then
        // stores that place for a window of normal size.
        third.window->showNormal();
        // A place off the screen (a screen since unplugged) comes back onto it.
        third.window->setGeometry(QRect(-3000, -2000, 1194, 760));
        third.window->close();
    }
    Fixture fourth(/*keepSettings=*/true);
    const QRect available = fourth.window->screen()->availableGeometry();
    // The frame is compared, not merely the content, so that the title bar is within reach and the
    // window can be moved.
    QVERIFY2(available.contains(fourth.window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
        .arg(fourth.window->frameGeometry().x()).arg(fourth.window->frameGeometry().y())
        .arg(fourth.window->frameGeometry().width()).arg(fourth.window->frameGeometry().height())));
}

// ---- Any screen ----

void WindowTest::openingPlacement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("maximised");
    // The design: 1194 x 760 with its menu; a frame of 8 on the sides and below, 32 above.
    QTest::newRow("fits: centred") << QRect(0, 0, 1600, 1000) << QRect(203, 132, 1194, 760) << false;
    // With its frame the window needs 1194 + 16 = 1210 by 760 + 40 = 800 pixels, exactly what
    // there is. Equal counts as fitting.
    QTest::newRow("fits exactly") << QRect(0, 0, 1210, 800) << QRect(8, 32, 1194, 760) << false;
    // The place is measured from this screen's own corner: 1920 + (1920 - 1210) / 2 + 8 = 2283
    // across, and (1080 - 800) / 2 + 32 = 172 down.
    QTest::newRow("a screen to the right of another") << QRect(1920, 0, 1920, 1080) << QRect(2283, 172, 1194, 760) << false;
    // At 150 % the 1600 x 1000 pixels are 1067 x 667 for the window. Less the frame, 1051 x 627
    // remain, which is the size it has when it is no longer maximised.
    QTest::newRow("150 % on 1600 x 1000: maximised") << QRect(0, 0, 1067, 667) << QRect(8, 32, 1051, 627) << true;
    // The panel's 27 pixels belong to the place, 27 + 32 = 59, and are already missing from the
    // available height: 741 - 40 = 701.
    QTest::newRow("a laptop of 1366 x 768 with a panel above") << QRect(0, 27, 1366, 741) << QRect(8, 59, 1350, 701) << true;
    // 799 pixels are one less than the 800 needed. A single side that does not fit is enough, and
    // then both sides are filled.
    QTest::newRow("one pixel too low") << QRect(0, 0, 1600, 799) << QRect(8, 32, 1584, 759) << true;
}

void WindowTest::openingPlacement()
{
    QFETCH(QRect, available);
    QFETCH(QRect, geometry);
    QFETCH(bool, maximised);
    const WindowPlacement placement = OpeningPlacement(available, QSize(1194, 760), QMargins(8, 32, 8, 8));
    QCOMPARE(placement.geometry, geometry);
    QCOMPARE(placement.maximised, maximised);
    // Whatever the case, the window with its frame around it must lie within the available area.
    QVERIFY(available.contains(placement.geometry.marginsAdded(QMargins(8, 32, 8, 8))));
}

void WindowTest::fitInside_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    QTest::newRow("inside stays") << QRect(100, 100, 800, 600) << QRect(0, 0, 1600, 1000) << QRect(100, 100, 800, 600);
    // The size fits and stays; the corner moves to 8, 32, the nearest place at which the frame is
    // on the screen.
    QTest::newRow("title bar above the screen comes down")
        << QRect(-95, -52, 1194, 760) << QRect(0, 0, 1600, 1000) << QRect(8, 32, 1194, 760);
    // Shrunk to what the frame leaves: 1067 - 16 = 1051 by 667 - 40 = 627.
    QTest::newRow("larger than the screen shrinks")
        << QRect(0, 0, 1791, 1143) << QRect(0, 0, 1067, 667) << QRect(8, 32, 1051, 627);
    // Pushed back from the far edges: 1920 + 1920 - 8 - 1194 = 2638 across and 1080 - 8 - 760 =
    // 312 down. It stays on the second screen.
    QTest::newRow("off the bottom right of a second screen")
        << QRect(3700, 1000, 1194, 760) << QRect(1920, 0, 1920, 1080) << QRect(2638, 312, 1194, 760);
}

void WindowTest::fitInside()
{
    QFETCH(QRect, geometry);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(FitInside(geometry, available, QMargins(8, 32, 8, 8)), fitted);
}

namespace {

// With DUDEDA_SCREENSHOT_DIR set, the widget as the screen shows it, named after the screen:
// "window-1280x800@1.5.png" (scripts and docs use them; the test itself needs none).
void SaveScreenshot(QWidget& widget, const char* what)
{
    const QString folder = qEnvironmentVariable("DUDEDA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // The name falls back to 1600x1000 when no screen was asked for, so the file name still tells
    // a size.
    const QString screen = qEnvironmentVariable("DUDEDA_TEST_SCREEN", QStringLiteral("1600x1000"));
    QVERIFY(widget.grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(what), screen))));
}

} // namespace

void WindowTest::anyScreen()
{
    // Runs on the screen the test program was given: the design size where it fits, maximised
    // where it does not; on every screen the whole window, its status bar included, is on it.
    Fixture f;
    MainWindow& w = *f.window;
    QTRY_VERIFY(w.isVisible());
    // A scaled screen is scaled for the window: fewer of its pixels fit.
    const QStringList scale = qEnvironmentVariable("DUDEDA_TEST_SCREEN").split(u'@');
    QCOMPARE(w.devicePixelRatioF(), scale.size() > 1 ? scale[1].toDouble() : 1.0);
    const QRect available = w.screen()->availableGeometry();
    // The design size does not include the menu bar, whose height depends on the font, so it is
    // added here.
    const QSize design = MainWindow::DesignClientSize() + QSize(0, w.menuBar()->height());
    // The decision is worked out again with the room for the frame, and both directions have to
    // fit.
    const bool fits = design.grownBy(kFrameRoom).width() <= available.width()
        && design.grownBy(kFrameRoom).height() <= available.height();
    if (fits) {
        QVERIFY(!w.isMaximized());
        QCOMPARE(w.size(), design);
    } else {
        // A window system may carry out the maximising a little later, so the state is polled.
        QTRY_VERIFY(w.isMaximized());
    }
    QTRY_VERIFY2(available.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
        .arg(w.frameGeometry().x()).arg(w.frameGeometry().y()).arg(w.frameGeometry().width())
        .arg(w.frameGeometry().height()).arg(available.width()).arg(available.height())));
    // A window cannot become narrower than this hint, so a larger one would stick out of a small
    // screen.
    QVERIFY(w.minimumSizeHint().width() <= available.width());

    // The status bar with the download count, and every panel of it, lies inside the window.
    const QRect inside = w.rect();
    // The bar's rectangle is mapped into the window's coordinates first, as the two count from
    // different corners.
    QVERIFY(inside.contains(QRect(w.statusBar()->mapTo(&w, QPoint()), w.statusBar()->size())));
    QVERIFY(inside.contains(QRect(f.find<QLabel>("stat1RowCount")->mapTo(&w, QPoint()), f.find<QLabel>("stat1RowCount")->size())));
    // The tool panel scrolls to its last button when the window is lower than the panel.
    auto* toolScroll = f.find<QScrollArea>("toolPanelScroll");
    auto* save = f.find<QPushButton>("saveButton");
    // ② and ③ are in sight as the window opens, without scrolling, on every screen; the automatic
    // scrolling's buttons too where the screen is as high as 1000 pixels at 150 %.
    QStringList inSight{"saveButton", "harvestButton"};
    // 1000 pixels at 150 % are 666 and two thirds, so 666 is the limit that still lets such a
    // screen in.
    if (available.height() >= 666)
        inSight.append(QStringLiteral("autoScrollButton"));
    for (const QString& name : inSight) {
        auto* button = f.find<QPushButton>(qPrintable(name));
        // The whole button has to be within the visible part of the scroll area. The layout may
        // still be settling after the window was maximised, so the check is repeated for a while.
        QTRY_VERIFY2(toolScroll->viewport()->rect().contains(QRect(button->mapTo(toolScroll->viewport(), QPoint()), button->size())),
                     qPrintable(name));
    }
    toolScroll->ensureWidgetVisible(save);
    const QRect saveInViewport(save->mapTo(toolScroll->viewport(), QPoint()), save->size());
    QVERIFY(toolScroll->viewport()->rect().contains(saveInViewport));
    // The panel needs 605 pixels. With a lower viewport there must be something to scroll, and
    // from 605 on there must be nothing.
    QCOMPARE(toolScroll->verticalScrollBar()->maximum() > 0, toolScroll->viewport()->height() < 605);
    SaveScreenshot(w, "window");
}

void WindowTest::batchDialogFitsTheScreen()
{
    // The batch dialog opens inside the screen's available area, its 开始 and 取消 on it.
    Fixture f;
    QTRY_VERIFY(f.window->isVisible());
    f.find<QAction>("actItemBatch")->trigger();
    QDialog* dialog = nullptr;
    // The dialog is looked up again at each try, because it may come into being after the trigger
    // has returned; the assignment keeps the pointer for the checks below.
    QTRY_VERIFY((dialog = f.window->findChild<QDialog*>(QStringLiteral("itemBatch"))) && dialog->isVisible());
    const QRect available = dialog->screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(dialog->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
        .arg(dialog->frameGeometry().x()).arg(dialog->frameGeometry().y()).arg(dialog->frameGeometry().width())
        .arg(dialog->frameGeometry().height()).arg(available.width()).arg(available.height())));
    for (const char* name : {"itemStart", "itemCancel", "itemChooseFolder"}) {
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(button && button->isVisible());
        // The button's corner is mapped to the screen, since a dialog that fits could still have
        // its buttons outside its own visible part.
        const QRect onScreen(button->mapToGlobal(QPoint()), button->size());
        QVERIFY2(available.contains(onScreen), name);
    }
    SaveScreenshot(*dialog, "batch-dialog");
    // Closes the dialog without starting anything, before the fixture takes the window away.
    dialog->reject();
}

void WindowTest::growsWithTheTabPane()
{
    Fixture f;
    MainWindow& w = *f.window;
    auto* tabs = f.find<QTabWidget>("paneTabs");
    auto* tools = f.find<QScrollArea>("toolPanelScroll");
    auto* list = f.list();
    f.find<QTabWidget>("paneTabs")->setCurrentIndex(2);
    // Measured after the third tab has come to the front, so that the picture list on it has its
    // real width.
    const QSize tabsBefore = tabs->size();
    const int listBefore = list->width();
    w.resize(w.size() + QSize(300, 150));
    // The panes take up the whole gain in both directions. The checks below follow from that: the
    // tools and the picture pane keep their widths, and the list gets all 300 pixels.
    QTRY_COMPARE(tabs->size(), tabsBefore + QSize(300, 150));
    QCOMPARE(tools->width(), 234);
    QCOMPARE(f.find<QWidget>("picturePaneFrame")->width(), 400);
    QCOMPARE(list->width(), listBefore + 300);
    // The bars and boxes with a fixed height must not share in the 150 pixels gained.
    QCOMPARE(w.statusBar()->height(), 19);
    QCOMPARE(f.find<QLabel>("hintLine")->height(), 33);
    QCOMPARE(f.find<QLineEdit>("addressEdit")->height(), 34);
}

void WindowTest::darkThemeStaysReadable()
{
    // A dark desktop theme: light text on dark panels.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    // The palette belongs to the application and would stay for the tests that follow. The guard
    // puts it back also when a check ends the test early.
    const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });

    // Made after the palette has been set, so that the window builds its own colours with the dark
    // theme in place.
    Fixture f;
    for (const char* name : {"addressLabel", "addressEdit", "enterKeyHint", "hintLine", "scrollStepLabel", "scrollSpeedLabel", "minimumSizeLabel", "pictureCountLabel", "thumbnailSizeLabel", "picturePaneTitle",
                             "listTitle", "sortHint", "stat1Panel2", "stat1RowCount"}) {
        const QWidget* widget = f.find<QWidget>(name);
        const QColor text = TextColour(widget);
        const QColor background = BackgroundColour(widget);
        // The ratio runs from 1 to 21. Text that kept a fixed dark colour on the dark panels would
        // stay near 1 and fail, and the message names the two colours.
        QVERIFY2(Contrast(text, background) >= 3.0,
                 qPrintable(QStringLiteral("%1: %2 on %3").arg(QLatin1String(name), text.name(), background.name())));
    }
}

int main(int argc, char* argv[])
{
    QTemporaryDir screenFolder;
    // Comes before the application object, because the platform's screen is set up while that is
    // being built. The folder is declared first and so outlives the application that may read from
    // it.
    ConfigureTestScreen(screenFolder);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    WindowTest test;
    // The result is the number of failed tests, so the process ends with 0 when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
