// The main window with fake browsers, dialogs and shell, and real downloads from a server on
// 127.0.0.1: every command from the click to what it leaves in the window and on disk.

#include "Unitdudeda.h"
#include "ansi_codepage.h"
#include "fake_browser.h"
#include "fakes.h"
#include "network.h"
#include "pictures.h"
#include "test_server.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A fresh window in a fresh working folder, with fakes around it.
struct Fixture {
    QTemporaryDir work;
    QTemporaryDir cache;
    FakeDialogs dialogs;
    FakeShell shell;
    Network network{cache.path()};
    std::unique_ptr<Tfrmdudeda> window;

    Fixture()
    {
        QDir::setCurrent(work.path());
        network.setTransferTimeoutMs(5000);
        WindowServices services;
        services.makeBrowser = [](const QString&, QWidget* parent) -> Browser* { return new FakeBrowser(parent); };
        services.dialogs = &dialogs;
        services.shell = &shell;
        services.network = &network;
        window = std::make_unique<Tfrmdudeda>(services);
        window->show();
    }

    template <class T> T* find(const char* name) const
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    FakeBrowser* wb1() const { return static_cast<FakeBrowser*>(window->wb1()); }
    FakeBrowser* wb2() const { return static_cast<FakeBrowser*>(window->wb2()); }
    FakeBrowser* wb3() const { return static_cast<FakeBrowser*>(window->wb3()); }
    void click(const char* button) const { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    QWidget* currentTab() const { return find<QTabWidget>("pgc1")->currentWidget(); }
    QTableWidget* list() const { return find<QTableWidget>("lv1"); }
    QString path(const QString& name) const { return window->workingFolder() + u'/' + name; }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < list()->rowCount(); ++row)
            texts.append(list()->item(row, c)->text());
        return texts;
    }
    void setRows(const QStringList& captions, const QStringList& addresses)
    {
        QTableWidget* lv1 = list();
        lv1->setRowCount(int(captions.size()));
        for (int row = 0; row < captions.size(); ++row) {
            lv1->setItem(row, 0, new QTableWidgetItem(captions[row]));
            lv1->setItem(row, 1, new QTableWidgetItem(addresses[row]));
            lv1->setItem(row, 2, new QTableWidgetItem(QStringLiteral("主图")));
        }
    }
    void clickRow(int row) const
    {
        QTableWidget* lv1 = list();
        const QRect rect = lv1->visualRect(lv1->model()->index(row, 1));
        QTest::mouseClick(lv1->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void setPage(const QList<ImageElement>& images) const { wb1()->document = FakeBrowser::Document::Of(images); }
};

QList<ImageElement> Pictures(const TestServer& server, const QStringList& paths)
{
    QList<ImageElement> images;
    for (const QString& path : paths)
        images.append({QString(), server.url(path)});
    return images;
}

const QString kGalleryStyle = QStringLiteral(
    "<style type=\"text/css\">body {background-color: #f1f1f1;text-align:center;}img{height:200px;}"
    "div{px;float:left;margin:5px;font-family:\"微软雅黑\";font-size:14px;height:235px;"
    "background-color:#FFF;}</style>");

QString GalleryBox(const QString& address, int number, const QString& size)
{
    return QStringLiteral("<div><img src=\"%1\" /><br style=\"padding-top:5px;\">第 %2 张 [ %3 ]</div>")
        .arg(address)
        .arg(number)
        .arg(size);
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void controlsStartWithTheirTexts_data();
    void controlsStartWithTheirTexts();
    void windowLayoutAndState();
    void clockAndWorkingFolder();

    void openButtonAndEnter();
    void menus();
    void addressClickSelectsAll();

    void scrollStepsFollowTheFields();
    void failingScrollStepStopsOnce_data();
    void failingScrollStepStopsOnce();
    void scrollWithNoDocumentDoesNothing();
    void browsingPaneIsMadeSilent();

    void shutdownTrashesScratchFiles();

    void harvestThreshold_data();
    void harvestThreshold();
    void harvestCaptionsAndGallery();
    void harvestWithoutPictures();
    void harvestBadThresholdKeepsList();
    void harvestOfPageLosingPictures();
    void harvestReadsNameThenSource();
    void harvestNotHtml();

    void deleteRow_data();
    void deleteRow();
    void deleteFromPopupMenu();
    void sortByCaption_data();
    void sortByCaption();
    void rowClickShowsPicture();

    void galleryAndFullSizePages();
    void galleryWithBadHeightStopsAfterProbes();
    void previewsEscapeAddresses();

    void saveNamesFilesByPosition();
    void saveEmptyListAndCancel();
    void saveIntoUncreatableFolder();
    void saveCountsFailures();

    void itemCommand_data();
    void itemCommand();
    void itemCommandForgetsEarlierItem();

private:
    QTemporaryDir home_;
};

void WindowTest::initTestCase()
{
    // Trashed files go to a trash of the test's own.
    QVERIFY(home_.isValid());
    QVERIFY(QDir().mkpath(home_.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
}

// ---- The window as it starts ----

void WindowTest::controlsStartWithTheirTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, const QString& text) { QTest::newRow(name) << QString::fromLatin1(name) << text; };
    row("pnl8", QStringLiteral("输入采集地址"));
    row("edt1", QStringLiteral("https://www.taobao.com/"));
    row("btn1", QStringLiteral("打开网址"));
    row("btn16", QStringLiteral("采集主图及颜色图"));
    row("pnl11", QStringLiteral("◎ 可按回车键跳转"));
    row("pnltishi", QStringLiteral("提示信息：当前未进行任何信息采集操作！"));
    row("grp1", QStringLiteral("滚屏设置"));
    row("lbl3", QStringLiteral("滚屏范围") + QString(23, u' ') + QStringLiteral("px"));
    row("edt5", QStringLiteral("500"));
    row("lbl4", QStringLiteral("滚屏速度"));
    row("cbb1", QStringLiteral("200"));
    row("btn15", QStringLiteral("自动滚屏"));
    row("btn7", QStringLiteral("停止"));
    row("grp2", QStringLiteral("解析进度"));
    row("lbl7", QStringLiteral("提取到大于            KB， \n\n的图片数量为         张，\n\n请及时保存！"));
    row("edtdaxiao", QStringLiteral("50"));
    row("lbl1", QStringLiteral("0"));
    row("btn2", QStringLiteral("② 解析图片"));
    row("grp3", QStringLiteral("输出设置"));
    row("lbl5", QStringLiteral(" 缩略图尺寸:") + QString(15, u' ') + QStringLiteral("px"));
    row("edt3", QStringLiteral("200"));
    row("btn9", QStringLiteral("看原尺寸"));
    row("btn10", QStringLiteral("预览"));
    row("btn5", QStringLiteral("③ 下载保存"));
    row("pnl13", QStringLiteral("图片预览"));
    row("lbl11", QStringLiteral("图片列表："));
    row("btn3", QStringLiteral("删除单图"));
    row("btn11", QStringLiteral("预览"));
    row("lbl13", QStringLiteral("点图片编号可排序"));
}

void WindowTest::controlsStartWithTheirTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    Fixture f;
    QObject* control = f.window->findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QString actual;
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
    Tfrmdudeda& w = *f.window;
    QCOMPARE(w.centralWidget()->height() + w.statusBar()->height(), 736);
    QCOMPARE(w.centralWidget()->width(), 1194);
    QCOMPARE(w.statusBar()->height(), 19);

    auto* tabs = f.find<QTabWidget>("pgc1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral(" 首页公告      "));
    QCOMPARE(tabs->tabText(1), QStringLiteral("图片预览     "));
    QCOMPARE(tabs->tabText(2), QStringLiteral("图片编辑     "));
    QCOMPARE(tabs->currentWidget(), f.find<QWidget>("ts1"));
    QCOMPARE(f.wb1()->widget()->parentWidget(), f.find<QWidget>("ts1"));
    QCOMPARE(f.wb2()->widget()->parentWidget(), f.find<QWidget>("ts2"));
    QCOMPARE(f.wb3()->widget()->parentWidget(), f.find<QWidget>("pnlliebiaotu"));

    QTableWidget* lv1 = f.list();
    QCOMPARE(lv1->columnCount(), 4);
    const QStringList headers{QStringLiteral("编号"), QStringLiteral("  图片地址"), QStringLiteral("大小"), QStringLiteral("尺寸")};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(lv1->horizontalHeaderItem(c)->text(), headers[c]);
    QCOMPARE(lv1->columnWidth(0), 80);
    QCOMPARE(lv1->columnWidth(2), 50);
    QCOMPARE(lv1->rowCount(), 0);
    QCOMPARE(lv1->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(lv1->selectionBehavior(), QAbstractItemView::SelectRows);

    auto* cbb1 = f.find<QComboBox>("cbb1");
    QCOMPARE(cbb1->count(), 3);
    QCOMPARE(cbb1->itemText(1), QStringLiteral("300"));
    QCOMPARE(cbb1->itemText(2), QStringLiteral("500"));
    QVERIFY(!cbb1->isEditable());
    QVERIFY(f.find<QProgressBar>("pb1")->isHidden());
    QCOMPARE(f.find<QProgressBar>("g1")->value(), 0);
    QCOMPARE(f.find<QTimer>("tmr1")->isActive(), false);
    QCOMPARE(f.find<QTimer>("tmr1")->interval(), 500);
    QCOMPARE(f.find<QTimer>("tmr2")->isActive(), true);
    QCOMPARE(f.find<QTimer>("tmr2")->interval(), 1000);

    QStringList menu;
    for (QAction* action : w.menuBar()->actions())
        menu.append(action->text());
    QCOMPARE(menu, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("首页公告(&N)"), QStringLiteral("视频教程(&V)"),
                                QStringLiteral("检测更新(&D)"), QStringLiteral("联系我们(&P)"), QStringLiteral("设置(&S)")}));
    QCOMPARE(f.find<QMenu>("N3")->actions().front()->text(), QStringLiteral("退出关闭"));
    QCOMPARE(f.find<QMenu>("P1")->actions().size(), 3);
    QCOMPARE(f.find<QMenu>("P1")->actions().back()->text(), QStringLiteral("进入淘宝网店"));
    QCOMPARE(f.find<QMenu>("pm1")->actions().front()->text(), QStringLiteral("删除此记录"));
    QVERIFY(f.find<QPushButton>("btn16")->toolTip().contains(QStringLiteral("可直接点击采集主图按钮进行采集主图!")));

    // The home page opens at start.
    QCOMPARE(f.wb1()->navigations, QStringList{QStringLiteral("qrc:/pages/home.html")});
}

