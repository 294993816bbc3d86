#pragma once

#include <QString>
#include <QStringView>

// The addresses that an item page names, made absolute and checked before anything is fetched.
// An address counts when it is written "//host/path", "http://host/path" or "https://host/path"
// (blanks around it, the scheme in any letter case): the host of letters, digits, "-", "." and an
// optional ":port", the path without blanks, control characters or any of "\"<>\\`{}|^". Anything
// else gives an empty string: relative, data:, javascript:, file: and blob: addresses among them.
// A protocol-relative address takes the page's scheme: http for an http page, else https.

// A picture at full size: the original of a rendition (OriginalPictureAddress), without its query
// and fragment, e.g. "//img.alicdn.com/i1/a.jpg_60x60q90.jpg" on an https page gives
// "https://img.alicdn.com/i1/a.jpg".
QString FullSizePictureAddress(QStringView raw, QStringView pageAddress);

// Any other resource (a description, a video): its query kept, its fragment left out.
QString ResourceAddress(QStringView raw, QStringView pageAddress);

// Whether the path of an address ends with the extension (".mp4"), letters A to Z folded; the
// query and fragment do not count.
bool PathEndsWith(QStringView address, QStringView lowerExtension);
