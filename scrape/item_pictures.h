#pragma once

#include <QString>
#include <QStringList>

struct Marketplace;

// The marketplace of an item page: by the name in its title (Taobao first), else by the host of
// its address (taobao.com, tmall.com and their subdomains); nothing for neither.
const Marketplace* MarketplaceOfPage(const QString& title, const QString& address);

// An item's pictures as rows of the list: each "http://" + host + path, at full size.
struct ItemPictures {
    QStringList mainPictures;    // the thumbnail strip's, in order
    QStringList colourPictures;  // the colour block's, in order
};

// Reads the item's main and colour pictures out of the page's markup with the marketplace's
// blocks, one address per element, originals for renditions, and the page's embedded lists when
// a block gives none.
ItemPictures ReadItemPictures(const QString& page, const Marketplace& market);
