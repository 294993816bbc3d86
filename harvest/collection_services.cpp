/*
 * Wires the page reader, its lazily made browser page and one shared cancel scope together, and
 * hands them out as the services of a collection. A render request goes to the reader, which calls
 * back here when it needs a page of its own or is about to read.
 */
#include "collection_services.h"

#include "browser.h"
#include "cancel_scope.h"
#include "item_page_browser.h"

#include <QLayout>
#include <QWidget>

CollectionServices::CollectionServices(Network& network, Browser* pane, MakePage makePage, QObject* parent)
    : QObject(parent), network_(network), makePage_(std::move(makePage)), cancel_(new CancelScope(this))
{
    ItemPageBrowser::Options waits;
    // An unset or non-numeric variable reads as 0, so the default wait stays unless a positive
    // number is given.
    if (const int ms = qEnvironmentVariableIntValue("DUDEDA_ITEM_PAGE_WAIT_MS"); ms > 0)
        waits.waitMs = ms;
    pages_ = std::make_unique<ItemPageBrowser>(
        pane,
        [this]() -> Browser* {
            if (!makePage_)
                return nullptr;
            pageHolder_ = MakeUnseenPageHolder();
            Browser* page = makePage_(pageHolder_.get());
            if (page) {
                pageHolder_->layout()->addWidget(page->widget());
                page->setSilent(true);
                pageHolder_->show();
            }
            return page;
        },
        network_, waits);
    pages_->setCancelScope(cancel_);
    pages_->setBeforeReading([this](const QString& address) {
        // Looked up at each call, so the listener may be set after construction or not at all.
        if (beforeReading_)
            beforeReading_(address);
    });
}

// The page goes before its holder, the reader before the page.
CollectionServices::~CollectionServices()
{
    // Done in the body, while the members that the reader's callbacks use still exist.
    pages_.reset();
    pageHolder_.reset();
}

ItemCollectorServices CollectionServices::services()
{
    // The function captures this object, so the services must not be used after it is gone.
    ItemCollectorServices services{&network_, [this](const QString& address, QObject* context,
                                                     std::function<void(const QString&)> done) {
        pages_->render(address, context, std::move(done));
    }};
    services.cancel = cancel_;
    return services;
}

void CollectionServices::resetCancel()
{
    // The scope is reset, not replaced, so services handed out earlier keep working with it.
    cancel_->reset();
}
