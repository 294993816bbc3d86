// The item links of the page in the browsing pane added to the batch dialog's list, and the wait
// of --item-links for a page whose script builds its list: over a fake browser.

#include "fake_browser.h"
#include "page_item_links.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

QString Taobao(const char* id)
{
    return QStringLiteral("https://item.taobao.com/item.htm?id=") + QLatin1String(id);
}

QString Anchor(const QString& href)
{
    return QStringLiteral("<a href=\"%1\">宝贝</a>").arg(href);
}

} // namespace

class PageItemLinksTest final : public QObject {
    Q_OBJECT

private slots:
    void addItemLinks_data();
    void addItemLinks();
    void note_data();
    void note();
    void readsTheMarkupAsItStands();
    void busyPageGivesNoLinks();
    void waitsForTheListToSettle();
    void pageThatNeverSettlesEndsAtTheLimit();
    void listThatComesLateIsWaitedFor();
};

void PageItemLinksTest::addItemLinks_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("already");
    const QString a = Taobao("1");
    const QString b = QStringLiteral("https://detail.tmall.com/item.htm?id=2");
    const QString c = QStringLiteral("https://detail.1688.com/offer/3.html");
    QTest::newRow("an empty list takes them all") << QString() << QStringList{a, b} << a + u'\n' + b << 0;
    QTest::newRow("they follow the last line")
        << QStringLiteral("https://example.com/x") << QStringList{a} << QStringLiteral("https://example.com/x\n") + a << 0;
    QTest::newRow("a list ending in a line break gets no blank line")
        << QStringLiteral("https://example.com/x\n") << QStringList{a} << QStringLiteral("https://example.com/x\n") + a << 0;
    QTest::newRow("an item the list holds is not added again")
        << a + u'\n' << QStringList{a, b} << a + u'\n' + b << 1;
    QTest::newRow("the same item under tracking parameters, without scheme or on tmall.hk counts as held")
        << QStringLiteral("item.taobao.com/item.htm?spm=a1z10&id=1\n  https://detail.tmall.hk/item.htm?id=2&skuId=5  ")
        << QStringList{a, b, c}
        << QStringLiteral("item.taobao.com/item.htm?spm=a1z10&id=1\n  https://detail.tmall.hk/item.htm?id=2&skuId=5  \n") + c
        << 2;
    QTest::newRow("all held: the list stays as typed") << b + u'\n' + a << QStringList{a, b} << b + u'\n' + a << 2;
    QTest::newRow("no links: the list stays as typed") << a << QStringList{} << a << 0;
}

void PageItemLinksTest::addItemLinks()
{
    QFETCH(QString, list);
    QFETCH(QStringList, links);
    const ItemLinksAdded added = AddItemLinks(list, links);
    QTEST(added.text, "text");
    QCOMPARE(added.found, int(links.size()));
    QTEST(added.already, "already");
}

void PageItemLinksTest::note_data()
{
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("already");
    QTest::addColumn<QString>("note");
    QTest::newRow("none on the page: scroll first") << 0 << 0
                                                  << QStringLiteral("本页没有找到宝贝链接（列表随滚动加载时，请先自动滚屏）");
    QTest::newRow("some held") << 12 << 3 << QStringLiteral("找到 12 个宝贝链接，其中 3 个已在列表中");
    QTest::newRow("all new") << 5 << 0 << QStringLiteral("找到 5 个宝贝链接，其中 0 个已在列表中");
}

void PageItemLinksTest::note()
{
    QFETCH(int, found);
    QFETCH(int, already);
    ItemLinksAdded added;
    added.found = found;
    added.already = already;
    QTEST(ItemLinksNote(added), "note");
}

