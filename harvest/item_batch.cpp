#include "item_batch.h"

#include "download.h"
#include "failure_reasons.h"
#include "item_description.h"
#include "item_manifest.h"
#include "network.h"
#include "page_policies.h"
#include "page_text.h"
#include "transfer.h"
#include "web_page.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

namespace {

// One answer held whole, as FetchAll keeps it: an item page or its description.
struct Answer : FetchResult {
    std::unique_ptr<TransferStream> stream;
    bool ended = false;
};

void Fetch(Network& network, Answer& answer, const QString& address, const FetchOptions& options,
           const std::function<void()>& ended)
{
    const StreamHandlers handlers = GatheringHandlers([&answer](qsizetype) -> FetchResult& { return answer; });
    answer.stream = std::make_unique<TransferStream>(network, QStringList{address}, options, handlers, [&answer, ended] {
        answer.ended = true;
        ended();
    });
}

// Why an item without main pictures failed: a page that came (fetched or rendered) lacked them; a
// page whose server's certificate failed says so; else the page could not be opened.
QString PageFailure(bool pageCame, const TransferResult& fetch)
{
    if (pageCame)
        return QStringLiteral("页面中没有找到主图（可能需要登录或验证）");
    if (fetch.kind == TransferResult::Kind::Tls)
        return FailureReason(fetch);
    return QStringLiteral("页面未能打开");
}

// Where an item stands.
enum class Stage {
    Known,        // the target folder holds it whole already: nothing to fetch
    Page,         // its page is fetched
    Rendering,    // its page is read as the browser fallback builds it
    Description,  // the description its page names is fetched
    Naming,       // read: waits for the items before it to be given their folders
    Pictures,     // its pictures transfer
    Videos,       // its video transfers
    Ended,
};

struct Item {
    int index = 0;
    Stage stage = Stage::Page;
    CollectedItem collected;
    ItemListing listing;
    // The page with its referrer policies, for the description, the pictures and the video.
    PictureSource source;
    Answer page;
    QString fetched;       // the page's text as fetched, while the browser fallback reads it
    std::optional<QString> rendered;  // what the browser fallback read, once it has
    Answer description;
    std::unique_ptr<ItemFolderWriting> writing;
    std::unique_ptr<SaveStream> save;
    bool saved = false;  // the transfers of the current stage ended
    QString folder;      // the planned folder
    std::optional<ExistingItem> existing;  // the folder of the target folder that holds part of it
    ItemManifest manifest;                 // what its folder's manifest says, files aside
};

} // namespace

namespace item_batch_detail {

class Pipeline final {
public:
    Pipeline(const ItemCollectorServices& services, const QStringList& addresses, const QString& targetFolder,
             const ItemBatchObserver& observer, const BatchPacing& pacing, ExistingItems existing,
             std::function<void()> ended)
        : network_(*services.network), renderPage_(services.renderPage), cancel_(services.cancel), addresses_(addresses),
          targetFolder_(targetFolder), observer_(observer),
          underWay_(PacingWithin(pacing.itemsAtOnce, pacing.pauseSeconds).itemsAtOnce),
          pauseMs_(PacingWithin(pacing.itemsAtOnce, pacing.pauseSeconds).pauseSeconds * 1000), whenEnded_(std::move(ended))
    {
        // A cancel during a pause, when nothing transfers, ends the batch too.
        QObject::connect(&network_, &Network::transfersCancelled, &guard_, [this] { later(); });
        if (cancel_)
            QObject::connect(cancel_.data(), &CancelScope::cancelRequested, &guard_, [this] { later(); });
        pause_.setSingleShot(true);
        QObject::connect(&pause_, &QTimer::timeout, &guard_, [this] { later(); });
        // The items that the target folder holds, read once.
        if (existing == ExistingItems::Resume && QFileInfo(targetFolder).isDir())
            existing_ = FindExistingItems(targetFolder);
    }

    // Begins the first items; the rest follows in the event loop.
    void start() { later(); }

