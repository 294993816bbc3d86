#include "page_harvest_command.h"

#include "browser.h"
#include "command_texts.h"
#include "download.h"
#include "harvest_addresses.h"
#include "harvest_settings.h"
#include "network.h"

#include <QScopeGuard>

PageHarvestCommand::PageHarvestCommand(Network& network, Browser& pane, PageHarvestCalls calls)
    : network_(network), pane_(pane), calls_(std::move(calls))
{
}

CommandEnd PageHarvestCommand::run()
{
    // The page is asked first, while its own tab is still shown: the engine puts a page whose pane
    // is hidden in the background, where it answers later.
    auto showListWhenLeaving = qScopeGuard(calls_.showList);
    if (!RequireHtmlDocument(pane_))
        return CommandEnd::Nothing;  // nothing loaded yet: nothing to harvest
    calls_.resetGauges();
    const HarvestSettings settings = LoadHarvestSettings();
    if (pane_.imageCount() == 0 && !settings.backgrounds)
        return CommandEnd::Nothing;

    // The pictures as the page holds them now; a page that loses some meanwhile gives fewer.
    const QString page = pane_.currentAddress();
    const QList<ImageElement> pictures = pane_.images(ImageQuery{settings.lazyAddresses, settings.backgrounds});
    // Pictures still waiting for their lazy-loading address are missed unless the setting reads it.
    const int waiting = settings.lazyAddresses ? 0 : pane_.waitingLazyPictures();
    const QStringList addresses = HarvestAddresses(pictures, settings.originals);
    // The page's and each element's referrer policies go with the addresses.
    const PictureSource source = HarvestSource(page, pictures, settings.originals);
    showListWhenLeaving.dismiss();
    calls_.showList();
    if (addresses.isEmpty() && settings.backgrounds)
        return CommandEnd::Nothing;

    const QList<PictureProbe> probes =
        ProbePictures(network_, addresses, {calls_.probePath(), source, settings.dedupe}, calls_.probeProgress);
    if (calls_.cancelled())
        return CommandEnd::Cancelled;
    const HarvestChoice choice = ChooseHarvestedPictures(addresses, probes, calls_.minimumSizeText(), settings);

    const QList<PictureProbe> rows =
        ProbePictures(network_, choice.retained, {calls_.probePath(), source}, calls_.downloadProgress);
    if (calls_.cancelled())
        return CommandEnd::Cancelled;
    calls_.fillList(HarvestRows(choice, rows), source);

    const SettingsEffects effects{OriginalsListed(pictures, choice.retained), choice.duplicates, choice.tooSmall};
    const QString count = HarvestMessage(calls_.minimumSizeText(), int(choice.retained.size()), choice.failures);
    calls_.showCount(WithLines(count, {HarvestSettingsLine(settings, effects), WaitingPicturesLine(waiting)}));
    if (!calls_.writeGallery())
        return CommandEnd::Cancelled;
    return CommandEnd::Done;
}