void WindowTest::clockAndWorkingFolder()
{
    Fixture f;
    QCOMPARE(f.window->statusPanelText(0), QStringLiteral("Vantiro图片采集器"));
    QCOMPARE(f.window->statusPanelText(1), QStringLiteral("当前路径："));
    QCOMPARE(f.window->statusPanelText(2), QDir::toNativeSeparators(QDir::currentPath()));
    QVERIFY(f.window->statusPanelText(3).isEmpty());
    QTRY_VERIFY(!f.window->statusPanelText(3).isEmpty());
    QVERIFY(f.window->statusPanelText(3).contains(QTime::currentTime().toString(QStringLiteral("HH:")))
            || f.window->statusPanelText(3).contains(u':'));

    // A later change of the current folder does not move the scratch files.
    QTemporaryDir elsewhere;
    const QString before = f.window->workingFolder();
    QDir::setCurrent(elsewhere.path());
    f.window->hide();
    f.window->show();
    QCOMPARE(f.window->workingFolder(), before);
}

// ---- Address bar and menus ----

void WindowTest::openButtonAndEnter()
{
    Fixture f;
    auto* tabs = f.find<QTabWidget>("pgc1");
    auto* edt1 = f.find<QLineEdit>("edt1");
    auto* hint = f.find<QLabel>("pnltishi");
    const QString firstHint = hint->text();
    edt1->setText(QStringLiteral("example.test/a"));

    // Enter, whatever the modifiers: opens and shows the browsing tab, hint line untouched.
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        tabs->setCurrentIndex(1);
        QTest::keyClick(edt1, Qt::Key_Return, modifiers);
        QCOMPARE(f.wb1()->navigations.last(), QStringLiteral("example.test/a"));
        QCOMPARE(tabs->currentWidget(), f.find<QWidget>("ts1"));
        QCOMPARE(hint->text(), firstHint);
    }
    QCOMPARE(f.wb1()->navigations.size(), 4);
    QTest::keyClick(edt1, Qt::Key_Enter);
    QCOMPARE(f.wb1()->navigations.size(), 5);
    // Other keys reach the box and open nothing.
    QTest::keyClick(edt1, Qt::Key_End);
    QTest::keyClick(edt1, Qt::Key_X);
    QCOMPARE(edt1->text(), QStringLiteral("example.test/ax"));
    QCOMPARE(f.wb1()->navigations.size(), 5);

    tabs->setCurrentIndex(2);
    f.click("btn1");
    QCOMPARE(f.wb1()->navigations.last(), QStringLiteral("example.test/ax"));
    QCOMPARE(tabs->currentWidget(), f.find<QWidget>("ts1"));
    QCOMPARE(hint->text(), QStringLiteral("提示：您当前选择的为打开网页，点击 \"打开网址\" 或者 \"回车键\" 即可跳转！"));
}

