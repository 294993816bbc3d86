#pragma once

#include "async_command.h"
#include "browser.h"
#include "gallery_command.h"
#include "harvest_settings.h"
#include "harvest_addresses.h"
#include "list_rows.h"
#include "picture_source.h"

#include <QString>

#include <functional>
#include <memory>

class Network;

// What the page harvest needs of the window around it: where it shows its progress, its rows, its
// count and its gallery. Every one of them is set.
struct PageHarvestCalls {
    std::function<void()> showList;                  // the list's tab to the front
    std::function<void()> resetGauges;               // the probe gauge and the harvest gauge back to 0 %
    std::function<void(int, int)> probeProgress;     // the pictures measured of all
    std::function<void(int, int)> downloadProgress;  // the retained pictures read of all
    std::function<void(const ListRows&, const PictureSource&)> fillList;
    std::function<void(const QString&)> showCount;   // the closing box with the count
    GalleryCalls gallery;                            // the gallery that follows the list
};

// What the harvest takes from the window when it starts.
struct PageHarvestRequest {
    QString probePath;        // the probe file, its folder made
    QString minimumSizeText;  // the threshold in KB, as typed; checked once the pictures are measured
    HarvestSettings settings;
};

// The page harvest (② 解析图片): the pictures of the page that the browsing pane shows, as the
// harvest settings read them, measured; those larger than the threshold that the settings let
// through are listed with their sizes, the count is shown, and the gallery follows the list.
//
// The list's tab comes to the front whatever the page answers. It ends as Nothing when the pane
// holds no page yet, or no picture the settings would read; as Cancelled when the user cancelled
// the measuring or the gallery, with the list perhaps filled already.
class PageHarvestCommand final : public AsyncCommand {
    Q_OBJECT

public:
    PageHarvestCommand(Network& network, Browser& pane, PageHarvestCalls calls, CancelScope& cancel, Fail fail,
                       QObject* parent = nullptr);
    ~PageHarvestCommand() override;

    void start(const PageHarvestRequest& request);

private:
    void pageRead(const Browser::PictureReading& reading);
    void measured(const QList<PictureProbe>& probes);
    void listed(const QList<PictureProbe>& rows);

    Network& network_;
    Browser& pane_;
    const PageHarvestCalls calls_;
    PageHarvestRequest request_;
    QList<ImageElement> pictures_;
    QStringList addresses_;
    PictureSource source_;
    int waiting_ = 0;
    QString threshold_;  // the threshold text, checked
    HarvestChoice choice_;
    std::unique_ptr<ProbeStream> probe_;
};
