/*
 * Measures the listed pictures through a probe stream and, unless cancelled meanwhile, passes the
 * results on to be shown. Both the start and the stream's callback run inside step, and the
 * callback ends the command one way or the other.
 */
#include "gallery_command.h"

GalleryCommand::GalleryCommand(Network& network, GalleryCalls calls, CancelScope& cancel, Fail fail, QObject* parent)
    : AsyncCommand(cancel, std::move(fail), parent), network_(network), calls_(std::move(calls))
{
}

GalleryCommand::~GalleryCommand() = default;

void GalleryCommand::start(const QStringList& addresses, const ProbeOptions& options)
{
    step([&] {
        probe_ = std::make_unique<ProbeStream>(
            network_, addresses, options, calls_.progress,
            [this, addresses](const QList<PictureProbe>& probes) {
                step([&] {
                    if (cancelled())
                        return end(CommandEnd::Cancelled);  // the pane keeps the page it shows
                    // Stored before the command ends, so that probes() is filled for whoever hears
                    // of the end. A cancelled run leaves it untouched.
                    probes_ = probes;
                    calls_.show(addresses, probes);
                    end(CommandEnd::Done);
                });
            },
            &cancelScope());
    });
}
