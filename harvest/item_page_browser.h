#pragma once

#include "browser.h"
#include "cancel_scope.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Network;
class QTimer;
class QWidget;

// A top-level widget for a browser page that nobody sees but that the engine counts as shown:
// a hidden page runs its script slowed down and draws no frames, and some pages build their item
// only on a frame. It has a layout for the page's widget; show it once the page is in.
std::unique_ptr<QWidget> MakeUnseenPageHolder();

// The browser fallback of the whole-item collection: an item page read as a browser of the
// program builds it, with the browsing pane's profile, cookies and proxy. The browsing pane itself
// is read when it shows the item already; any other item opens in a page of its own, made the
// first time one is needed and used for every item after.
//
// A reading waits for the gallery, then scrolls the page down step by step, as the automatic
// scrolling does, so that what the page builds only when its place comes into view (a lazy
// description, data-src that becomes src) is built; it reads the page once the view stands at the
// page's end and the description has stopped growing. The page's markup is taken only when the
// document changed since it was last taken, and never more than kMaxRenderedMarkup of it.
//
// Readings run one after another, in the order they were asked for, by signals: no reading waits
// in an event loop of its own.
class ItemPageBrowser final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemPageBrowser)

public:
    struct Options {
        int waitMs = 30'000;    // how long a reading may take in all, the scrolling too
        int pollMs = 250;       // how often the page is looked at meanwhile
        int settleMs = 1'000;   // how long the description must stay as it is at the page's end
        int scrollStep = 500;   // pixels a scroll step moves, as the automatic scrolling's default
    };

    // The most markup a reading takes of a page, in UTF-16 code units: 16 MB, as a fetched page.
    static constexpr qsizetype kMaxRenderedMarkup = 8 * 1024 * 1024;

    // The markup of a reading (see render).
    using Done = std::function<void(const QString& markup)>;

    // pane may be null; makePage makes the page of its own (owned by the caller's widgets).
    // A cancel of the network's transfers ends a reading at once.
    ItemPageBrowser(Browser* pane, std::function<Browser*()> makePage, Network& network, Options options,
                    QObject* parent = nullptr);
    ItemPageBrowser(Browser* pane, std::function<Browser*()> makePage, Network& network)
        : ItemPageBrowser(pane, std::move(makePage), network, Options{}) {}
    ~ItemPageBrowser() override;

    // Starts reading the item page at the address, after the readings asked for before, and
    // returns at once. done gets, on the event loop and never inside this call nor after context is
    // gone, the page's markup once its gallery shows (ReadItemListing finds a main picture in it)
    // and it was scrolled to its end, else as it stands when the wait ends; empty when the page
    // shows another address by then (a redirect to a login page, a load that failed).
    void render(const QString& address, QObject* context, Done done);

    // A cancel of the scope ends a reading at once too, as a cancel of the network's transfers does.
    void setCancelScope(CancelScope* cancel);
    // Told as a reading begins, with its address.
    void setBeforeReading(std::function<void(const QString& address)> tell) { beforeReading_ = std::move(tell); }

    // The page of its own, when one was made.
    Browser* page() const { return page_; }

private:
    struct Reading;
    // The next reading asked for begins, unless one runs.
    void next();
    // One look at the page of the reading under way: a glance, the markup when it changed, a
    // scroll step, or its end.
    void look();
    void glanced(const std::optional<DocumentGlance>& glance);
    void decide(const DocumentGlance& glance, bool changed, bool affordable);
    // The next look after the poll interval, or the end when the wait is over or cancelled.
    void lookAgain();
    void finish();
    bool cancelled() const;

    Browser* pane_;
    std::function<Browser*()> makePage_;
    Browser* page_ = nullptr;
    Network& network_;
    Options options_;
    QPointer<CancelScope> cancel_;
    std::function<void(const QString&)> beforeReading_;
    std::deque<std::unique_ptr<Reading>> asked_;
    std::unique_ptr<Reading> reading_;  // the reading under way
    QTimer* poll_ = nullptr;
};
