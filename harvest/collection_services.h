#pragma once

#include "item_collector.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Browser;
class CancelScope;
class ItemPageBrowser;
class Network;
class QWidget;

// What whole-item collection works with, set up in one place for the batch dialog and the command
// line: the network; the browser fallback, which reads the browsing pane when it shows the item and
// any other item in a page of its own, made for the first item that needs it inside an unseen holder
// (DUDEDA_ITEM_PAGE_WAIT_MS sets how long a reading may take); and the cancel scope that ends the
// batch's transfers and the fallback's waits together.
class CollectionServices final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectionServices)

public:
    // Makes a browser page with the pane's profile inside the parent; none: no page of its own.
    using MakePage = std::function<Browser*(QWidget* parent)>;

    // pane may be null (the command line has none).
    CollectionServices(Network& network, Browser* pane, MakePage makePage, QObject* parent = nullptr);
    ~CollectionServices() override;

    // Told before the fallback reads a page, with its address (the command line tells the terminal
    // what it waits for).
    void setBeforeReading(std::function<void(const QString& address)> tell) { beforeReading_ = std::move(tell); }

    // The services for an ItemBatch, with this cancel scope.
    ItemCollectorServices services();
    CancelScope* cancelScope() const { return cancel_; }
    // A new batch: the cancel of the one before is taken back.
    void resetCancel();

private:
    Network& network_;
    MakePage makePage_;
    CancelScope* cancel_ = nullptr;
    std::unique_ptr<QWidget> pageHolder_;
    std::unique_ptr<ItemPageBrowser> pages_;
    std::function<void(const QString&)> beforeReading_;
};
