#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One colour option of an item: its name as the page shows it and its picture at full size.
struct ItemColour {
    QString name;     // the option's title, else its text; may be empty when the page names none
    QString picture;  // an http:// or https:// address

    friend bool operator==(const ItemColour&, const ItemColour&) = default;
};

// Everything an item page says about the item's pictures. Every address is absolute (http:// or
// https://; a protocol-relative one takes the page's scheme) and, for pictures, at full size
// without query or fragment.
struct ItemListing {
    QString title;                    // the item's name: the rendered title, else the page title without its marketplace suffix
    QStringList mainPictures;         // 主图, in page order, each once
    QList<ItemColour> colours;        // 颜色图, in page order; an option without a picture is no colour
    QString descriptionAddress;       // where the description is fetched (descUrl), query kept; empty for none
    QStringList descriptionPictures;  // 详情图 written in the page itself, in order, each once
    QString videoAddress;             // the main video, an address whose path ends with ".mp4", query kept; empty for none
};

// Reads an item page's markup, as fetched or as rendered by its script, without running anything.
// pageAddress is the page's own address: it gives the scheme of protocol-relative addresses and
// tells a Taobao page from a Tmall one.
//
// Title: the text of the element whose class is ItemHeader--mainTitle--…, else a 1688 offer's
// "subject", else the <title> without its marketplace suffix (ItemTitleOfPageTitle).
//
// Main pictures, from the first of these that gives any:
// - the 2017–2020 strip: the element of id J_UlThumb to its first </ul> (on Taobao also to a
//   <script> before it), every element in it;
// - the rendered gallery: the gallery's main picture (class PicGallery--mainPic--…) first, then
//   each thumbnail (PicGallery--thumbnail--…, or a PicGallery--thumbnailPic--… outside one);
// - the script data: "item":{"images":[…]} (or headImageVO's images), auctionImages,
//   propertyPics' "default" entry, a 1688 offer's offerImgList, then its mainImage;
// - a 1688 offer's rendered gallery: each element of class od-gallery-img.
//
// Colours, from the first of these that gives any:
// - the 2017–2020 colour block (the first <dl> of class J_Prop_Color or tm-img-prop, to its
//   </dl>): each <li> option, named by its title, else its text; an option without a picture of
//   its own takes the propertyPics entry of its data-value ("1627207:28341" in ";1627207:28341;"),
//   one without a name takes skuList's name for its data-value;
// - the rendered options (SkuContent--valueItem--…) whose picture is in a
//   SkuContent--valueItemImg--… element, an img of class skuIcon or a background url(); named
//   by the option's title, else a title or the text of its first <span>, else its text;
// - skuBase's values that have an image;
// - a 1688 offer's skuProps values that have an imageUrl;
// - propertyPics' other entries, named through skuList.
//
// Description: its address from descUrl or httpsDescUrl (the latter first), else a 1688 offer's
// detailUrl; its pictures when the page holds it (class descV8-container…, id J_DivItemDesc or
// description). Both may be given.
// Video: a <video> (its src or a <source>'s) in the rendered gallery, in the 2017–2020 gallery
// (class tb-gallery or tm-gallery) or in #item-flash, else the script data's candidates (ItemData:
// a 1688 offer's first), the first whose path ends with ".mp4". A gallery that holds the video
// twice, in two encodings (/p/1/… and /p/2/… of the same video), gives the first.
// A 1688 picture is taken at full size by OfferOriginalPictureAddress as well.
//
// Classes of rendered pages are matched by their part before the second "--", never by their
// hash. Elements inside a recommendation or shop module (a class holding "recommend" or one
// whose module starts with "shop", letters folded) never count for the rendered rules. One address
// per element (ElementPictureAddress); only http, https and protocol-relative addresses count.
// Runs in time linear in the page and keeps at most 1000 options and 2000 pictures of each kind.
ItemListing ReadItemListing(const QString& markup, const QString& pageAddress);

// The part of a class name before its second "--": "PicGallery--thumbnailPic--1spSzep" gives
// "PicGallery--thumbnailPic"; a name with fewer than two "--" comes back whole.
QStringView ClassModulePrefix(QStringView className);
