#include "page_harvest_command.h"

#include "app_error.h"
#include "command_texts.h"
#include "download.h"
#include "network.h"
#include "number_boxes.h"

PageHarvestCommand::PageHarvestCommand(Network& network, Browser& pane, PageHarvestCalls calls, CancelScope& cancel,
                                       Fail fail, QObject* parent)
    : AsyncCommand(cancel, std::move(fail), parent), network_(network), pane_(pane), calls_(std::move(calls))
{
}

PageHarvestCommand::~PageHarvestCommand() = default;

void PageHarvestCommand::start(const PageHarvestRequest& request)
{
    request_ = request;
    // The page is asked first, while its own tab is still shown: the engine puts a page whose pane
    // is hidden in the background, where it answers later. One question gives all it tells.
    const HarvestSettings& settings = request_.settings;
    pane_.readPictures(ImageQuery{settings.lazyAddresses, settings.backgrounds}, this,
                       [this](const Browser::PictureReading& reading) {
                           step([&] {
                               try {
                                   pageRead(reading);
                               } catch (...) {
                                   calls_.showList();
                                   throw;
                               }
                           });
                       });
}

void PageHarvestCommand::pageRead(const Browser::PictureReading& reading)
{
    const HarvestSettings& settings = request_.settings;
    if (!reading.answered)
        throw PageNotResponding();
    if (reading.kind == Browser::DocumentKind::Other)
        throw AppError(QStringLiteral("Interface not supported"));
    if (reading.kind == Browser::DocumentKind::None) {
        calls_.showList();
        return end(CommandEnd::Nothing);  // nothing loaded yet: nothing to harvest
    }
    calls_.resetGauges();
    if (reading.imageCount == 0 && !settings.backgrounds) {
        calls_.showList();
        return end(CommandEnd::Nothing);
    }
    // The pictures as the page held them; a page that lost some meanwhile gave fewer.
    pictures_ = reading.pictures;
    // Pictures still waiting for their lazy-loading address are missed unless the setting reads it.
    waiting_ = settings.lazyAddresses ? 0 : reading.waiting;
    addresses_ = HarvestAddresses(pictures_, settings.originals);
    // The page's and each element's referrer policies go with the addresses.
    source_ = HarvestSource(reading.address, pictures_, settings.originals);
    calls_.showList();
    if (addresses_.isEmpty() && settings.backgrounds)
        return end(CommandEnd::Nothing);

    probe_ = std::make_unique<ProbeStream>(
        network_, addresses_, ProbeOptions{request_.probePath, source_, settings.dedupe}, calls_.probeProgress,
        [this](const QList<PictureProbe>& probes) { step([&] { measured(probes); }); }, &cancelScope());
}

void PageHarvestCommand::measured(const QList<PictureProbe>& probes)
{
    if (cancelled())
        return end(CommandEnd::Cancelled);
    threshold_ = CheckedNumberText(NumberBox::SizeThreshold, request_.minimumSizeText);
    choice_ = ChooseHarvestedPictures(addresses_, probes, threshold_, request_.settings);
    probe_ = std::make_unique<ProbeStream>(
        network_, choice_.retained, ProbeOptions{request_.probePath, source_}, calls_.downloadProgress,
        [this](const QList<PictureProbe>& rows) { step([&] { listed(rows); }); }, &cancelScope());
}

void PageHarvestCommand::listed(const QList<PictureProbe>& rows)
{
    if (cancelled())
        return end(CommandEnd::Cancelled);
    const ListRows listRows = HarvestRows(choice_, rows);
    calls_.fillList(listRows, source_);

    const SettingsEffects effects{OriginalsListed(pictures_, choice_.retained), choice_.duplicates, choice_.tooSmall};
    const QString count = HarvestMessage(threshold_, int(choice_.retained.size()), choice_.failures);
    calls_.showCount(WithLines(count, {HarvestSettingsLine(request_.settings, effects), WaitingPicturesLine(waiting_)}));

    // The gallery follows the list.
    auto* gallery = new GalleryCommand(network_, calls_.gallery, cancelScope(), failHandler(), this);
    connect(gallery, &AsyncCommand::ended, this, [this](CommandEnd galleryEnd) { end(galleryEnd); });
    gallery->start(listRows.addresses, ProbeOptions{request_.probePath, source_});
}