    const QList<CollectedItem>& ended() const { return ended_; }

private:
    // The network's transfers or the batch's are cancelled.
    bool cancelled() const { return network_.cancelled() || (cancel_ && cancel_->cancelled()); }

    bool done() const { return items_.empty() && (next_ >= addresses_.size() || cancelled()); }

    // Moves every item on as far as it can go. Called again from within (by an observer it tells),
    // it only asks for one more round.
    void advance()
    {
        if (advancing_) {
            again_ = true;
            return;
        }
        advancing_ = true;
        do {
            again_ = false;
            step();
        } while (again_);
        advancing_ = false;
        // Told from the event loop, so that whoever is told may let the batch go.
        if (done() && !endTold_) {
            endTold_ = true;
            QMetaObject::invokeMethod(&guard_, [this] { whenEnded_(); }, Qt::QueuedConnection);
        }
    }

    // advance() from the event loop, once, after the handler that asks for it.
    void later()
    {
        if (scheduled_)
            return;
        scheduled_ = true;
        QMetaObject::invokeMethod(&guard_, [this] {
            scheduled_ = false;
            advance();
        }, Qt::QueuedConnection);
    }

    void step()
    {
        while (int(items_.size()) < underWay_ && next_ < addresses_.size() && !cancelled() && paused() == 0)
            begin(int(next_++));
        bool earlierNamed = true;  // every item before this one has its folder's name
        for (std::unique_ptr<Item>& item : items_) {
            const Stage before = item->stage;
            moveOn(*item, earlierNamed);
            // A stage that ends at once (nothing to fetch) lets the item, or the next, go on.
            if (item->stage != before)
                again_ = true;
            if (item->stage == Stage::Ended && before != Stage::Ended && observer_.whole)
                observer_.whole(item->index, item->collected);
            earlierNamed = earlierNamed && item->stage != Stage::Page && item->stage != Stage::Rendering
                           && item->stage != Stage::Description && item->stage != Stage::Naming;
        }
        while (!items_.empty() && items_.front()->stage == Stage::Ended) {
            std::unique_ptr<Item> item = std::move(items_.front());
            items_.pop_front();
            ended_.append(item->collected);
            if (observer_.finished)
                observer_.finished(item->index, item->collected);
            // Its streams have ended; none of their handlers is on the stack here.
            item.reset();
        }
        // Room for the next items, unless they wait for the pause.
        if (int(items_.size()) < underWay_ && next_ < addresses_.size() && !cancelled()) {
            if (const qint64 left = paused(); left == 0)
                again_ = true;
            else if (!pause_.isActive())
                pause_.start(int(left));
        }
    }

    // How long the next item still waits for the pause after the last one began; 0: it may begin.
    qint64 paused() const
    {
        if (pauseMs_ == 0 || !lastBegan_.isValid())
            return 0;
        return std::max<qint64>(0, pauseMs_ - lastBegan_.elapsed());
    }

    // The marketplace asked to slow down: no more than one item under way from now on.
    void slowDown(Item& item, SlowDown why)
    {
        if (why == SlowDown::None || slowed_)
            return;
        slowed_ = true;
        underWay_ = 1;
        item.collected.slowDown = SlowDownText(why);
    }

    void begin(int index)
    {
        auto item = std::make_unique<Item>();
        item->index = index;
        item->collected.address = addresses_[index];
        lastBegan_.start();
        if (observer_.started)
            observer_.started(index);
        // Taken: the same item twice in a batch never writes into one folder from two places.
        if (const auto known = existing_.find(ItemKey(item->collected.address)); known != existing_.end()) {
            item->existing = *known;
            existing_.erase(known);
            // An item whose folder holds every file whole asks for nothing, not even its page.
            if (const ExistingItem& whole = *item->existing; ItemStandsWhole(whole)) {
                CollectedItem& collected = item->collected;
                collected.title = whole.manifest.title;
                collected.folder = whole.folder;
                collected.counts = ManifestCounts(whole.manifest);
                collected.types = ManifestTypes(whole.manifest);
                collected.present = true;
                item->stage = Stage::Known;
                items_.push_back(std::move(item));
                return;
            }
        }
        FetchOptions options{QString::fromUtf16(kPageUserAgent), /*errorStatusFails=*/false, {}};
        options.body = BodyKind::Page;
        options.cancel = cancel_;
        Fetch(network_, item->page, item->collected.address, options, [this] { later(); });
        items_.push_back(std::move(item));
    }

