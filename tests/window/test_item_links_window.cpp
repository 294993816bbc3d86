// 采集本页宝贝链接 in the window with a fake browsing pane: what the dialog says and keeps when the
// page shows no item, or gives no answer, and that the pane is only read, never sent anywhere.

#include "main_window.h"
#include "fake_browser.h"
#include "item_batch_dialog.h"
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

template <class T> T* Find(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

} // namespace

class ItemLinksWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pageWithoutItems_data();
    void pageWithoutItems();
    void linksFollowWhatWasTyped();

private:
    QTemporaryDir settingsFolder_;
};

void ItemLinksWindowTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

void ItemLinksWindowTest::pageWithoutItems_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<bool>("busy");
    QTest::newRow("a shop's front page")
        << QStringLiteral("<a href=\"https://shop123.taobao.com/category-1.htm\">分类</a>"
                          "<a href=\"https://item.taobao.com/item.htm?spm=a1z10\">宝贝</a>")
        << false;
    QTest::newRow("a page busy with its own script") << QStringLiteral("<a href=\"https://item.taobao.com/item.htm?id=1\">宝贝</a>")
                                                     << true;
}

// No links: the dialog asks the user to scroll first, keeps its list and its button.
void ItemLinksWindowTest::pageWithoutItems()
{
    QFETCH(QString, markup);
    QFETCH(bool, busy);
    WindowFixture f(true);
    FakeBrowser::Document page;
    page.address = QStringLiteral("https://shop123.taobao.com/");
    page.markup = markup;
    f.browsingPane()->document = page;
    f.browsingPane()->busy = busy;
    const QStringList navigated = f.browsingPane()->navigations;

    f.find<QAction>("actItemLinks")->trigger();
    auto* dialog = f.window->findChild<ItemBatchDialog*>(QStringLiteral("itemBatch"));
    QVERIFY(dialog);
    auto* note = Find<QLabel>(dialog, "itemLinksNote");
    QTRY_COMPARE(note->text(), QStringLiteral("本页没有找到宝贝链接（列表随滚动加载时，请先自动滚屏）"));
    QCOMPARE(dialog->addressText(), QString());
    QVERIFY(Find<QPushButton>(dialog, "itemLinksOfPage")->isEnabled());
    QCOMPARE(f.browsingPane()->navigations, navigated);
}

// The links follow what the user typed before, from the menu and from the dialog's button alike;
// an item typed under another form of its address is not added again.
void ItemLinksWindowTest::linksFollowWhatWasTyped()
{
    WindowFixture f(true);
    FakeBrowser::Document page;
    page.address = QStringLiteral("https://shop123.taobao.com/search.htm");
    page.markup = QStringLiteral("<a href=\"//item.taobao.com/item.htm?id=11&amp;spm=a\">a</a>"
                                 "<div data-url=\"https://detail.tmall.hk/item.htm?id=22\"></div>");
    f.browsingPane()->document = page;
    const QStringList navigated = f.browsingPane()->navigations;

    f.find<QAction>("actItemBatch")->trigger();
    auto* dialog = f.window->findChild<ItemBatchDialog*>(QStringLiteral("itemBatch"));
    QVERIFY(dialog);
    const QString typed = QStringLiteral("https://detail.tmall.com/item.htm?id=22&skuId=3");
    dialog->setAddressText(typed);
    QTest::mouseClick(Find<QPushButton>(dialog, "itemLinksOfPage"), Qt::LeftButton);
    auto* note = Find<QLabel>(dialog, "itemLinksNote");
    QTRY_COMPARE(note->text(), QStringLiteral("找到 2 个宝贝链接，其中 1 个已在列表中"));
    QCOMPARE(dialog->addressText(), typed + QStringLiteral("\nhttps://item.taobao.com/item.htm?id=11"));
    QCOMPARE(Find<QLabel>(dialog, "itemAddressNote")->text(), QStringLiteral("2 个宝贝"));
    QCOMPARE(f.browsingPane()->navigations, navigated);
}

QTEST_MAIN(ItemLinksWindowTest)
#include "test_item_links_window.moc"
