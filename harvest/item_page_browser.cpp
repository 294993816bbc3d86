#include "item_page_browser.h"

#include "browser.h"
#include "item_page_reading.h"
#include "item_listing.h"
#include "network.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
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

// What one reading keeps between its looks at the page.
struct ItemPageBrowser::Reading {
    QString address;
    QPointer<QObject> context;
    Done done;
    Browser* browser = nullptr;
    QDeadlineTimer deadline;
    QString markup;
    QString version;           // of the document when markup was taken
    bool read = false;         // markup was taken at least once
    bool shown = false;        // the browser shows the page of the address
    bool gallery = false;      // the gallery shows: the page is scrolled now
    qsizetype described = -1;  // the description's pictures in the last markup taken
    QElapsedTimer settled;     // since the view stood at the end with the description as it is
    // A page whose markup is slow to take is taken less often: never sooner after a taking than
    // three times as long as it took, and not when the wait would end before it is taken.
    qint64 takingMs = 0;
    QElapsedTimer sinceTaken;
};

ItemPageBrowser::ItemPageBrowser(Browser* pane, std::function<Browser*()> makePage, Network& network, Options options,
                                 QObject* parent)
    : QObject(parent), pane_(pane), makePage_(std::move(makePage)), network_(network), options_(options),
      poll_(new QTimer(this))
{
    poll_->setSingleShot(true);
    connect(poll_, &QTimer::timeout, this, &ItemPageBrowser::look);
    connect(&network_, &Network::transfersCancelled, this, [this] {
        if (reading_)
            finish();
    });
}

ItemPageBrowser::~ItemPageBrowser() = default;

void ItemPageBrowser::setCancelScope(CancelScope* cancel)
{
    if (cancel_)
        disconnect(cancel_.data(), nullptr, this, nullptr);
    cancel_ = cancel;
    if (cancel_)
        connect(cancel_.data(), &CancelScope::cancelRequested, this, [this] {
            if (reading_)
                finish();
        });
}

bool ItemPageBrowser::cancelled() const
{
    return network_.cancelled() || (cancel_ && cancel_->cancelled());
}

void ItemPageBrowser::render(const QString& address, QObject* context, Done done)
{
    auto reading = std::make_unique<Reading>();
    reading->address = address;
    reading->context = context;
    reading->done = std::move(done);
    asked_.push_back(std::move(reading));
    // Begun from the event loop: done never runs inside this call.
    QMetaObject::invokeMethod(this, &ItemPageBrowser::next, Qt::QueuedConnection);
}

void ItemPageBrowser::next()
{
    if (reading_ || asked_.empty())
        return;
    reading_ = std::move(asked_.front());
    asked_.pop_front();
    Reading& reading = *reading_;
    if (beforeReading_)
        beforeReading_(reading.address);
    reading.deadline = QDeadlineTimer(options_.waitMs);
    // The pane shows the item to the user, who may have logged in or passed a check there.
    if (pane_ && ShowsSameItemPage(pane_->currentAddress(), reading.address)) {
        reading.browser = pane_;
    } else {
        if (!page_ && makePage_)
            page_ = makePage_();
        if (!page_)
            return finish();
        reading.browser = page_;
        page_->Navigate(reading.address);
    }
    look();
}

void ItemPageBrowser::look()
{
    if (!reading_)
        return;
    Reading& reading = *reading_;
    // Until the page of the address stands, the browser may still hold the one before.
    reading.shown = ShowsSameItemPage(reading.browser->currentAddress(), reading.address);
    if (!reading.shown)
        return lookAgain();
    reading.browser->glanceLater(this, [this](const std::optional<DocumentGlance>& glance) { glanced(glance); });
}

void ItemPageBrowser::glanced(const std::optional<DocumentGlance>& glance)
{
    if (!reading_)
        return;
    if (!glance)
        return lookAgain();  // a page busy with its own script answers at a later look
    Reading& reading = *reading_;
    const bool changed = !reading.read || glance->version.isEmpty() || glance->version != reading.version;
    const bool affordable = !reading.read
        || (reading.sinceTaken.elapsed() >= 3 * reading.takingMs && reading.deadline.remainingTime() > reading.takingMs);
    if (!changed || !affordable)
        return decide(*glance, changed, affordable);
    auto taking = std::make_shared<QElapsedTimer>();
    taking->start();
    reading.browser->readDocumentHtml(kMaxRenderedMarkup, this, [this, glance = *glance, taking](const QString& markup) {
        if (!reading_)
            return;
        Reading& reading = *reading_;
        if (markup.isEmpty())
            return lookAgain();  // no answer in time
        reading.takingMs = taking->elapsed();
        reading.sinceTaken.start();
        reading.markup = markup;
        reading.version = glance.version;
        reading.read = true;
        const ItemListing listing = ReadItemListing(markup, reading.address);
        reading.gallery = reading.gallery || !listing.mainPictures.isEmpty();
        if (reading.gallery && listing.descriptionPictures.size() != reading.described) {
            reading.described = listing.descriptionPictures.size();
            reading.settled.invalidate();
        }
        decide(glance, true, true);
    });
}

void ItemPageBrowser::decide(const DocumentGlance& glance, bool changed, bool affordable)
{
    Reading& reading = *reading_;
    if (reading.gallery) {
        if (!glance.atEnd) {
            reading.settled.invalidate();
            reading.browser->scrollLater(0, options_.scrollStep);
        } else if (!reading.settled.isValid()) {
            reading.settled.start();
        } else if (reading.settled.elapsed() >= options_.settleMs && !(changed && !affordable)) {
            return finish();
        }
    }
    lookAgain();
}

void ItemPageBrowser::lookAgain()
{
    const Reading& reading = *reading_;
    if (reading.deadline.hasExpired() || cancelled())
        return finish();
    poll_->start(int(std::min<qint64>(options_.pollMs, std::max<qint64>(reading.deadline.remainingTime(), 1))));
}

void ItemPageBrowser::finish()
{
    poll_->stop();
    std::unique_ptr<Reading> reading = std::move(reading_);
    const QString markup = reading->shown ? reading->markup : QString();
    if (reading->context && reading->done) {
        // Told from the event loop: whoever is told may ask for the next reading at once.
        QTimer::singleShot(0, reading->context.data(), [done = std::move(reading->done), markup] { done(markup); });
    }
    // A cancel ends the readings asked for too; each looks once, as the wait is over.
    QMetaObject::invokeMethod(this, &ItemPageBrowser::next, Qt::QueuedConnection);
}
