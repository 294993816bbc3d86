#pragma once

#include <QString>
#include <QStringList>

struct Marketplace;

// The marketplace of an item page: by the name in its title (Taobao first, then Tmall, then 1688's
// 阿里巴巴), else by the host of its http or https address (taobao.com, tmall.com, 1688.com and
// their subdomains, never a look-alike such as eviltaobao.com); nothing for none of them.
const Marketplace* MarketplaceOfPage(const QString& title, const QString& address);

// An item's pictures as rows of the list: each "http://" + host + path, at full size.
struct ItemPictures {
    QStringList mainPictures;    // the thumbnail strip's, in order
    QStringList colourPictures;  // the colour block's, in order
};

// The item's pictures as the marketplace's fixed markers give them, the item command's reading
// unless the user asks for the page's real structure: the text from the strip's start marker to
// its end marker and the text from the colour block's start marker to its end marker (GetBetween
// each), scanned one after the other as one block by ExtractPictureAddresses; each piece it finds
// becomes a row "http:/" + piece, in order. Because the two blocks are scanned as one text, a run
// may go on from the strip into the colour block: the rows come as one list.
QStringList ReadFixedMarkerRows(const QString& page, const Marketplace& market);

// Reads the item's main and colour pictures out of the page's markup with the marketplace's
// blocks, one address per element, originals for renditions, and the page's embedded lists when
// a block gives none.
// - Strip: the element whose id is J_UlThumb, from its start tag to the first </ul> (Taobao: or
//   the first <script>, whichever comes first). Colour block: the first <dl> whose class list holds
//   the marketplace's colour class, to the first </dl>. A block that is never closed gives nothing.
// - Each <img> gives data-src, else data-ks-lazyload, else src (never a data: address); any other
//   element, or an <img> without these, gives the url(...) of a background in its style.
// - Fallbacks: Taobao's auctionImages array or Tmall's propertyPics "default" entry for the main
//   pictures, the other propertyPics entries in order for the colour pictures.
// Runs in time linear in the page.
ItemPictures ReadItemPictures(const QString& page, const Marketplace& market);

// The list row for one address found in an item page: "http://" + host + path of its original
// (OriginalPictureAddress), for an address written "//host/path", "http://host/path" or
// "https://host/path" (blanks around it, any query and fragment left out). Empty for anything
// else: relative, data: or javascript: addresses, a host of other characters than letters,
// digits, "-", "." and a ":port", a path holding blanks, control characters or any of "\"<>\\`{}|^",
// and, as the fixed-marker reading always did, an address whose "/host/path" has 20 characters
// or fewer.
QString ItemPictureRow(const QString& address);
