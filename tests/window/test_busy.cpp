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
    auto* lv1 = f.find<QTableWidget>("lv1");
    lv1->setRowCount(1);
    lv1->setItem(0, 0, new QTableWidgetItem(QStringLiteral("第 01 张")));
    lv1->setItem(0, 1, new QTableWidgetItem(QStringLiteral("http://127.0.0.1:1/kept.jpg")));
    lv1->setItem(0, 2, new QTableWidgetItem(QStringLiteral("59K")));
    f.wb1()->document = FakeBrowser::Document::Of({{QString(), QStringLiteral("http://127.0.0.1:1/a.jpg")}});
    f.wb1()->busy = true;

    f.click("btn2");
    QCOMPARE(f.dialogs.shown.size(), 1);
    const MessageBoxRequest box = f.dialogs.shown.front();
    QCOMPARE(box.title, QStringLiteral("提示信息"));
    QCOMPARE(box.text, QStringLiteral("页面没有响应，请稍后再试。"));
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    QCOMPARE(box.icon, MessageBoxRequest::Icon::None);
    // The list's tab comes to the front all the same; the list stays as it was.
    QCOMPARE(f.find<QTabWidget>("pgc1")->currentWidget(), f.find<QWidget>("ts2"));
    QCOMPARE(lv1->rowCount(), 1);
    QCOMPARE(lv1->item(0, 1)->text(), QStringLiteral("http://127.0.0.1:1/kept.jpg"));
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
    f.wb1()->document = FakeBrowser::Document::Of({});
    bool busy = true;
    if (busyInScroll) {
        f.wb1()->onScroll = [&busy] {
            if (busy)
                throw PageNotResponding();
        };
    } else {
        f.wb1()->busy = true;
    }
    auto* tmr1 = f.find<QTimer>("tmr1");
    QSignalSpy ticks(tmr1, &QTimer::timeout);

    f.click("btn15");
    QVERIFY(tmr1->isActive());
    QTRY_VERIFY(ticks.count() >= 2);  // steps that give up, one at every tick
    QVERIFY(f.wb1()->scrolls.isEmpty());
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(tmr1->isActive());

    // Once the page answers again the running timer scrolls it.
    busy = false;
    f.wb1()->busy = false;
    QTRY_VERIFY(!f.wb1()->scrolls.isEmpty());
    QVERIFY(f.dialogs.shown.isEmpty());
}

void BusyPageWindowTest::ticksDueDuringAStepAreDropped()
{
    WindowFixture f;
    f.wb1()->document = FakeBrowser::Document::Of({});
    auto* tmr1 = f.find<QTimer>("tmr1");
    QSignalSpy ticks(tmr1, &QTimer::timeout);
    // The first step waits for the page while three ticks fall due.
    bool first = true;
    f.wb1()->onScroll = [&] {
        if (std::exchange(first, false))
            QVERIFY(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 20000));
    };

    f.click("btn15");
    QCOMPARE(f.wb1()->scrolls.size(), 1);

    // From now on one step per tick and nothing more: no step comes back for the ticks dropped.
    QSignalSpy later(tmr1, &QTimer::timeout);
    QTRY_VERIFY(later.count() >= 2);
    QCOMPARE(f.wb1()->scrolls.size(), 1 + later.count());
    QVERIFY(f.dialogs.shown.isEmpty());
}

QTEST_MAIN(BusyPageWindowTest)
#include "test_busy.moc"
