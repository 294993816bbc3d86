#pragma once

// Whole-item collection run to its end for a test: an ItemBatch started and waited for in a local
// event loop, as a caller that has nothing else to do would.

#include "item_batch.h"

#include <QEventLoop>

// The batch over the addresses, to its end; the items that ended, in order.
inline QList<CollectedItem> CollectItems(const ItemCollectorServices& services, const QStringList& addresses,
                                         const QString& targetFolder, const ItemBatchObserver& observer = {},
                                         const BatchPacing& pacing = {}, ExistingItems existing = ExistingItems::Resume)
{
    ItemBatch batch(services, addresses, targetFolder, observer, pacing, existing);
    QEventLoop loop;
    QObject::connect(&batch, &ItemBatch::finished, &loop, &QEventLoop::quit);
    batch.start();
    if (!batch.isFinished())
        loop.exec();
    return batch.items();
}

// Stages of one item that a test may watch.
struct ItemCollectorObserver {
    // The item is read: its title and the files listed (counts' listed), before any download.
    std::function<void(const CollectedItem& item)> listed;
    // Files of the item done so far, of how many.
    std::function<void(int done, int total)> progress;
};

// One item as a batch of one collects it; cancelled when the batch's transfers were cancelled
// before it began.
inline CollectedItem CollectItem(const ItemCollectorServices& services, const QString& address, const QString& targetFolder,
                                 const ItemCollectorObserver& observer = {})
{
    ItemBatchObserver batch;
    batch.listed = [&observer](int, const CollectedItem& item) {
        if (observer.listed)
            observer.listed(item);
    };
    batch.progress = [&observer](int, int done, int total) {
        if (observer.progress)
            observer.progress(done, total);
    };
    const QList<CollectedItem> items = CollectItems(services, {address}, targetFolder, batch, PacingWithin(1, 0));
    if (!items.isEmpty())
        return items.front();
    CollectedItem item;
    item.address = address;
    item.cancelled = true;
    return item;
}