    bool stopped(Item& item)
    {
        if (cancelled())
            item.collected.cancelled = true;
        return item.collected.cancelled;
    }

    void moveOn(Item& item, bool earlierNamed)
    {
        switch (item.stage) {
        case Stage::Known:
            item.stage = Stage::Ended;
            break;
        case Stage::Page:
            if (item.page.ended)
                read(item);
            break;
        case Stage::Rendering:
            if (item.rendered)
                readRendered(item);
            break;
        case Stage::Description:
            if (item.description.ended)
                readDescription(item);
            break;
        case Stage::Naming:
            if (earlierNamed)
                name(item);
            break;
        case Stage::Pictures:
            if (item.saved)
                startVideos(item);
            break;
        case Stage::Videos:
            if (item.saved)
                end(item);
            break;
        case Stage::Ended:
            break;
        }
    }

    // The page is in: read it as it is built, else as the browser fallback renders it.
    void read(Item& item)
    {
        CollectedItem& collected = item.collected;
        // An error status is the server's answer: no browser reads an item out of it.
        if (const int status = item.page.result.status; status >= 400 && !stopped(item)) {
            slowDown(item, SlowDownOf(status, {}));
            item.page.body.clear();
            collected.failure = QStringLiteral("页面未能打开（%1）").arg(status);
            item.stage = Stage::Ended;
            return;
        }
        const QString fetched = item.page.tooLarge ? QString() : DecodePageText(item.page.body, item.page.contentType);
        item.page.body.clear();
        item.listing = ReadItemListing(fetched, collected.address);
        item.source = PictureSource(collected.address, PageReferrerPolicies(fetched, item.page.referrerPolicy));
        if (item.listing.mainPictures.isEmpty() && renderPage_ && !stopped(item)) {
            // The other items' transfers go on while the browser reads this one.
            item.stage = Stage::Rendering;
            item.fetched = fetched;
            Item* waiting = &item;
            renderPage_(collected.address, &guard_, [this, waiting](const QString& markup) {
                waiting->rendered = markup;
                later();
            });
            return;
        }
        listed(item, fetched);
    }

    // The browser fallback read the page: what it shows stands for the fetched page when it holds
    // the item's gallery.
    void readRendered(Item& item)
    {
        const QString rendered = *std::exchange(item.rendered, std::nullopt);
        ItemListing shown = ReadItemListing(rendered, item.collected.address);
        if (!shown.mainPictures.isEmpty()) {
            item.listing = std::move(shown);
            item.collected.rendered = true;
            // The page as shown keeps the answer's header, and may have set a policy of its own.
            item.source.pagePolicies |= PageReferrerPolicies(rendered);
        } else if (item.listing.title.isEmpty()) {
            item.listing.title = shown.title;
        }
        listed(item, std::exchange(item.fetched, QString()));
    }

