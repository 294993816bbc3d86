#pragma once

#include "command_texts.h"
#include "item_pictures.h"
#include "picture_source.h"
#include "scrape.h"

#include <QString>

class Browser;
struct WebPage;

// What the item command found for an address.
struct ItemFindings {
    QString hint;               // the hint line: the page's title, and a note when the pane's page was read
    ItemPictures pictures;
    PictureSource source;       // the page read, with its referrer policies
    ExtractedAddresses blocks;  // the blocks that the marketplace's markers cut out of the fetched page
    ItemOutcome outcome;        // how it went, the count of pictures aside
};

// Reads the page fetched from the address. With the real structure read, and when that page held
// no pictures while the browsing pane shows the same item, the pane's page is read instead: a
// marketplace often answers a fetch without the user's login with a login page, while the pane
// shows the item to the logged-in user. The fixed-marker reading leaves the pane alone.
ItemFindings FindItemPictures(const WebPage& page, const QString& address, bool realStructure, Browser& pane);
