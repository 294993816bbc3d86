#pragma once

#include "command_texts.h"
#include "item_pictures.h"
#include "picture_source.h"
#include "scrape.h"

#include <QString>

struct WebPage;

// What the item command found for an address.
struct ItemFindings {
    QString hint;               // the hint line: the page's title, and a note when the pane's page was read
    ItemPictures pictures;
    PictureSource source;       // the page read, with its referrer policies
    ExtractedAddresses blocks;  // the blocks that the marketplace's markers cut out of the fetched page
    ItemOutcome outcome;        // how it went, the count of pictures aside
};

// Reads the page fetched from the address.
ItemFindings FindItemPictures(const WebPage& page, const QString& address, bool realStructure);

// Whether the browsing pane's page is to be read in place of the fetched one: with the real
// structure read, when the fetched page held no main picture while the pane, at shownAddress, shows
// the same item. A marketplace often answers a fetch without the user's login with a login page,
// while the pane shows the item to the logged-in user. The fixed-marker reading leaves the pane alone.
bool WantsShownPage(const ItemFindings& fetched, const QString& address, bool realStructure, const QString& shownAddress);

// The findings of the pane's page (its markup and address) when it is an item page; else those
// fetched, as they are.
ItemFindings WithShownPage(const ItemFindings& fetched, const QString& shownHtml, const QString& shownAddress,
                           bool realStructure);
