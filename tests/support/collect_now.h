#pragma once

// Whole-item collection run to its end for a test: an ItemBatch started and waited for in a local
// event loop, as a caller that has nothing else to do would.

#include "download.h"
#include "item_batch.h"
#include "item_folder.h"
#include "item_page_browser.h"
#include "network.h"

#include <QEventLoop>
#include <QTimer>

#include <optional>

// A browser fallback whose readings give what read answers, on the next turn of the event loop.
inline RenderItemPage RenderAtOnce(std::function<QString(const QString& address)> read)
{
    return [read = std::move(read)](const QString& address, QObject* context, std::function<void(const QString&)> done) {
        QTimer::singleShot(0, context, [done = std::move(done), markup = read(address)] { done(markup); });
    };
}

// The reading of the item page at the address, to its end.
inline QString RenderNow(ItemPageBrowser& browser, const QString& address)
{
    std::optional<QString> markup;
    QObject context;
    QEventLoop loop;
    browser.render(address, &context, [&markup, &loop](const QString& read) {
        markup = read;
        loop.quit();
    });
    if (!markup)
        loop.exec();
    return *markup;
}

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

// Writes the plan's files as a batch writes an item's folder: the pictures all at once (each under
// its path plus the extension of its real type, through a part file, with the item page as Referer
// and the network's cookies), then the video. Only parts with files get their folder; a folder
// left empty by failed downloads goes again, the item's folder too. progress counts the files.
inline WrittenItem WriteItemFolder(Network& network, const ItemFolderPlan& plan, const QString& referer,
                            const std::function<void(int done, int total)>& progress = {})
{
    ItemFolderWriting writing(plan);
    if (plan.files.isEmpty() || !writing.makeFolders())
        return writing.finish();

    const int total = writing.total();
    const auto pictureProgress = [&](int done, int) {
        if (progress)
            progress(done, total);
    };
    writing.picturesSaved(SavePictures(network, writing.pictures(), referer, pictureProgress));
    if (!writing.videos().isEmpty()) {
        const int picturesDone = int(writing.pictures().size());
        const auto videoProgress = [&](int done, int) {
            if (progress)
                progress(picturesDone + done, total);
        };
        // The videos' results with their reasons, as the stream gives them.
        QEventLoop loop;
        bool ended = false;
        const auto videos = SaveStream::Files(network, writing.videos(), referer, videoProgress,
                                              [&](const QList<SavedPicture>& saved) {
                                                  writing.videosSaved(saved, network.bodyLimit(BodyKind::Video));
                                                  ended = true;
                                                  loop.quit();
                                              }, StoreUse::Keep, BodyKind::Video);
        if (!ended)
            loop.exec();
    }
    return writing.finish();
}
