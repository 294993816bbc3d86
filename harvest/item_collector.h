#pragma once

#include "item_folder.h"

#include <QString>
#include <QStringList>

#include <functional>

class CancelScope;
class Network;

// Reads an item page as a browser builds it: the page's markup once its script has built the
// item, or as it stands when that does not happen in time; empty when no page could be shown.
using RenderItemPage = std::function<QString(const QString& address)>;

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

// Stages of one item that a caller may show.
struct ItemCollectorObserver {
    // The item is read: its title and the files listed (counts' listed), before any download.
    std::function<void(const CollectedItem& item)> listed;
    // Files of the item done so far, of how many.
    std::function<void(int done, int total)> progress;
};

// Collects the whole item at the address into a folder of its own inside the target folder:
// fetches the page (with the network's cookies) and reads it as it is built (ReadItemListing);
// when that gives no main picture, reads the page as the browser fallback renders it. Fetches the
// description the page names (held to the limit of a page) when the page does not hold its
// pictures itself, and reads its pictures. Then writes the item's folder (PlanItemFolder,
// ItemFolderWriting), the video held to its own limit. The description, the pictures and the
// video name the page as Referer as far as the page's referrer policies allow (its
// Referrer-Policy header and its <meta name="referrer">, of the page as rendered too).
// An item without main pictures writes nothing. A cancel of the network's transfers ends the
// item early; what is saved by then stays.
CollectedItem CollectItem(const ItemCollectorServices& services, const QString& address, const QString& targetFolder,
                          const ItemCollectorObserver& observer = {});