void WindowTest::menus()
{
    Fixture f;
    auto* tabs = f.find<QTabWidget>("pgc1");
    tabs->setCurrentIndex(1);
    f.find<QAction>("N6")->trigger();
    QCOMPARE(f.wb1()->navigations.last(), QStringLiteral("qrc:/pages/tutorial.html"));
    f.find<QAction>("N15")->trigger();
    QCOMPARE(f.wb1()->navigations.last(), QStringLiteral("qrc:/pages/updates.html"));
    QCOMPARE(tabs->currentIndex(), 1);
    f.find<QAction>("N4")->trigger();
    QCOMPARE(f.wb1()->navigations.last(), QStringLiteral("qrc:/pages/home.html"));
    QCOMPARE(tabs->currentIndex(), 0);

    f.find<QAction>("N7")->trigger();
    QCOMPARE(f.shell.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.taobao.com/"))});

    const int navigations = int(f.wb1()->navigations.size());
    f.find<QAction>("contact1")->trigger();
    f.find<QAction>("contact2")->trigger();
    QCOMPARE(f.wb1()->navigations.size(), navigations);
    QCOMPARE(f.shell.opened.size(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());

    f.find<QAction>("N12")->trigger();
    QVERIFY(!f.window->isVisible());
}

void WindowTest::addressClickSelectsAll()
{
    Fixture f;
    auto* edt1 = f.find<QLineEdit>("edt1");
    QTest::mouseClick(edt1, Qt::LeftButton, {}, QPoint(5, edt1->height() / 2));
    QCOMPARE(edt1->selectedText(), edt1->text());
}

// ---- Automatic scrolling ----

void WindowTest::scrollStepsFollowTheFields()
{
    Fixture f;
    f.setPage({});
    auto* tmr1 = f.find<QTimer>("tmr1");

    f.click("btn7");  // stop while off: nothing
    QVERIFY(!tmr1->isActive());
    QVERIFY(f.wb1()->scrolls.isEmpty());

    f.click("btn15");
    QCOMPARE(f.wb1()->scrolls, QList<int>{500});  // one step at once
    QVERIFY(tmr1->isActive());
    QCOMPARE(tmr1->interval(), 200);
    QTRY_VERIFY(f.wb1()->scrolls.size() >= 3);     // and then at every tick

    // Distance and speed are read anew at every tick.
    f.find<QLineEdit>("edt5")->setText(QStringLiteral("-120"));
    f.find<QComboBox>("cbb1")->setCurrentIndex(2);
    const auto seen = f.wb1()->scrolls.size();
    QTRY_VERIFY(f.wb1()->scrolls.size() > seen);
    QCOMPARE(f.wb1()->scrolls.last(), -120);
    QCOMPARE(tmr1->interval(), 500);

    // A click while running: one extra step at once, still one timer.
    const auto before = f.wb1()->scrolls.size();
    f.click("btn15");
    QCOMPARE(f.wb1()->scrolls.size(), before + 1);
    QVERIFY(tmr1->isActive());

    f.click("btn7");
    QVERIFY(!tmr1->isActive());
    const auto stopped = f.wb1()->scrolls.size();
    QTest::qWait(700);
    QCOMPARE(f.wb1()->scrolls.size(), stopped);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void WindowTest::failingScrollStepStopsOnce_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("error");
    QTest::newRow("distance no number") << "5o0" << true << "'5o0' is not a valid integer value";
    QTest::newRow("document not html") << "500" << false << "Interface not supported";
}

void WindowTest::failingScrollStepStopsOnce()
{
    QFETCH(QString, distance);
    QFETCH(bool, html);
    QFETCH(QString, error);
    Fixture f;
    f.wb1()->document = FakeBrowser::Document::Of({}, html);
    f.find<QLineEdit>("edt5")->setText(distance);
    f.click("btn15");
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, error);
    QCOMPARE(f.dialogs.shown.front().icon, MessageBoxRequest::Icon::Error);
    QVERIFY(!f.find<QTimer>("tmr1")->isActive());
    QTest::qWait(500);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY(f.wb1()->scrolls.isEmpty());
}

void WindowTest::scrollWithNoDocumentDoesNothing()
{
    Fixture f;
    f.click("btn15");
    QVERIFY(f.find<QTimer>("tmr1")->isActive());
    QTest::qWait(300);
    QVERIFY(f.wb1()->scrolls.isEmpty());
    QVERIFY(f.dialogs.shown.isEmpty());
    // Once a page is there, the running ticks scroll it.
    f.setPage({});
    QTRY_VERIFY(!f.wb1()->scrolls.isEmpty());
}

void WindowTest::browsingPaneIsMadeSilent()
{
    Fixture f;
    QVERIFY(!f.wb1()->silent());
    emit f.wb1()->downloadBegin();
    QVERIFY(f.wb1()->silent());
    f.wb1()->setSilent(false);
    emit f.wb1()->downloadComplete();
    QVERIFY(f.wb1()->silent());
}

// ---- Shutdown ----

void WindowTest::shutdownTrashesScratchFiles()
{
    const QString trash = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files");
    {
        Fixture f;  // nothing made: nothing trashed
        f.window->close();
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("Preview.html"))));
    }
    Fixture f;
    WriteFile(f.path(QStringLiteral("Preview.html")), "<p>preview</p>");
    WriteFile(f.path(QStringLiteral("1.jpg")), "probe");
    WriteFile(f.path(QStringLiteral("keep.txt")), "keep");
    f.window->close();
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("Preview.html"))));
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("1.jpg"))));
    QVERIFY(QFileInfo::exists(f.path(QStringLiteral("keep.txt"))));
    QStringList trashed;
    for (QDirIterator it(trash, QDir::Files); it.hasNext();)
        trashed.append(QFileInfo(it.next()).fileName());
    QVERIFY2(trashed.contains(QStringLiteral("Preview.html")), qPrintable(trashed.join(u',')));
    QVERIFY(trashed.contains(QStringLiteral("1.jpg")));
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
    QTest::newRow("050 filters as 50") << "050" << QStringList{"/big.jpg"} << QStringList{"50K"};
    QTest::newRow("0: every byte counts, a failure never")
        << "0" << QStringList{"/exact.jpg", "/big.jpg"} << QStringList{"50K", "50K"};
    QTest::newRow("-1: failures too")
        << "-1" << QStringList{"/exact.jpg", "/big.jpg", "/empty.jpg", "/missing.jpg"}
        << QStringList{"50K", "50K", "0B", "-1B"};
    QTest::newRow("3000000: nothing") << "3000000" << QStringList{} << QStringList{};
}

