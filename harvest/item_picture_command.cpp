#include "item_picture_command.h"

#include "browser.h"
#include "command_texts.h"
#include "harvest_settings.h"
#include "item_address.h"
#include "item_findings.h"
#include "picture_info.h"
#include "web_address.h"
#include "web_page.h"

ItemPictureCommand::ItemPictureCommand(Network& network, Browser& pane, ItemPageTexts& texts, ItemPictureCalls calls)
    : network_(network), pane_(pane), texts_(texts), calls_(std::move(calls))
{
}

CommandEnd ItemPictureCommand::run(const QString& typed)
{
    const QString address = CompletedItemAddress(typed);
    if (!IsWebAddress(address)) {
        calls_.tell(NotWebAddressMessage());  // nothing fetched: the list stays
        return CommandEnd::Nothing;
    }
    const bool realStructure = LoadHarvestSettings().tolerantItemPages;
    const WebPage page = FetchWebPage(network_, address);
    if (calls_.cancelled())
        return CommandEnd::Cancelled;
    texts_.page = page.text;
    const ItemFindings found = FindItemPictures(page, address, realStructure, pane_);
    calls_.showHint(found.hint);
    texts_.block = found.blocks.cleanedBlock;
    texts_.lines = found.blocks.lineText;

    const ListRows rows = ItemRows(found.pictures);
    calls_.fillList(rows, found.source);
    const std::optional<QList<PictureProbe>> probes = calls_.writeGallery();
    if (!probes)
        return CommandEnd::Cancelled;
    calls_.showList();

    ItemOutcome outcome = found.outcome;
    outcome.found = int(rows.addresses.size());
    QList<QSize> pixels;
    for (const PictureProbe& probe : *probes) {
        if (probe.size < 0)
            outcome.failures.append(probe.result);
        else
            pixels.append(ReadPictureFileInfo(probe.path).size);
    }
    // A hint only: the rows stay as the fixed markers found them.
    outcome.betterWithRealStructure = !realStructure && ItemRowsLookIncomplete(rows.addresses, pixels);
    calls_.tell(ItemMessage(outcome));
    return CommandEnd::Done;
}