    // The item's page is read, fetched or as the browser built it.
    void listed(Item& item, const QString& fetched)
    {
        CollectedItem& collected = item.collected;
        collected.title = item.listing.title;
        if (stopped(item)) {
            item.stage = Stage::Ended;
            return;
        }
        if (item.listing.mainPictures.isEmpty()) {
            slowDown(item, SlowDownOf(item.page.result.status, fetched));
            collected.failure = PageFailure(!fetched.isEmpty() || collected.rendered, item.page.result);
            item.stage = Stage::Ended;
            return;
        }
        // The description: the pictures that the page holds, else those of the answer it names,
        // fetched with the page as Referer, held to the limit of a page.
        if (!item.listing.descriptionAddress.isEmpty() && item.listing.descriptionPictures.isEmpty()) {
            FetchOptions options{QString::fromUtf16(kPageUserAgent), /*errorStatusFails=*/true, item.source};
            options.body = BodyKind::Page;
            options.cancel = cancel_;
            item.stage = Stage::Description;
            Fetch(network_, item.description, item.listing.descriptionAddress, options, [this] { later(); });
            return;
        }
        item.stage = Stage::Naming;
    }

    void readDescription(Item& item)
    {
        if (item.description.ok) {
            const QString text = DecodePageText(item.description.body, item.description.contentType);
            item.listing.descriptionPictures = ReadDescriptionPictures(text, item.listing.descriptionAddress);
        } else if (!stopped(item)) {
            item.collected.problems.append(QStringLiteral("详情未能读取（%1）：%2")
                                               .arg(FailureReason(item.description.result), item.listing.descriptionAddress));
        }
        item.description.body.clear();
        item.stage = stopped(item) ? Stage::Ended : Stage::Naming;
    }

    // The item's folder, named after those of the items before it; then its pictures.
    void name(Item& item)
    {
        CollectedItem& collected = item.collected;
        if (stopped(item)) {
            item.stage = Stage::Ended;
            return;
        }
        ItemFolderPlan plan = PlanItemFolder(targetFolder_, item.listing, collected.address, [this](const QString& name) {
            return named_.contains(name) || NameStands(targetFolder_, name);
        });
        if (plan.folder.isEmpty()) {
            collected.failure = QStringLiteral("没有可用的文件夹名");
            item.stage = Stage::Ended;
            return;
        }
        // An item that a folder holds part of goes on in that folder, for its missing files only.
        QHash<int, PresentFile> present;
        if (item.existing) {
            ResumedPlan resumed = ResumeItemFolder(plan, *item.existing);
            plan = std::move(resumed.plan);
            present = std::move(resumed.present);
        } else {
            named_.insert(QFileInfo(plan.folder).fileName());
        }
        item.folder = plan.folder;
        for (const ItemFile& file : plan.files)
            ++CountOf(collected.counts, file.part).listed;
        if (observer_.listed)
            observer_.listed(item.index, collected);

        item.writing = std::make_unique<ItemFolderWriting>(plan, present);
        item.stage = Stage::Pictures;
        if (plan.files.isEmpty() || !item.writing->makeFolders()) {
            item.saved = true;
            again_ = true;
            return;
        }
        // The manifest lists every file before any lands, so that a run cut off tells what is missing.
        const ItemIdentity identity = IdentityOf(collected.address);
        item.manifest = {collected.address, identity.marketplace, identity.number, collected.title, {}, {}, {}};
        writeManifest(item, kManifestUnderWay);
        const int index = item.index;
        const int total = item.writing->total();
        const int standing = item.writing->presentPictures();
        item.saved = false;
        item.save = SaveStream::Pictures(
            network_, item.writing->pictures(), item.source,
            [this, index, total, standing](int done, int) {
                if (observer_.progress)
                    observer_.progress(index, standing + done, total);
            },
            [this, &item](const QList<SavedPicture>& saved) {
                for (const SavedPicture& picture : saved) {
                    if (picture.result.status == 429)
                        slowDown(item, SlowDown::TooManyRequests);
                }
                item.writing->picturesSaved(saved);
                writeManifest(item, kManifestUnderWay);
                item.saved = true;
                later();
            },
            StoreUse::Drop, cancel_);
    }

