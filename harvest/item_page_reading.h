#pragma once

#include "item_pictures.h"

#include <QString>

// Whether the browsing pane, showing the address shown, holds the item page of the address the
// user typed: the same host (letter case aside) and path, and the same item number (the query's
// "id"), for http and https alike. Item pages of a marketplace share one path and differ by that
// number alone, so the path would tell two items apart no better than the host.
bool ShowsSameItemPage(const QString& shown, const QString& typed);

// How the item command reads an item page.
enum class ItemReading {
    // The marketplace that the title names (MarketplaceOfTitle) and the rows of its fixed markers
    // (ReadFixedMarkerRows), all of them as main pictures. The address plays no part.
    FixedMarkers,
    // The page's real structure: the marketplace that the title or the address names
    // (MarketplaceOfPage, 1688 among them) and ReadItemPictures, with its originals and embedded
    // lists; a page whose strip gives no main picture (today's pages, built by script, fetched as a
    // shell of packed data or shown rendered, and 1688 offers, whose item is all script data) is
    // read by the whole-item reader (ReadItemListing).
    RealStructure,
};

// What the item command reads from an item page's markup, fetched from or shown at the address:
// the title, the marketplace of the page (none for another page), and the item's pictures (none
// without a marketplace).
struct ItemPage {
    QString title;
    const Marketplace* market = nullptr;
    ItemPictures pictures;
};
ItemPage ReadItemPage(const QString& html, const QString& address, ItemReading reading);

// The blocks that the marketplace's markers cut out of the page, the strip's then the colour
// block's; empty for a page of no marketplace.
QString MarkedBlocks(const QString& html, const Marketplace* market);

// Whether the page is a login or a verification page, which a marketplace often answers a fetch
// without the user's login with: a password field, a slider or a code to type, or the words and
// addresses of the marketplaces' login and verification pages.
bool IsLoginOrVerificationPage(const QString& html);
