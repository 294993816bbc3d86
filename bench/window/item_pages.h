#pragma once

#include <QString>

// The item pages of the whole-item benchmark, as a 2017–2020 Taobao page builds them: a strip of
// main pictures, a colour block with named options and a description named by descUrl, every
// picture shown in a reduced form that the program takes back to its original.
//
// Addresses (on the picture server, see picture_server.h): /r<run>/d<delay>/item/<n>.htm?id=<id>
// is item n; /r<run>/d<delay>/desc/<n>.js its description; the pictures of item n are
// /r<run>/d<delay>/pic/shop/<n * kItemPictures + i>.jpg, i from 0: the main pictures first, then
// the colours', then the description's.

inline constexpr int kItemMainPictures = 5;
inline constexpr int kItemColourPictures = 6;
inline constexpr int kItemDescriptionPictures = 15;
inline constexpr int kItemPictures = kItemMainPictures + kItemColourPictures + kItemDescriptionPictures;

// The item's page; prefix is "/r<run>/d<delay>/".
QString ItemPageHtml(const QString& prefix, int item);

// The item's description answer: one script line, var desc='…';
QString ItemDescriptionScript(const QString& prefix, int item);

// The item's number as its page's id query item gives it.
QString ItemId(int item);
