#pragma once

#include <QString>

// The item pages of the whole-item benchmark, of two kinds.
//
// Taobao: as a 2017–2020 Taobao page builds them: a strip of main pictures, a colour block with
// named options and a description named by descUrl, every picture shown in a reduced form that the
// program takes back to its original. Addresses (on the picture server, see picture_server.h):
// /r<run>/d<delay>/item/<n>.htm?id=<id> is item n; /r<run>/d<delay>/desc/<n>.js its description;
// the pictures of item n are /r<run>/d<delay>/pic/shop/<n * kItemPictures + i>.jpg, i from 0: the
// main pictures first, then the colours', then the description's.
//
// 1688: an offer as its server sends it: no markup of the item, all of it script data assigned to
// window.context (subject, offerImgList, skuProps' option pictures, detailUrl), the description an
// offer_details answer in GBK that declares no charset; half of the pictures named by 1688's
// reduced copies (.310x310.jpg, .220x220.jpg, _.webp) that the program takes back to their
// originals. /r<run>/d<delay>/offer/<n>.html is offer n, /r<run>/d<delay>/offerdesc/<n>.js its
// description, and its pictures are /r<run>/d<delay>/pic/offer/<n * kItemPictures + i>_!!2212345678-0-cib.jpg
// in the same order.

inline constexpr int kItemMainPictures = 5;
inline constexpr int kItemColourPictures = 6;
inline constexpr int kItemDescriptionPictures = 15;
inline constexpr int kItemPictures = kItemMainPictures + kItemColourPictures + kItemDescriptionPictures;

enum class ItemPageKind { Taobao, Offer1688 };

// The item's page; prefix is "/r<run>/d<delay>/".
QString ItemPageHtml(const QString& prefix, int item);

// The item's description answer: one script line, var desc='…';
QString ItemDescriptionScript(const QString& prefix, int item);

// The item's number as its page's id query item gives it.
QString ItemId(int item);

// The offer's page and its description answer (GBK bytes); prefix as above.
QString OfferPageHtml(const QString& prefix, int item);
QByteArray OfferDetailsScript(const QString& prefix, int item);

// The path of item n's page and of its picture of that index (0 to kItemPictures - 1) at its
// original, after the prefix, for the kind.
QString ItemPagePath(ItemPageKind kind, int item);
QString ItemPicturePath(ItemPageKind kind, int item, int index);