void WindowTest::harvestThreshold()
{
    QFETCH(QString, threshold);
    QFETCH(QStringList, retained);
    QFETCH(QStringList, sizes);
    TestServer server;
    server.serveBytes("/exact.jpg", std::string(51200, 'e'));
    server.serveBytes("/big.jpg", std::string(51201, 'b'));
    server.serveBytes("/empty.jpg", std::string());
    Fixture f;
    f.setPage(Pictures(server, {"/exact.jpg", "/big.jpg", "/empty.jpg", "/missing.jpg"}));
    f.find<QLineEdit>("edtdaxiao")->setText(threshold);
    f.click("btn2");

    QStringList addresses;
    for (const QString& path : retained)
        addresses.append(server.url(path));
    QCOMPARE(f.column(1), addresses);
    QCOMPARE(f.column(2), sizes);
    QCOMPARE(f.find<QLabel>("lbl1")->text(), QString::number(retained.size()));
    QCOMPARE(f.dialogs.shown.size(), 1);
    const MessageBoxRequest& box = f.dialogs.shown.front();
    // The picture that failed is told on a line of its own.
    QCOMPARE(box.text, QStringLiteral("成功解析大于 %1 KB, 的图片为 %2 张！\n有 1 张图片下载失败。").arg(threshold).arg(retained.size()));
    QCOMPARE(box.title, QStringLiteral("提示信息"));
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::OkCancel);
    QCOMPARE(box.icon, MessageBoxRequest::Icon::None);
    QCOMPARE(f.find<QProgressBar>("g1")->value(), 4);
    QCOMPARE(f.find<QProgressBar>("g1")->maximum(), 4);
    QCOMPARE(f.currentTab(), f.find<QWidget>("ts2"));
    QCOMPARE(f.wb2()->navigations.size(), 1);
}

