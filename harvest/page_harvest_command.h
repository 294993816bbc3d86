#pragma once

#include "command_end.h"
#include "list_rows.h"
#include "picture_source.h"

#include <QString>

#include <functional>

class Browser;
class Network;

// What the page harvest needs of the window around it: where it shows its progress, its rows and
// its count, and whether the user cancelled. Every one of them is set.
struct PageHarvestCalls {
    std::function<void()> showList;                  // the list's tab to the front
    std::function<void()> resetGauges;               // the probe gauge and the harvest gauge back to 0 %
    std::function<void(int, int)> probeProgress;     // the pictures measured of all
    std::function<void(int, int)> downloadProgress;  // the retained pictures read of all
    std::function<bool()> cancelled;
    std::function<QString()> probePath;              // the probe file, its folder made
    std::function<QString()> minimumSizeText;        // the threshold in KB, as typed
    std::function<void(const ListRows&, const PictureSource&)> fillList;
    std::function<void(const QString&)> showCount;   // the closing box with the count
    std::function<bool()> writeGallery;              // false when the user cancelled it
};

// The page harvest (② 解析图片): the pictures of the page that the browsing pane shows, as the
// harvest settings read them, measured; those larger than the threshold that the settings let
// through are listed with their sizes, the count is shown, and the gallery follows the list.
class PageHarvestCommand {
public:
    PageHarvestCommand(Network& network, Browser& pane, PageHarvestCalls calls);

    // The list's tab comes to the front whatever the page answers. Nothing when the pane holds no
    // page yet, or no picture the settings would read; Cancelled when the user cancelled the
    // measuring or the gallery, with the list perhaps filled already.
    CommandEnd run();

private:
    Network& network_;
    Browser& pane_;
    PageHarvestCalls calls_;
};
