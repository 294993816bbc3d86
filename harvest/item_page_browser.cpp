#include "item_page_browser.h"

#include "browser.h"
#include "item_page_reading.h"
#include "item_listing.h"
#include "network.h"
#include "wait.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

std::unique_ptr<QWidget> MakeUnseenPageHolder()
{
    auto holder = std::make_unique<QWidget>();
    holder->setAttribute(Qt::WA_DontShowOnScreen);
    holder->resize(1280, 900);
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

ItemPageBrowser::ItemPageBrowser(Browser* pane, std::function<Browser*()> makePage, Network& network, Options options)
    : pane_(pane), makePage_(std::move(makePage)), network_(network), options_(options)
{
}

QString ItemPageBrowser::render(const QString& address)
{
    // The pane shows the item to the user, who may have logged in or passed a check there.
    if (pane_ && ShowsSameItemPage(pane_->currentAddress(), address))
        return read(*pane_, address);
    if (!page_ && makePage_)
        page_ = makePage_();
    if (!page_)
        return {};
    page_->Navigate(address);
    return read(*page_, address);
}

QString ItemPageBrowser::read(Browser& browser, const QString& address)
{
    const QDeadlineTimer deadline(options_.waitMs);
    QString markup;
    QString version;         // of the document when markup was taken
    bool read = false;       // markup was taken at least once
    bool shown = false;
    bool gallery = false;    // the gallery shows: the page is scrolled now
    qsizetype described = -1;  // the description's pictures in the last markup taken
    QElapsedTimer settled;   // since the view stood at the end with the description as it is
    // A page whose markup is slow to take is taken less often: never sooner after a taking than
    // three times as long as it took, and not when the wait would end before it is taken.
    qint64 takingMs = 0;
    QElapsedTimer sinceTaken;
    // The one wait of a reading: every look at the page is a step of this loop.
    for (;;) {
        // Until the page of the address stands, the browser may still hold the one before.
        shown = ShowsSameItemPage(browser.currentAddress(), address);
        if (shown) {
            try {
                const DocumentGlance glance = browser.glanceAtDocument();
                const bool changed = !read || glance.version.isEmpty() || glance.version != version;
                const bool affordable = !read
                    || (sinceTaken.elapsed() >= 3 * takingMs && deadline.remainingTime() > takingMs);
                if (changed && affordable) {
                    QElapsedTimer taking;
                    taking.start();
                    markup = browser.documentHtmlUpTo(kMaxRenderedMarkup);
                    takingMs = taking.elapsed();
                    sinceTaken.start();
                    version = glance.version;
                    read = true;
                    const ItemListing listing = ReadItemListing(markup, address);
                    gallery = gallery || !listing.mainPictures.isEmpty();
                    if (gallery && listing.descriptionPictures.size() != described) {
                        described = listing.descriptionPictures.size();
                        settled.invalidate();
                    }
                }
                if (gallery) {
                    if (!glance.atEnd) {
                        settled.invalidate();
                        browser.scrollBy(0, options_.scrollStep);
                    } else if (!settled.isValid()) {
                        settled.start();
                    } else if (settled.elapsed() >= options_.settleMs && !(changed && !affordable)) {
                        return markup;
                    }
                }
            } catch (const PageNotResponding&) {
                // A page busy with its own script answers at a later look.
            }
        }
        if (deadline.hasExpired() || network_.cancelled() || (cancel_ && cancel_->cancelled()))
            break;
        QEventLoop loop;
        QTimer::singleShot(std::min<qint64>(options_.pollMs, std::max<qint64>(deadline.remainingTime(), 1)), &loop,
                           &QEventLoop::quit);
        QObject::connect(&network_, &Network::transfersCancelled, &loop, &QEventLoop::quit);
        if (cancel_)
            QObject::connect(cancel_.data(), &CancelScope::cancelRequested, &loop, &QEventLoop::quit);
        loop.exec(WaitFlags());
    }
    return shown ? markup : QString();
}
