#pragma once

#include "item_folder.h"

#include <QString>
#include <QStringList>

#include <functional>

class CancelScope;
class QObject;
class Network;

// Starts reading an item page as a browser builds it and returns at once; done gets, on the event
// loop and never after context is gone, the page's markup once its script has built the item, or
// as it stands when that does not happen in time; empty when no page could be shown.
using RenderItemPage = std::function<void(const QString& address, QObject* context,
                                          std::function<void(const QString& markup)> done)>;

// What the collection of one item works with.
struct ItemCollectorServices {
    Network* network = nullptr;
    // The browser fallback for a fetched page without main pictures (a login or verification
    // page, or a shell that its script fills); none: the fetched page is all there is.
    RenderItemPage renderPage;
    // The collection's own cancel: it ends the collection's transfers as a cancel of the network's
    // does, and leaves those of other commands running. None: only the network's cancel counts.
    CancelScope* cancel = nullptr;
};

// What became of one item.
struct CollectedItem {
    QString address;
    QString title;
    QString folder;            // the item's folder, when one was written
    PartCounts counts;
    QMap<QString, int> types;  // the saved pictures by their real type's extension
    bool rendered = false;     // read from a browser page rather than the fetched answer
    bool cancelled = false;    // the collection was cancelled during the item
    bool present = false;      // the target folder held it whole already: skipped, nothing fetched
    QString failure;           // why the item gave no main picture; empty when it did
    QStringList problems;      // every file listed but not saved, and a description not read
    // Why the batch went down to one item at a time after this item (SlowDownText: the marketplace
    // answered 429, or with its check page); empty when it did not. No problem of the item's own.
    QString slowDown;

    // The item gave its main pictures and every file it listed.
    bool complete() const { return failure.isEmpty() && problems.isEmpty() && !cancelled; }
};