void WindowTest::harvestCaptionsAndGallery()
{
    TestServer server;
    QStringList paths;
    for (int i = 1; i <= 100; ++i) {
        const std::string path = "/p" + std::to_string(i) + ".jpg";
        server.serveBytes(path, std::string(1000 + i, char('a' + i % 26)), "image/jpeg", "max-age=3600");
        paths.append(QString::fromStdString(path));
    }
    paths.append(QStringLiteral("/p7.jpg"));  // a picture that stands twice gives two rows
    Fixture f;
    f.setPage(Pictures(server, paths));
    f.find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("0"));
    f.dialogs.answers = {false};  // Cancel only closes the box
    f.click("btn2");

    const QStringList captions = f.column(0);
    QCOMPARE(captions.size(), 101);
    QCOMPARE(captions[0], QStringLiteral("第 01 张"));
    QCOMPARE(captions[8], QStringLiteral("第 09 张"));
    QCOMPARE(captions[9], QStringLiteral("第 10 张"));
    QCOMPARE(captions[99], QStringLiteral("第 100 张"));
    QCOMPARE(f.column(1).last(), server.url(QStringLiteral("/p7.jpg")));
    QCOMPARE(f.column(2).first(), QStringLiteral("1,001B"));
    QCOMPARE(f.find<QLabel>("lbl1")->text(), QStringLiteral("101"));

    // Every picture crossed the wire once: the row and gallery probes came from the cache.
    QCOMPARE(server.hits("/p1.jpg"), 1);
    QCOMPARE(server.hits("/p7.jpg"), 1);
    QCOMPARE(server.hits("/p100.jpg"), 1);

    // The gallery: numbered by position, the probe file holding the last row's picture.
    const QByteArray page = ReadAll(f.path(QStringLiteral("Preview.html")));
    const QStringList lines = DecodeAnsi(page).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 102);  // 101 lines and the empty rest after the last CR LF
    QCOMPARE(lines[0], kGalleryStyle + GalleryBox(server.url(QStringLiteral("/p1.jpg")), 1, QStringLiteral("1,001B")));
    QCOMPARE(lines[100], GalleryBox(server.url(QStringLiteral("/p7.jpg")), 101, QStringLiteral("1,007B")));
    QCOMPARE(ReadAll(f.path(QStringLiteral("1.jpg"))), QByteArray(1007, 'h'));
    QCOMPARE(f.wb2()->navigations, QStringList{f.window->workingFolder() + QDir::separator() + QStringLiteral("Preview.html")});
}

void WindowTest::harvestWithoutPictures()
{
    Fixture f;
    f.setRows({QStringLiteral("第 1 张")}, {QStringLiteral("http://127.0.0.1:1/a.jpg")});
    f.setPage({});
    f.click("btn2");
    QCOMPARE(f.currentTab(), f.find<QWidget>("ts2"));
    QCOMPARE(f.list()->rowCount(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.wb2()->navigations.isEmpty());

    // No page loaded yet: nothing either.
    f.wb1()->document.reset();
    f.click("btn2");
    QCOMPARE(f.list()->rowCount(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void WindowTest::harvestBadThresholdKeepsList()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(100, 'a'));
    Fixture f;
    f.setRows({QStringLiteral("第 1 张")}, {QStringLiteral("http://127.0.0.1:1/old.jpg")});
    f.find<QLabel>("lbl1")->setText(QStringLiteral("7"));
    f.setPage(Pictures(server, {"/a.jpg"}));
    f.find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("fifty"));
    f.click("btn2");
    QCOMPARE(server.hits("/a.jpg"), 1);  // every picture was still probed
    QCOMPARE(f.column(1), QStringList{QStringLiteral("http://127.0.0.1:1/old.jpg")});
    QCOMPARE(f.find<QLabel>("lbl1")->text(), QStringLiteral("7"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("'fifty' is not a valid integer value"));
    QCOMPARE(f.find<QProgressBar>("g1")->value(), 1);
}

void WindowTest::harvestOfPageLosingPictures()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(2000, 'a'));
    server.serveBytes("/b.jpg", std::string(3000, 'b'));
    Fixture f;
    f.setPage(Pictures(server, {"/a.jpg", "/b.jpg", "/c.jpg"}));
    f.find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("0"));
    // The page drops its last picture while the harvest reads it.
    f.wb1()->onImagesRead = [&f] { f.wb1()->document->images.removeLast(); };
    f.click("btn2");
    QCOMPARE(f.column(1), (QStringList{server.url(QStringLiteral("/a.jpg")), server.url(QStringLiteral("/b.jpg"))}));
    QCOMPARE(f.column(2), (QStringList{QStringLiteral("2K"), QStringLiteral("3K")}));
}

void WindowTest::harvestReadsNameThenSource()
{
    TestServer server;
    server.serveBytes("/named.jpg", std::string(5000, 'n'));
    Fixture f;
    // The address is the name directly followed by the source.
    f.wb1()->document = FakeBrowser::Document::Of({ImageElement{server.url(QString()), QStringLiteral("/named.jpg")}});
    f.find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("0"));
    f.click("btn2");
    QCOMPARE(f.column(1), QStringList{server.url(QStringLiteral("/named.jpg"))});
    QCOMPARE(f.column(2), QStringList{QStringLiteral("5K")});
}

