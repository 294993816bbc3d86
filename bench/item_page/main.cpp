// bench_item_page [WAIT_MS]: what a reading of a hostile rendered page through the whole-item
// collection's browser fallback costs. The page (tests/fixtures/items/hostile_item.html) writes 16
// million characters of text and changes every 50 ms, and never shows a gallery, so every reading
// lasts its whole wait. Two readings of it, each in a fresh load of the page, for the same wait:
// - before: the whole markup taken at every look, 250 ms apart, and read (as the fallback did);
// - now: ItemPageBrowser, which takes the markup only when the document changed, at most 16 MB.
// Prints the wall time, the CPU seconds of the program's own process (the window's thread, where
// the markup is taken and read), its resident memory peak, and the markup taken in all.

#include "browser.h"
#include "item_page_reading.h"
#include "item_listing.h"
#include "item_page_browser.h"
#include "item_site.h"
#include "network.h"
#include "process_stats.h"
#include "webengine_browser.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Figures {
    qint64 wallMs = 0;
    double cpuSeconds = 0;
    std::int64_t peakBytes = -1;
    qint64 markupTaken = 0;  // characters of markup taken from the page in all
    qsizetype lastMarkup = 0;
};

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The reading as the fallback made it: the whole markup at every look, read every time.
QString ReadBefore(Browser& page, const QString& address, int waitMs, Figures& figures)
{
    page.Navigate(address);
    const QDeadlineTimer deadline(waitMs);
    QString markup;
    for (;;) {
        if (ShowsSameItemPage(page.currentAddress(), address)) {
            try {
                markup = page.documentHtml();
                figures.markupTaken += markup.size();
                if (!ReadItemListing(markup, address).mainPictures.isEmpty())
                    return markup;
            } catch (const PageNotResponding&) {
            }
        }
        if (deadline.hasExpired())
            return markup;
        Wait(int(std::min<qint64>(250, std::max<qint64>(deadline.remainingTime(), 1))));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int waitMs = argc > 1 ? std::atoi(argv[1]) : 10'000;
    ItemSite site;
    QWebEngineProfile profile;
    std::unique_ptr<QWidget> holder = MakeUnseenPageHolder();
    WebEngineBrowser* page = MakeWindowBrowser(QStringLiteral("browsingPane"), holder.get(), &profile);
    holder->layout()->addWidget(page->widget());
    holder->show();
    Network network;

    // A first load of another page starts the renderer, so that neither reading pays for it.
    page->Navigate(site.login());
    Wait(2000);

    for (const char* way : {"now", "before"}) {
        Figures figures;
        ResetPeakResident();
        const double cpu = OwnCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QString markup;
        if (qstrcmp(way, "now") == 0) {
            ItemPageBrowser pages(nullptr, [page]() -> Browser* { return page; }, network, {waitMs, 250});
            QEventLoop reading;
            pages.render(site.hostile(), &reading, [&markup, &reading](const QString& read) {
                markup = read;
                reading.quit();
            });
            reading.exec();
        } else {
            markup = ReadBefore(*page, site.hostile(), waitMs, figures);
        }
        figures.wallMs = clock.elapsed();
        figures.cpuSeconds = OwnCpuSeconds() - cpu;
        figures.peakBytes = PeakResidentBytes();
        figures.lastMarkup = markup.size();
        std::printf("%-7s wait %d ms: wall %.1f s, own CPU %.1f s, peak resident %.0f MB, last markup %.1f M characters"
                    "%s\n",
                    way, waitMs, figures.wallMs / 1000.0, figures.cpuSeconds, figures.peakBytes / 1048576.0,
                    figures.lastMarkup / 1e6,
                    figures.markupTaken > 0 ? qPrintable(QStringLiteral(", %1 M characters taken in all")
                                                             .arg(figures.markupTaken / 1e6, 0, 'f', 1))
                                            : "");
        // The next reading starts from another page.
        page->Navigate(site.login());
        Wait(1000);
    }
    return 0;
}