    void startVideos(Item& item)
    {
        item.stage = Stage::Videos;
        if (!item.writing || item.writing->videos().isEmpty()) {
            item.saved = true;
            end(item);
            return;
        }
        const int index = item.index;
        const int total = item.writing->total();
        const int picturesDone = int(item.writing->pictures().size()) + item.writing->presentPictures();
        item.saved = false;
        item.save = SaveStream::Files(
            network_, item.writing->videos(), item.source,
            [this, index, total, picturesDone](int done, int) {
                if (observer_.progress)
                    observer_.progress(index, picturesDone + done, total);
            },
            [this, &item](const QList<SavedPicture>& saved) {
                item.writing->videosSaved(saved, network_.bodyLimit(BodyKind::Video));
                item.saved = true;
                later();
            },
            StoreUse::Drop, BodyKind::Video, cancel_);
    }

    void end(Item& item)
    {
        CollectedItem& collected = item.collected;
        stopped(item);
        if (item.writing) {
            const bool anyLanded = std::any_of(item.writing->files().cbegin(), item.writing->files().cend(),
                                               [](const WrittenFile& file) { return file.size >= 0; });
            // A folder where nothing landed goes as it did before the manifest: no file, no folder.
            if (!anyLanded)
                QFile::remove(QDir(item.folder).filePath(kManifestFileName));
            const WrittenItem written = item.writing->finish();
            collected.counts = written.counts;
            collected.types = written.types;
            collected.problems += written.failures;
            if (anyLanded)
                writeManifest(item, collected.cancelled  ? kManifestCancelled
                                    : collected.complete() ? kManifestComplete
                                                           : kManifestIncomplete);
        }
        if (QFileInfo(item.folder).isDir())
            collected.folder = item.folder;
        item.stage = Stage::Ended;
    }

    // The item's manifest as its files stand now, in the state given.
    void writeManifest(Item& item, const QString& state)
    {
        if (!item.writing)
            return;
        ItemManifest& manifest = item.manifest;
        manifest.time = QDateTime::currentDateTimeUtc();
        manifest.state = state;
        manifest.files.clear();
        for (const WrittenFile& file : item.writing->files())
            manifest.files.append({file.part, file.name, file.source, file.size, file.sha1, file.repeat});
        WriteManifest(item.folder, manifest);
    }

    Network& network_;
    const RenderItemPage renderPage_;
    const QPointer<CancelScope> cancel_;
    const QStringList addresses_;
    const QString targetFolder_;
    const ItemBatchObserver observer_;
    int underWay_;
    const qint64 pauseMs_;
    QElapsedTimer lastBegan_;  // since the last item began
    QTimer pause_;             // the end of a pause that holds the next item back
    bool slowed_ = false;

    qsizetype next_ = 0;                      // the next address to begin
    std::deque<std::unique_ptr<Item>> items_;  // the items under way, in order
    QList<CollectedItem> ended_;
    QSet<QString> named_;                     // the folder names given in this batch
    QHash<QString, ExistingItem> existing_;   // the items the target folder held at the start, by ItemKey
    bool advancing_ = false;
    bool again_ = false;
    bool scheduled_ = false;
    bool endTold_ = false;
    const std::function<void()> whenEnded_;
    QObject guard_;  // the context of the queued rounds: none outlives the pipeline
};

} // namespace item_batch_detail

ItemBatch::ItemBatch(const ItemCollectorServices& services, const QStringList& addresses, const QString& targetFolder,
                     const ItemBatchObserver& observer, const BatchPacing& pacing, ExistingItems existing, QObject* parent)
    : QObject(parent), cancel_(services.cancel ? services.cancel : new CancelScope(this))
{
    ItemCollectorServices own = services;
    own.cancel = cancel_;
    pipeline_ = std::make_unique<item_batch_detail::Pipeline>(own, addresses, targetFolder, observer, pacing, existing, [this] {
        finished_ = true;
        emit finished();
    });
}

ItemBatch::~ItemBatch() = default;

void ItemBatch::start()
{
    if (started_)
        return;
    started_ = true;
    pipeline_->start();
}

void ItemBatch::cancel()
{
    cancel_->cancel();
}

const QList<CollectedItem>& ItemBatch::items() const
{
    return pipeline_->ended();
}