void WindowTest::harvestNotHtml()
{
    Fixture f;
    f.wb1()->document = FakeBrowser::Document::Of({}, false);
    f.click("btn2");
    QCOMPARE(f.currentTab(), f.find<QWidget>("ts2"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("Interface not supported"));
}

// ---- The picture list ----

void WindowTest::deleteRow_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("OK deletes the selected row") << true << 1 << QStringList{"第 01 张", "第 03 张"};
    QTest::newRow("Cancel keeps it") << false << 1 << QStringList{"第 01 张", "第 02 张", "第 03 张"};
    QTest::newRow("no row selected") << true << -1 << QStringList{"第 01 张", "第 02 张", "第 03 张"};
}

void WindowTest::deleteRow()
{
    QFETCH(bool, answer);
    QFETCH(int, selectedRow);
    QFETCH(QStringList, left);
    Fixture f;
    f.setRows({"第 01 张", "第 02 张", "第 03 张"}, {"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    if (selectedRow >= 0)
        f.list()->selectRow(selectedRow);
    f.dialogs.answers = {answer};
    f.click("btn3");
    QCOMPARE(f.column(0), left);
    QCOMPARE(f.dialogs.shown.size(), 1);
    const MessageBoxRequest& box = f.dialogs.shown.front();
    QCOMPARE(box.text, QStringLiteral("确定要删除吗？"));
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::OkCancel);
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Information);
}

void WindowTest::deleteFromPopupMenu()
{
    Fixture f;
    f.setRows({"第 01 张", "第 02 张", "第 03 张"}, {"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    QTableWidget* lv1 = f.list();
    const QPoint at = lv1->visualRect(lv1->model()->index(2, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, lv1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(lv1->viewport(), &event);
    QCOMPARE(lv1->selectionModel()->selectedRows().front().row(), 2);
    auto* pm1 = f.find<QMenu>("pm1");
    QTRY_VERIFY(pm1->isVisible());
    pm1->actions().front()->trigger();
    pm1->hide();
    QCOMPARE(f.column(0), (QStringList{"第 01 张", "第 02 张"}));
}

void WindowTest::sortByCaption_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("sorted");
    QStringList item, itemSorted{"第 1 张", "第 10 张", "第 11 张", "第 12 张"};
    for (int i = 12; i >= 1; --i)
        item.append(QStringLiteral("第 %1 张").arg(i));
    for (int i = 2; i <= 9; ++i)
        itemSorted.append(QStringLiteral("第 %1 张").arg(i));
    QTest::newRow("item captions sort as text") << item << itemSorted;

    QStringList harvest, harvestSorted;
    for (int i = 100; i >= 1; --i)
        harvest.append(QStringLiteral("第 %1 张").arg(i, 2, 10, QChar(u'0')));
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
    for (const QString& caption : captions)
        addresses.append(QStringLiteral("http://h/") + caption);
    f.setRows(captions, addresses);
    auto* header = f.list()->horizontalHeader();
    // Any header, any number of clicks: the same ascending order, rows kept whole.
    for (int column : {2, 2, 0, 3}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        QCOMPARE(f.column(0), sorted);
    }
    for (int row = 0; row < sorted.size(); ++row)
        QCOMPARE(f.column(1)[row], QStringLiteral("http://h/") + sorted[row]);
}

void WindowTest::rowClickShowsPicture()
{
    Fixture f;
    f.setRows({"第 1 张", "第 2 张"}, {"http://h/1.jpg", "http://h/2.jpg"});
    f.list()->clearSelection();
    // A click on the empty part with no row selected writes nothing.
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, QPoint(10, f.list()->viewport()->height() - 5));
    QVERIFY(f.wb3()->navigations.isEmpty());
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("Preview.html"))));

    f.find<QTabWidget>("pgc1")->setCurrentIndex(2);
    f.clickRow(1);
    const QString preview = f.window->workingFolder() + QDir::separator() + QStringLiteral("Preview.html");
    QCOMPARE(f.wb3()->navigations, QStringList{preview});
    QCOMPARE(ReadAll(preview),
             QByteArray("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head><meta "
                        "charset=\"GB2312\"></head><body><img src=\"http://h/2.jpg\" width=\"350\"/></body></html>\r\n"));
    QCOMPARE(f.find<QTabWidget>("pgc1")->currentIndex(), 2);
    QVERIFY(f.wb2()->navigations.isEmpty());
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
    f.click("btn10");
    QCOMPARE(ReadAll(preview), EncodeAnsi(kGalleryStyle + QStringLiteral("\r\n")));
    QCOMPARE(f.currentTab(), f.find<QWidget>("ts2"));
    f.find<QTabWidget>("pgc1")->setCurrentIndex(0);
    f.click("btn9");
    QCOMPARE(ReadAll(preview), QByteArray());
    QCOMPARE(f.currentTab(), f.find<QWidget>("ts2"));
    QCOMPARE(f.wb2()->navigations.size(), 2);

    // Rows marked as item pictures get real size texts; the numbers follow the present order.
    const QString a = server.url(QStringLiteral("/a.jpg"));
    const QString b = server.url(QStringLiteral("/b.jpg"));
    f.setRows({"第 3 张", "第 1 张"}, {a, b});
    f.click("btn11");
    QCOMPARE(DecodeAnsi(ReadAll(preview)),
             kGalleryStyle + GalleryBox(a, 1, QStringLiteral("2K")) + QStringLiteral("\r\n")
                 + GalleryBox(b, 2, QStringLiteral("10B")) + QStringLiteral("\r\n"));
    QCOMPARE(ReadAll(f.path(QStringLiteral("1.jpg"))), QByteArray(10, 'b'));

    f.click("btn9");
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
    f.find<QLineEdit>("edt3")->setText(QStringLiteral("2OO"));
    f.click("btn10");
    QCOMPARE(server.hits("/a.jpg"), 1);
    QCOMPARE(ReadAll(preview), QByteArray("earlier"));
    QVERIFY(f.wb2()->navigations.isEmpty());
    QCOMPARE(f.currentTab(), f.find<QWidget>("ts1"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("'2OO' is not a valid integer value"));
}

