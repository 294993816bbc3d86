#include "item_collector.h"

#include "item_description.h"
#include "network.h"
#include "page_text.h"
#include "transfer.h"
#include "web_page.h"

#include <QFileInfo>

namespace {

// The description's pictures as its answer gives them; nothing when it could not be fetched.
std::optional<QStringList> FetchDescriptionPictures(Network& network, const QString& descriptionAddress,
                                                    const QString& page)
{
    FetchOptions options{QString::fromUtf16(kPageUserAgent), /*errorStatusFails=*/true, page};
    options.cache = CacheUse::Network;
    const QList<FetchResult> results = FetchAll(network, {descriptionAddress}, options);
    if (!results.front().ok)
        return std::nullopt;
    const QString text = DecodePageText(results.front().body, results.front().contentType);
    return ReadDescriptionPictures(text, descriptionAddress);
}

} // namespace

CollectedItem CollectItem(const ItemCollectorServices& services, const QString& address, const QString& targetFolder,
                          const ItemCollectorObserver& observer)
{
    Network& network = *services.network;
    CollectedItem item;
    item.address = address;
    const auto stopped = [&] {
        if (network.cancelled())
            item.cancelled = true;
        return item.cancelled;
    };

    // The page as the server answers it, read as it is built; a page that builds its item with
    // script, or a login page, gives no main picture that way.
    const QString fetched = GetWebPage(network, address);
    ItemListing listing = ReadItemListing(fetched, address);
    if (listing.mainPictures.isEmpty() && services.renderPage && !stopped()) {
        const QString rendered = services.renderPage(address);
        ItemListing shown = ReadItemListing(rendered, address);
        if (!shown.mainPictures.isEmpty()) {
            listing = std::move(shown);
            item.rendered = true;
        } else if (listing.title.isEmpty()) {
            listing.title = shown.title;
        }
    }
    item.title = listing.title;
    if (stopped())
        return item;
    if (listing.mainPictures.isEmpty()) {
        item.failure = fetched.isEmpty() && !item.rendered ? QStringLiteral("页面未能打开")
                                                          : QStringLiteral("页面中没有找到主图（可能需要登录或验证）");
        return item;
    }

    // The description: the pictures that the page holds, else those of the answer it names.
    if (!listing.descriptionAddress.isEmpty() && listing.descriptionPictures.isEmpty()) {
        const std::optional<QStringList> pictures =
            FetchDescriptionPictures(network, listing.descriptionAddress, address);
        if (pictures)
            listing.descriptionPictures = *pictures;
        else if (!stopped())
            item.problems.append(QStringLiteral("详情未能读取：%1").arg(listing.descriptionAddress));
    }
    if (stopped())
        return item;

    const ItemFolderPlan plan = PlanItemFolder(targetFolder, listing, address, [&targetFolder](const QString& name) {
        return QFileInfo::exists(targetFolder + QLatin1Char('/') + name);
    });
    if (plan.folder.isEmpty()) {
        item.failure = QStringLiteral("没有可用的文件夹名");
        return item;
    }
    for (const ItemFile& file : plan.files)
        ++CountOf(item.counts, file.part).listed;
    if (observer.listed)
        observer.listed(item);

    const WrittenItem written = WriteItemFolder(network, plan, address, observer.progress);
    item.counts = written.counts;
    item.types = written.types;
    item.problems += written.failures;
    if (QFileInfo(plan.folder).isDir())
        item.folder = plan.folder;
    stopped();
    return item;
}
