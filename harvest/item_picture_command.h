#pragma once

#include "async_command.h"
#include "command_texts.h"
#include "download.h"
#include "gallery_command.h"
#include "item_findings.h"
#include "list_rows.h"
#include "picture_source.h"
#include "web_page.h"

#include <QString>

#include <functional>
#include <memory>

class Browser;
class Network;

// What the item command needs of the window around it: where it shows its hint, its rows, its
// gallery and its closing message. Every one of them is set.
struct ItemPictureCalls {
    std::function<void(const QString&)> showHint;
    std::function<void(const ListRows&, const PictureSource&)> fillList;
    GalleryCalls gallery;                // the gallery that follows the list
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
//
// It ends as Nothing, with a message, when the address is no web address (a marketplace's item
// address without its scheme takes https: CompletedItemAddress); as Cancelled when the user
// cancelled the fetch or the gallery, with the list perhaps filled already.
class ItemPictureCommand final : public AsyncCommand {
    Q_OBJECT

public:
    // The texts read are kept in texts as soon as each is had.
    ItemPictureCommand(Network& network, Browser& pane, ItemPageTexts& texts, ItemPictureCalls calls,
                       CancelScope& cancel, Fail fail, QObject* parent = nullptr);
    ~ItemPictureCommand() override;

    // typed: the address as the user typed it; probePath: the probe file, its folder made.
    void start(const QString& typed, const QString& probePath);

private:
    void pageFetched(const WebPage& page);
    void found(const ItemFindings& findings);
    void galleryShown(const QList<PictureProbe>& probes);

    Network& network_;
    Browser& pane_;
    ItemPageTexts& texts_;
    const ItemPictureCalls calls_;
    QString address_;
    QString probePath_;
    bool realStructure_ = false;
    std::unique_ptr<WebPageFetch> fetch_;
    ItemOutcome outcome_;
    QStringList rows_;
    GalleryCommand* gallery_ = nullptr;
};
