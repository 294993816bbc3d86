// The browser fallback of the whole-item collection through the real WebEngine: a page whose
// answer is an empty shell and whose script builds the item a moment after it loaded, read in a
// browser page of its own and in the browsing pane that shows it; the fixtures served on 127.0.0.1.

#include "e2e_support.h"
#include "item_collector.h"
#include "collect_now.h"
#include "item_listing.h"
#include "item_page_browser.h"
#include "item_site.h"
#include "network.h"
#include "web_page.h"
#include "webengine_browser.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineProfile>

#include <memory>

class ItemPageTest : public QObject {
    Q_OBJECT

private slots:
    void renderedInAPageOfItsOwn();
    void readFromThePaneShowingIt();
    void lazyDescriptionFilledByScrolling();
    void hostilePageEndsAndIsCapped();

private:
    // The reading of the address in a browser page of its own, in an unseen holder.
    static QString RenderInAPageOfItsOwn(const QString& address, ItemPageBrowser::Options options);
};

QString ItemPageTest::RenderInAPageOfItsOwn(const QString& address, ItemPageBrowser::Options options)
{
    QTemporaryDir cache;
    QWebEngineProfile profile;
    Network network(cache.path());
    std::unique_ptr<QWidget> holder;
    ItemPageBrowser pages(
        nullptr,
        [&]() -> Browser* {
            holder = MakeUnseenPageHolder();
            WebEngineBrowser* page = MakeWindowBrowser(QStringLiteral("browsingPane"), holder.get(), &profile);
            holder->layout()->addWidget(page->widget());
            holder->show();
            return page;
        },
        network, options);
    return RenderNow(pages, address);
}

void ItemPageTest::renderedInAPageOfItsOwn()
{
    ItemSite site;
    QTemporaryDir cache;
    QWebEngineProfile profile;  // off the record
    {
        Network network(cache.path());
        // What the fetch answers holds no picture of the item.
        const QString fetched = GetWebPage(network, site.scripted());
        QVERIFY(fetched.contains(QStringLiteral("atob(")));
        QCOMPARE(ReadItemListing(fetched, site.scripted()).mainPictures, QStringList{});

        std::unique_ptr<QWidget> holder;
        int made = 0;
        ItemPageBrowser pages(
            nullptr,
            [&]() -> Browser* {
                ++made;
                holder = MakeUnseenPageHolder();
                WebEngineBrowser* page = MakeWindowBrowser(QStringLiteral("browsingPane"), holder.get(), &profile);
                holder->layout()->addWidget(page->widget());
                holder->show();
                return page;
            },
            network, {20'000, 100});
        const QString markup = RenderNow(pages, site.scripted());
        const ItemListing listing = ReadItemListing(markup, site.scripted());
        QCOMPARE(listing.title, QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙"));
        const QString pictures = site.url(QStringLiteral("/img.alicdn.com/imgextra/"));
        QCOMPARE(listing.mainPictures,
                 (QStringList{pictures + QStringLiteral("i1/2206512345678/O1CN01dressA_!!2206512345678.jpg"),
                              pictures + QStringLiteral("i2/2206512345678/O1CN01dressB_!!2206512345678.jpg"),
                              pictures + QStringLiteral("i3/2206512345678/O1CN01dressC_!!2206512345678.png"),
                              pictures + QStringLiteral("i4/2206512345678/O1CN01dressD_!!2206512345678.jpg")}));
        QStringList colours;
        for (const ItemColour& colour : listing.colours)
            colours.append(colour.name);
        QCOMPARE(colours, (QStringList{QStringLiteral("蓝色碎花"), QStringLiteral("白色/米色"), QStringLiteral("黄色碎花")}));
        QCOMPARE(listing.descriptionPictures.size(), 3);
        QVERIFY(listing.videoAddress.endsWith(QStringLiteral("445566778899.mp4")));
        QCOMPARE(made, 1);
    }
}

void ItemPageTest::readFromThePaneShowingIt()
{
    ItemSite site;
    QTemporaryDir cache;
    QTemporaryDir target;
    QWebEngineProfile profile;
    {
        Network network(cache.path());
        QWidget window;
        window.resize(1200, 800);
        auto* layout = new QVBoxLayout(&window);
        WebEngineBrowser* pane = MakeWindowBrowser(QStringLiteral("browsingPane"), &window, &profile);
        layout->addWidget(pane->widget());
        window.show();
        pane->Navigate(site.scripted());
        QVERIFY(WaitForLoad(pane->view()));

        int made = 0;
        ItemPageBrowser pages(pane, [&made]() -> Browser* { ++made; return nullptr; }, network, {20'000, 100});
        const RenderItemPage render = [&pages](const QString& address, QObject* context,
                                               std::function<void(const QString&)> done) {
            pages.render(address, context, std::move(done));
        };
        const CollectedItem item = CollectItem({&network, render}, site.scripted(), target.path());
        QVERIFY2(item.complete(), qPrintable(item.failure + item.problems.join(u'\n')));
        QVERIFY(item.rendered);
        QCOMPARE(made, 0);
        int files = 0;
        for (QDirIterator it(target.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++files;
        QCOMPARE(files, 11 + 1);  // and the item's manifest
        QVERIFY(QFileInfo::exists(QDir(item.folder).filePath(QStringLiteral("item.json"))));
    }
}

// The description's parts fill only as their place comes into view (an IntersectionObserver and
// a scroll handler), and a lazy picture's data-src becomes its src there: the reading scrolls the
// page to its end before it takes the page. Read at once, the description had one picture.
void ItemPageTest::lazyDescriptionFilledByScrolling()
{
    ItemSite site;
    const QString markup = RenderInAPageOfItsOwn(site.lazyDescription(), {20'000, 100});
    const ItemListing listing = ReadItemListing(markup, site.lazyDescription());
    QCOMPARE(listing.title, QStringLiteral("北欧实木床头柜卧室简约小柜子"));
    QCOMPARE(listing.mainPictures.size(), 2);
    const QString pictures = site.url(QStringLiteral("/img.alicdn.com/imgextra/"));
    QCOMPARE(listing.descriptionPictures,
             (QStringList{pictures + QStringLiteral("i1/2207777666/O1CN01nightD1_!!2207777666.jpg"),
                          pictures + QStringLiteral("i2/2207777666/O1CN01nightD2_!!2207777666.jpg"),
                          pictures + QStringLiteral("i3/2207777666/O1CN01nightD3_!!2207777666.jpg"),
                          pictures + QStringLiteral("i4/2207777666/O1CN01nightD4_!!2207777666.jpg")}));
    // The lazy picture shows its own address now.
    QVERIFY(markup.contains(QStringLiteral(" src=\"") + site.url(QStringLiteral("/img.alicdn.com/imgextra/i4/2207777666/")).mid(5)));
}

// A page of 16 million characters that changes every 50 ms and never shows a gallery: the reading
// ends with its wait, and takes no more of the page than a fetched page may hold.
void ItemPageTest::hostilePageEndsAndIsCapped()
{
    ItemSite site;
    QElapsedTimer clock;
    clock.start();
    // A wait long enough for a loaded machine to take the page's markup at least once.
    const QString markup = RenderInAPageOfItsOwn(site.hostile(), {25'000, 250});
    QVERIFY(markup.size() <= ItemPageBrowser::kMaxRenderedMarkup);
    QVERIFY2(markup.size() > 1'000'000, qPrintable(QString::number(markup.size())));
    QVERIFY2(clock.elapsed() < 90'000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(ItemPageTest)
#include "test_item_page.moc"
