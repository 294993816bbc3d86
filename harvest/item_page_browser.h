#pragma once

#include <QString>

#include <functional>
#include <memory>

class Browser;
class Network;
class QWidget;

// A top-level widget for a browser page that nobody sees but that the engine counts as shown:
// a hidden page runs its script slowed down and draws no frames, and some pages build their item
// only on a frame. It has a layout for the page's widget; show it once the page is in.
std::unique_ptr<QWidget> MakeUnseenPageHolder();

// The browser fallback of the whole-item collection: an item page read as a browser of the
// program builds it, with the browsing pane's profile, cookies and proxy. The browsing pane itself
// is read when it shows the item already; any other item opens in a page of its own, made the
// first time one is needed and used for every item after.
class ItemPageBrowser final {
public:
    struct Options {
        int waitMs = 30'000;  // how long a page may take to show its gallery
        int pollMs = 250;     // how often the page is read meanwhile
    };

    // pane may be null; makePage makes the page of its own (owned by the caller's widgets).
    // A cancel of the network's transfers ends a wait at once.
    ItemPageBrowser(Browser* pane, std::function<Browser*()> makePage, Network& network, Options options);
    ItemPageBrowser(Browser* pane, std::function<Browser*()> makePage, Network& network)
        : ItemPageBrowser(pane, std::move(makePage), network, Options{}) {}

    // The markup of the item page at the address once its gallery shows (ReadItemListing finds
    // a main picture in it), else as it stands when the wait ends; empty when the page shows
    // another address by then (a redirect to a login page, a load that failed).
    QString render(const QString& address);

    // The page of its own, when one was made.
    Browser* page() const { return page_; }

private:
    // Reads the browser until the item's gallery shows or the wait ends.
    QString waitForGallery(Browser& browser, const QString& address);

    Browser* pane_;
    std::function<Browser*()> makePage_;
    Browser* page_ = nullptr;
    Network& network_;
    Options options_;
};
