#pragma once

#include "batch_pacing.h"
#include "item_collector.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CancelScope;

// Stages of a batch's items that a caller may show, each for the item at its index among the
// addresses.
struct ItemBatchObserver {
    // The item begins: its page is asked for. Items begin in order.
    std::function<void(int index)> started;
    // The item is read: its title and the files listed, before any download.
    std::function<void(int index, const CollectedItem& item)> listed;
    // Files of the item done so far, of how many.
    std::function<void(int index, int done, int total)> progress;
    // The item's files are whole, or it failed or was cancelled: told the moment it is so, also
    // while an item before it still runs.
    std::function<void(int index, const CollectedItem& item)> whole;
    // The item ended; items end in order, each after the one before it.
    std::function<void(int index, const CollectedItem& item)> finished;
};

// What a batch does with the items that the target folder holds already (by the item.json manifests
// of its folders, read once at the start).
enum class ExistingItems {
    // An item whose folder holds every file whole is skipped without a request (CollectedItem's
    // present); one whose folder holds part of it gets only its missing or damaged files, in that folder.
    Resume,
    // Every item is collected again, into a folder of its own next to the earlier one.
    Ignore,
};

namespace item_batch_detail {
class Pipeline;
}

// The whole-item batch, a command of its own: start() begins it and returns at once; it goes on in
// the event loop that runs, tells each item's stages through the observer as they come, and emits
// finished() once after its last item ended (or the cancel took effect), from the event loop.
//
// It collects the whole item at each address, into folders of their own inside
// the target folder, as many items under way at once as the pacing says, each beginning no sooner
// than its pause after the one before it began: the pages and descriptions of the next items
// are fetched while the pictures of the ones before transfer, and the pictures of an item start as
// soon as it is read, beside those of the items before it. The network's limits hold for all of
// them together. The items still come out in order: each begins, is given its folder's name and
// ends after the one before it (a folder name given to an earlier item counts as taken). The
// browser fallback reads one page at a time while the others' transfers go on; it is for a page
// that came without the item (a login or verification page, a shell that script fills), never
// for an error status, which fails the item at once. An item page or picture answered with 429,
// or a check page in place of an item (SlowDownOf), takes the batch down to one item at a time for
// the rest of it; that item's slowDown says so. cancel() (or a cancel of the network's transfers)
// ends the items under way early (cancelled) and begins no more; what is saved by then stays; the
// transfers of other commands go on. items() are those that ended, in order: all of them unless
// cancelled. Each item's folder gets its manifest (item.json) when it is made, again when its
// pictures landed, and at its end.
class ItemBatch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemBatch)

public:
    // The batch cancels through the services' cancel scope when they name one, else through one of its own.
    ItemBatch(const ItemCollectorServices& services, const QStringList& addresses, const QString& targetFolder,
              const ItemBatchObserver& observer = {}, const BatchPacing& pacing = {},
              ExistingItems existing = ExistingItems::Resume, QObject* parent = nullptr);
    ~ItemBatch() override;

    void start();
    // Safe from an observer's call and more than once.
    void cancel();
    // The scope the batch's transfers and its browser readings end with.
    CancelScope* cancelScope() const { return cancel_; }

    bool running() const { return started_ && !finished_; }
    bool isFinished() const { return finished_; }
    // The items that ended so far, in order.
    const QList<CollectedItem>& items() const;

signals:
    void finished();

private:
    CancelScope* cancel_ = nullptr;
    std::unique_ptr<item_batch_detail::Pipeline> pipeline_;
    bool started_ = false;
    bool finished_ = false;
};