void WindowTest::previewsEscapeAddresses()
{
    Fixture f;
    const QString hostile = QStringLiteral("http://127.0.0.1:1/x.jpg\"><script>alert(1)</script>");
    f.setRows({"第 1 张"}, {hostile});
    const QString preview = f.path(QStringLiteral("Preview.html"));
    const QString escaped = QStringLiteral("http://127.0.0.1:1/x.jpg&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;");

    f.click("btn10");
    QVERIFY(DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("<img src=\"") + escaped + QStringLiteral("\" />")));
    QVERIFY(!DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("<script>")));
    QVERIFY(DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("[ -1B ]")));
    f.click("btn9");
    QCOMPARE(DecodeAnsi(ReadAll(preview)), QStringLiteral("<img src=\"") + escaped + QStringLiteral(" \"/>\r\n"));
    f.clickRow(0);
    QVERIFY(DecodeAnsi(ReadAll(preview)).contains(QStringLiteral("<img src=\"") + escaped + QStringLiteral("\" width")));
}

// ---- Saving ----

void WindowTest::saveNamesFilesByPosition()
{
    TestServer server;
    // Every row is saved, under the extension of the type its bytes show.
    const QByteArray one = pictures::Jpeg(4, 4, 1), two = pictures::Bmp(4, 4), three = pictures::Gif(4, 4),
                     caps = pictures::Jpeg(4, 4, 2), both = pictures::Png(4, 4);
    server.serveBytes("/one.jpg", one.toStdString());
    server.serveBytes("/two.bmp", two.toStdString());
    server.serveBytes("/three.gif", three.toStdString());
    server.serveBytes("/CAPS.JPG", caps.toStdString());
    server.serveBytes("/pic.png", both.toStdString());
    Fixture f;
    QTemporaryDir target;
    f.dialogs.folder = target.path();
    f.setRows({"第 1 张", "第 2 张", "第 3 张", "第 4 张", "第 5 张"},
              {server.url("/one.jpg"), server.url("/two.bmp"), server.url("/three.gif"), server.url("/CAPS.JPG"),
               server.url("/pic.png?format=jpg")});
    const QDateTime before = QDateTime::currentDateTime();
    f.click("btn5");

    const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    QVERIFY(made.front().startsWith(QStringLiteral("KmImg")));
    const QDateTime stamp = QDateTime::fromString(made.front().mid(5), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY(stamp.isValid());
    QVERIFY(stamp.secsTo(before) <= 1 && before.secsTo(stamp) <= 60);

    const QDir saved(target.filePath(made.front()));
    QCOMPARE(saved.entryList(QDir::Files, QDir::Name), (QStringList{"1.jpg", "2.bmp", "3.gif", "4.jpg", "5.png"}));
    QCOMPARE(ReadAll(saved.filePath("1.jpg")), one);
    QCOMPARE(ReadAll(saved.filePath("2.bmp")), two);
    QCOMPARE(ReadAll(saved.filePath("3.gif")), three);
    QCOMPARE(ReadAll(saved.filePath("4.jpg")), caps);
    QCOMPARE(ReadAll(saved.filePath("5.png")), both);

    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("图片下载完成！"));
    QCOMPARE(f.dialogs.shown.front().title, QStringLiteral("提示信息"));
    QCOMPARE(f.dialogs.shown.front().buttons, MessageBoxRequest::Buttons::Ok);
    QCOMPARE(f.shell.opened, QList<QUrl>{QUrl::fromLocalFile(saved.path())});
    QCOMPARE(f.list()->rowCount(), 5);
}

void WindowTest::saveEmptyListAndCancel()
{
    Fixture f;
    QTemporaryDir target;
    f.click("btn5");  // cancelled: nothing at all
    QCOMPARE(f.dialogs.foldersAsked, 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.shell.opened.isEmpty());

    f.dialogs.folder = target.path();
    f.click("btn5");
    const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    QVERIFY(QDir(target.filePath(made.front())).isEmpty());
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("图片下载完成！"));
    QCOMPARE(f.shell.opened.size(), 1);
}

void WindowTest::saveIntoUncreatableFolder()
{
    TestServer server;
    server.serveBytes("/a.jpg", "a");
    Fixture f;
    QTemporaryDir target;
    const QString blocker = target.filePath(QStringLiteral("plainfile"));
    WriteFile(blocker, "not a folder");
    f.dialogs.folder = blocker;
    f.setRows({"第 1 张"}, {server.url("/a.jpg")});
    f.click("btn5");
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().icon, MessageBoxRequest::Icon::Error);
    QVERIFY(f.dialogs.shown.front().text.contains(QDir::toNativeSeparators(blocker + QStringLiteral("/KmImg"))));
    QCOMPARE(server.hits("/a.jpg"), 0);
    QVERIFY(f.shell.opened.isEmpty());
}

void WindowTest::saveCountsFailures()
{
    TestServer server;
    server.serveBytes("/a.jpg", pictures::Jpeg(2, 2).toStdString());
    Fixture f;
    QTemporaryDir target;
    f.dialogs.folder = target.path();
    f.setRows({"第 1 张", "第 2 张", "第 3 张"}, {server.url("/a.jpg"), server.url("/gone.jpg"), server.url("/gone2.png")});
    f.click("btn5");
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("图片下载完成！\n有 2 张图片未能保存。"));
    QCOMPARE(f.shell.opened.size(), 1);
}

