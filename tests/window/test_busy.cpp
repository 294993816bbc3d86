// The window on a page that is busy with its own script: the harvest tells the user, automatic
// scrolling gives up quietly step by step, and ticks that fall due while a step waits are dropped.

#include "window_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <utility>

class BusyPageWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void harvestOnBusyPageTellsTheUser();
    void scrollOnBusyPageGivesUpQuietly_data();
    void scrollOnBusyPageGivesUpQuietly();
    void ticksDueDuringAStepAreDropped();

private:
    QTemporaryDir home_;
};

void BusyPageWindowTest::initTestCase()
{
    // A home of the test's own: the settings the window keeps are shared with no other test run.
    QVERIFY(home_.isValid());
    qputenv("HOME", QFile::encodeName(home_.path()));
    QStandardPaths::setTestModeEnabled(true);
}

void BusyPageWindowTest::harvestOnBusyPageTellsTheUser()
{
    WindowFixture f;
    auto* pictureList = f.find<QTableWidget>("pictureList");
    pictureList->setRowCount(1);
    pictureList->setItem(0, 0, new QTableWidgetItem(QStringLiteral("第 01 张")));
    pictureList->setItem(0, 1, new QTableWidgetItem(QStringLiteral("http://127.0.0.1:1/kept.jpg")));
    pictureList->setItem(0, 2, new QTableWidgetItem(QStringLiteral("59K")));
    f.browsingPane()->document = FakeBrowser::Document::Of({{QString(), QStringLiteral("http://127.0.0.1:1/a.jpg")}});
    f.browsingPane()->busy = true;

    f.click("harvestButton");
    QCOMPARE(f.dialogs.shown.size(), 1);
    const MessageBoxRequest box = f.dialogs.shown.front();
    QCOMPARE(box.title, QStringLiteral("提示信息"));
    QCOMPARE(box.text, QStringLiteral("页面没有响应，请稍后再试。"));
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    QCOMPARE(box.icon, MessageBoxRequest::Icon::None);
    // The list's tab comes to the front all the same; the list stays as it was.
    QCOMPARE(f.find<QTabWidget>("paneTabs")->currentWidget(), f.find<QWidget>("galleryTab"));
    QCOMPARE(pictureList->rowCount(), 1);
    QCOMPARE(pictureList->item(0, 1)->text(), QStringLiteral("http://127.0.0.1:1/kept.jpg"));
}

void BusyPageWindowTest::scrollOnBusyPageGivesUpQuietly_data()
{
    QTest::addColumn<bool>("busyInScroll");
    QTest::newRow("busy when asked for the document") << false;
    QTest::newRow("busy in the scroll itself") << true;
}

void BusyPageWindowTest::scrollOnBusyPageGivesUpQuietly()
{
    QFETCH(bool, busyInScroll);
    WindowFixture f;
    f.browsingPane()->document = FakeBrowser::Document::Of({});
    bool busy = true;
    if (busyInScroll) {
        f.browsingPane()->onScroll = [&busy] {
            if (busy)
                throw PageNotResponding();
        };
    } else {
        f.browsingPane()->busy = true;
    }
    auto* scrollTimer = f.find<QTimer>("scrollTimer");
    QSignalSpy ticks(scrollTimer, &QTimer::timeout);

    f.click("autoScrollButton");
    QVERIFY(scrollTimer->isActive());
    QTRY_VERIFY(ticks.count() >= 2);  // steps that give up, one at every tick
    QVERIFY(f.browsingPane()->scrolls.isEmpty());
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(scrollTimer->isActive());

    // Once the page answers again the running timer scrolls it.
    busy = false;
    f.browsingPane()->busy = false;
    QTRY_VERIFY(!f.browsingPane()->scrolls.isEmpty());
    QVERIFY(f.dialogs.shown.isEmpty());
}

void BusyPageWindowTest::ticksDueDuringAStepAreDropped()
{
    WindowFixture f;
    f.browsingPane()->document = FakeBrowser::Document::Of({});
    auto* scrollTimer = f.find<QTimer>("scrollTimer");
    QSignalSpy ticks(scrollTimer, &QTimer::timeout);
    // The first step waits for the page while three ticks fall due.
    bool first = true;
    f.browsingPane()->onScroll = [&] {
        if (std::exchange(first, false))
            QVERIFY(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 20000));
    };

    f.click("autoScrollButton");
    QCOMPARE(f.browsingPane()->scrolls.size(), 1);

    // From now on one step per tick and nothing more: no step comes back for the ticks dropped.
    QSignalSpy later(scrollTimer, &QTimer::timeout);
    QTRY_VERIFY(later.count() >= 2);
    QCOMPARE(f.browsingPane()->scrolls.size(), 1 + later.count());
    QVERIFY(f.dialogs.shown.isEmpty());
}

QTEST_MAIN(BusyPageWindowTest)
#include "test_busy.moc"
