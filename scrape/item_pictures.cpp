#include "item_pictures.h"

#include "marketplace.h"
#include "scrape.h"

const Marketplace* MarketplaceOfPage(const QString& title, const QString&)
{
    // Placeholder until the host rule is built: the title alone.
    return MarketplaceOfTitle(title);
}

ItemPictures ReadItemPictures(const QString& page, const Marketplace& market)
{
    // Placeholder until the tolerant reader is built: the fixed markers.
    ItemPictures pictures;
    for (const QString& piece : ExtractPictureAddresses(GetBetween(page, market.stripStart, market.stripEnd)).addresses)
        pictures.mainPictures.append(QStringLiteral("http:/") + piece);
    for (const QString& piece : ExtractPictureAddresses(GetBetween(page, market.colourStart, market.colourEnd)).addresses)
        pictures.colourPictures.append(QStringLiteral("http:/") + piece);
    return pictures;
}