// ---- The item command ----

namespace {

QString TaobaoPage(int port, const QString& title)
{
    const QString host = QStringLiteral("//127.0.0.1:%1").arg(port);
    QString page = QStringLiteral("<html><head><TITLE>%1</TITLE></head><body>\r\n").arg(title);
    page += QStringLiteral("<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">");
    for (int i = 1; i <= 10; ++i)
        page += QStringLiteral("<li><img src=\"%1/item/thumb%2_abcdefghij.jpg_60x60q90.jpg\" /></li>").arg(host).arg(i);
    page += QStringLiteral("<li><img src=\"https:%1/item/thumb1_abcdefghij.jpg_60x60q90.jpg\" /></li>").arg(host);
    page += QStringLiteral("</ul><script>var thumbs;</script>\r\n");
    page += QStringLiteral("<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \"><dd><a href=\"#\" "
                           "style=\"background:url(%1/item/colour_red_0123456.jpg_30x30.jpg) center no-repeat;\">"
                           "<span>红色</span></a></dd></dl></body></html>\r\n")
                .arg(host);
    return page;
}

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
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QString>("message");
    QStringList taobao;
    for (int i = 1; i <= 10; ++i)
        taobao.append(QStringLiteral("/item/thumb%1_abcdefghij.jpg").arg(i));
    taobao << "/item/thumb1_abcdefghij.jpg" << "/item/colour_red_0123456.jpg";
    const QString congratulations = QStringLiteral("恭喜采集到宝贝的主图及颜色主图！");
    QTest::newRow("taobao, capital title tags, https, a picture twice")
        << "taobao:女装连衣裙-淘宝网" << taobao << congratulations;
    QTest::newRow("a title naming both is taobao's") << "taobao:天猫同款-淘宝网" << taobao << congratulations;
    QTest::newRow("tmall")
        << "tmall:女装【天猫】" << QStringList{"/item/tmall_main_abcdef.jpg", "/item/tmall_colour_abc.jpg"} << congratulations;
    // The strip is found by its id whatever its class; Tmall's colour block is no Taobao one.
    QTest::newRow("a taobao title reads the tmall strip by its id")
        << "tmall:女装-淘宝网" << QStringList{"/item/tmall_main_abcdef.jpg"} << congratulations;
    QTest::newRow("a page of neither") << "taobao:别家商城" << QStringList{} << QStringLiteral("没有在宝贝页面中找到主图及颜色图。");
}

void WindowTest::itemCommand()
{
    QFETCH(QString, page);
    QFETCH(QStringList, pictures);
    QFETCH(QString, message);
    TestServer server;
    const QString kind = page.section(u':', 0, 0);
    const QString title = page.section(u':', 1);
    const QString markup = kind == u"taobao" ? TaobaoPage(server.port(), title) : TmallPage(server.port(), title);
    server.serveBytes("/item.htm", EncodeAnsi(markup).toStdString(), "text/html; charset=utf-8");
    server.http().Get(R"(/item/(.+)\.jpg)", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(2048, 'p') + request.path, "image/jpeg");
    });

    Fixture f;
    f.setRows({"第 01 张"}, {"http://127.0.0.1:1/harvested.jpg"});
    f.find<QLineEdit>("edt1")->setText(server.url(QStringLiteral("/item.htm")));
    f.click("btn16");

    QCOMPARE(f.find<QLabel>("pnltishi")->text(), title);
    QStringList addresses, captions;
    for (int i = 0; i < pictures.size(); ++i) {
        addresses.append(QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + pictures[i]);
        captions.append(QStringLiteral("第 %1 张").arg(i + 1));
    }
    QCOMPARE(f.column(0), captions);
    QCOMPARE(f.column(1), addresses);
    QCOMPARE(f.column(2), QStringList(pictures.size(), QStringLiteral("主图")));
    QCOMPARE(f.currentTab(), f.find<QWidget>("ts2"));
    QCOMPARE(f.wb2()->navigations.size(), 1);
    QVERIFY(f.wb1()->navigations.size() == 1);  // the browsing pane is left alone
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, message);
    QCOMPARE(f.dialogs.shown.front().title, QStringLiteral("提示信息"));
    QCOMPARE(f.dialogs.shown.front().buttons, MessageBoxRequest::Buttons::Ok);
    QCOMPARE(f.window->pageBuffer(), markup);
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
    auto* edt1 = f.find<QLineEdit>("edt1");
    edt1->setText(server.url(QStringLiteral("/item.htm")));
    f.click("btn16");
    QCOMPARE(f.list()->rowCount(), 2);
    QVERIFY(f.window->blockBuffer().contains(QStringLiteral("tmall_colour_abc.jpg_40x40.jpg\"")));
    QVERIFY(f.window->lineBuffer().contains(QStringLiteral("jpg\r\n")));

    edt1->setText(QStringLiteral("http://127.0.0.1:%1/item.htm").arg(RefusingPort()));
    f.click("btn16");
    QCOMPARE(f.list()->rowCount(), 0);
    QVERIFY(f.find<QLabel>("pnltishi")->text().isEmpty());
    QCOMPARE(f.dialogs.shown.last().text, QStringLiteral("未能获取宝贝页面，没有采集到主图及颜色图。"));
    QVERIFY(f.window->blockBuffer().isEmpty());
}

QTEST_MAIN(WindowTest)
#include "test_window.moc"