// The links come from the markup as the browser shows it, once each, in page order; the page is
// neither navigated nor asked twice, and the answer comes on the event loop, not inside the call.
void PageItemLinksTest::readsTheMarkupAsItStands()
{
    FakeBrowser browser(nullptr);
    FakeBrowser::Document page;
    page.address = QStringLiteral("https://shop123.taobao.com/search.htm");
    page.markup = Anchor(QStringLiteral("//item.taobao.com/item.htm?id=7&amp;spm=a")) + Anchor(QStringLiteral("https://shop123.taobao.com/"))
        + QStringLiteral("<li data-href=\"https://detail.1688.com/offer/9.html?spm=b\"></li>") + Anchor(Taobao("7"));
    browser.document = page;
    QObject context;
    std::optional<QStringList> links;
    ReadItemLinksOfPage(browser, &context, [&links](const QStringList& found) { links = found; });
    QVERIFY(!links.has_value());
    QTRY_VERIFY(links.has_value());
    QCOMPARE(*links, (QStringList{Taobao("7"), QStringLiteral("https://detail.1688.com/offer/9.html")}));
    QCOMPARE(browser.navigations, QStringList{});
    QCOMPARE(browser.markupReads, 1);
}

// A page busy with its own script gives no links, and the reading still ends.
void PageItemLinksTest::busyPageGivesNoLinks()
{
    FakeBrowser browser(nullptr);
    FakeBrowser::Document page;
    page.markup = Anchor(Taobao("7"));
    browser.document = page;
    browser.busy = true;
    QObject context;
    std::optional<QStringList> links;
    ReadItemLinksOfPage(browser, &context, [&links](const QStringList& found) { links = found; });
    QTRY_VERIFY(links.has_value());
    QCOMPARE(*links, QStringList{});
}

// A list that the page's script builds in rounds is read once it stopped growing, not at its
// first round.
void PageItemLinksTest::waitsForTheListToSettle()
{
    FakeBrowser browser(nullptr);
    FakeBrowser::Document page;
    page.markup = Anchor(Taobao("1"));
    browser.document = page;
    QTimer::singleShot(150, &browser, [&browser] { browser.document->markup += Anchor(Taobao("2")); });
    QTimer::singleShot(450, &browser, [&browser] { browser.document->markup += Anchor(Taobao("3")); });
    SettledItemLinks links(browser, {.waitMs = 10'000, .pollMs = 50, .settleMs = 500});
    QSignalSpy finished(&links, &SettledItemLinks::finished);
    links.start();
    QVERIFY(finished.wait(10'000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toStringList(), (QStringList{Taobao("1"), Taobao("2"), Taobao("3")}));
    QVERIFY(browser.markupReads > 3);
}

// A page that keeps adding links is read as it stands when the wait ends.
void PageItemLinksTest::pageThatNeverSettlesEndsAtTheLimit()
{
    FakeBrowser browser(nullptr);
    FakeBrowser::Document page;
    browser.document = page;
    int next = 1;
    QTimer grow;
    QObject::connect(&grow, &QTimer::timeout, &browser, [&] {
        browser.document->markup += Anchor(Taobao(QByteArray::number(next++).constData()));
    });
    grow.start(40);
    SettledItemLinks links(browser, {.waitMs = 800, .pollMs = 50, .settleMs = 300});
    QSignalSpy finished(&links, &SettledItemLinks::finished);
    links.start();
    QVERIFY(finished.wait(10'000));
    grow.stop();
    QVERIFY(!finished.first().first().toStringList().isEmpty());
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
}

// A page without links at first (its list still on its way from the server) is waited for longer
// than the list's growth: the list that comes after a moment is read.
void PageItemLinksTest::listThatComesLateIsWaitedFor()
{
    FakeBrowser browser(nullptr);
    FakeBrowser::Document page;
    page.markup = QStringLiteral("<div id=\"list\">加载中…</div>");
    browser.document = page;
    QTimer::singleShot(600, &browser, [&browser] { browser.document->markup += Anchor(Taobao("1")) + Anchor(Taobao("2")); });
    SettledItemLinks links(browser, {.waitMs = 10'000, .pollMs = 50, .settleMs = 300, .emptySettleMs = 1'500});
    QSignalSpy finished(&links, &SettledItemLinks::finished);
    links.start();
    QVERIFY(finished.wait(10'000));
    QCOMPARE(finished.first().first().toStringList(), (QStringList{Taobao("1"), Taobao("2")}));
}

QTEST_MAIN(PageItemLinksTest)
#include "test_page_item_links.moc"
