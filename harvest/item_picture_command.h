#pragma once

#include "command_end.h"
#include "download.h"
#include "list_rows.h"
#include "picture_source.h"

#include <QString>

#include <functional>
#include <optional>

class Browser;
class Network;

// What the item command needs of the window around it: where it shows its hint, its rows and its
// closing message, and whether the user cancelled. Every one of them is set.
struct ItemPictureCalls {
    std::function<bool()> cancelled;
    std::function<void(const QString&)> showHint;
    std::function<void(const ListRows&, const PictureSource&)> fillList;
    // The gallery's probes, one per row; none when the user cancelled it.
    std::function<std::optional<QList<PictureProbe>>()> writeGallery;
    std::function<void()> showList;      // the list's tab to the front, the previews following it
    std::function<void(const QString&)> tell;
};

// What the last item command read: the item page's text, the block of its picture addresses and
// that block cut into lines.
struct ItemPageTexts {
    QString page;
    QString block;
    QString lines;
};

// The item command (采集主图): the main and colour pictures of the item page at the address,
// fetched, or read from the browsing pane when it shows the same item and the fetch gave none;
// they are listed, the gallery follows, and a message tells what was found or why nothing was,
// and which of the listed pictures could not be fetched.
class ItemPictureCommand {
public:
    // The texts read are kept in texts as soon as each is had.
    ItemPictureCommand(Network& network, Browser& pane, ItemPageTexts& texts, ItemPictureCalls calls);

    // Nothing, with a message, when the address is no web address (a marketplace's item address
    // without its scheme takes https: CompletedItemAddress); Cancelled when the user cancelled the
    // fetch or the gallery, with the list perhaps filled already.
    CommandEnd run(const QString& typed);

private:
    Network& network_;
    Browser& pane_;
    ItemPageTexts& texts_;
    ItemPictureCalls calls_;
};
