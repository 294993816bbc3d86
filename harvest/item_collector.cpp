/*
 * Collects a single item by running a batch of one address: the batch's callbacks are passed on to
 * the observer without their index, and the list that comes back is reduced to its first entry.
 */
#include "item_collector.h"

#include "item_pipeline.h"

CollectedItem CollectItem(const ItemCollectorServices& services, const QString& address, const QString& targetFolder,
                          const ItemCollectorObserver& observer)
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
    // The network's transfers were cancelled before the item began.
    CollectedItem item;
    // The address is kept, so the caller can still tell which item was cancelled.
    item.address = address;
    item.cancelled = true;
    return item;
}
