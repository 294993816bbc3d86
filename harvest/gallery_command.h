#pragma once

#include "async_command.h"
#include "download.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class Network;

// What showing the gallery needs of the window around it; every one of them is set.
struct GalleryCalls {
    std::function<void(int done, int total)> progress;  // the pictures measured of all
    // Writes the gallery of the addresses with what their probes learnt, and shows it.
    std::function<void(const QStringList& addresses, const QList<PictureProbe>& probes)> show;
};

// The gallery of the list (预览): every listed picture measured through the probe file, then the
// page of thumbnails with their sizes written and shown. Cancelled while it measures, it leaves
// the gallery pane as it was.
class GalleryCommand final : public AsyncCommand {
    Q_OBJECT

public:
    GalleryCommand(Network& network, GalleryCalls calls, CancelScope& cancel, Fail fail, QObject* parent = nullptr);
    ~GalleryCommand() override;

    // The probes are those of ProbePictures with the options.
    void start(const QStringList& addresses, const ProbeOptions& options);
    // What the probes learnt, once it ended as Done.
    const QList<PictureProbe>& probes() const { return probes_; }

private:
    Network& network_;
    const GalleryCalls calls_;
    std::unique_ptr<ProbeStream> probe_;
    QList<PictureProbe> probes_;
};
