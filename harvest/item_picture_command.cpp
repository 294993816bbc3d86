/*
 * Runs the item command as a chain of callbacks. start completes the address and fetches the page;
 * pageFetched looks for pictures in it and may turn to the pane's markup; found publishes the
 * texts and rows and starts the gallery; galleryShown turns the gallery's probes into the closing
 * message. What a later stage needs waits in members, as each stage returns before the next one
 * runs.
 */
#include "item_picture_command.h"

#include "browser.h"
#include "harvest_settings.h"
#include "item_address.h"
#include "network.h"
#include "picture_info.h"
#include "web_address.h"

ItemPictureCommand::ItemPictureCommand(Network& network, Browser& pane, ItemPageTexts& texts, ItemPictureCalls calls,
                                       CancelScope& cancel, Fail fail, QObject* parent)
    : AsyncCommand(cancel, std::move(fail), parent), network_(network), pane_(pane), texts_(texts), calls_(std::move(calls))
{
}

ItemPictureCommand::~ItemPictureCommand() = default;

void ItemPictureCommand::start(const QString& typed, const QString& probePath)
{
    step([&] {
        address_ = CompletedItemAddress(typed);
        probePath_ = probePath;
        if (!IsWebAddress(address_)) {
            calls_.tell(NotWebAddressMessage());  // nothing fetched: the list stays
            return end(CommandEnd::Nothing);
        }
        // Read once and kept, so that the fetched page, the pane's page and the closing hint go by
        // the same setting even if it changes while the command runs.
        realStructure_ = LoadHarvestSettings().tolerantItemPages;
        fetch_ = std::make_unique<WebPageFetch>(
            network_, address_, [this](const WebPage& page) { step([&] { pageFetched(page); }); }, &cancelScope());
    });
}

void ItemPictureCommand::pageFetched(const WebPage& page)
{
    if (cancelled())
        return end(CommandEnd::Cancelled);
    // This stays the fetched text even when the pane's markup gives the pictures: found replaces
    // only the block and its lines.
    texts_.page = page.text;
    const ItemFindings fetched = FindItemPictures(page, address_, realStructure_);
    const QString shownAddress = pane_.currentAddress();
    if (!WantsShownPage(fetched, address_, realStructure_, shownAddress))
        return found(fetched);
    // The pane's page is read as it stands, without a wait of our own. It shows the item, so no
    // markup means that it gave no answer in time.
    pane_.readDocumentHtml(network_.bodyLimit(BodyKind::Page), this, [this, fetched, shownAddress](const QString& html) {
        step([&] {
            if (html.isEmpty())
                throw PageNotResponding();
            found(WithShownPage(fetched, html, shownAddress, realStructure_));
        });
    });
}

void ItemPictureCommand::found(const ItemFindings& findings)
{
    calls_.showHint(findings.hint);
    texts_.block = findings.blocks.cleanedBlock;
    texts_.lines = findings.blocks.lineText;

    const ListRows rows = ItemRows(findings.pictures);
    rows_ = rows.addresses;
    outcome_ = findings.outcome;
    calls_.fillList(rows, findings.source);
    gallery_ = new GalleryCommand(network_, calls_.gallery, cancelScope(), failHandler(), this);
    // Connected before start, so that no end can be missed. A gallery that ends otherwise than
    // Done passes its end on, and neither showList nor the closing message follows.
    connect(gallery_, &AsyncCommand::ended, this, [this](CommandEnd galleryEnd) {
        if (galleryEnd != CommandEnd::Done)
            return end(galleryEnd);
        step([&] { galleryShown(gallery_->probes()); });
    });
    gallery_->start(rows.addresses, ProbeOptions{probePath_, findings.source});
}

void ItemPictureCommand::galleryShown(const QList<PictureProbe>& probes)
{
    calls_.showList();
    ItemOutcome outcome = outcome_;
    outcome.found = int(rows_.size());
    QList<QSize> pixels;
    for (const PictureProbe& probe : probes) {
        // A failed probe gives no pixel size, so pixels may be shorter than rows_ and its indexes
        // need not match: with the second of three rows failed, pixels[1] belongs to the third.
        if (probe.size < 0)
            outcome.failures.append(probe.result);
        else
            pixels.append(ReadPictureFileInfo(probe.path).size);
    }
    // A hint only: the rows stay as the fixed markers found them.
    outcome.betterWithRealStructure = !realStructure_ && ItemRowsLookIncomplete(rows_, pixels);
    calls_.tell(ItemMessage(outcome));
    end(CommandEnd::Done);
}
