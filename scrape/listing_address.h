#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The addresses that an item page names, made absolute and checked before anything is fetched.
// An address counts when it is written "//host/path", "http://host/path" or "https://host/path"
// (blanks around it, the scheme in any letter case): the host of letters, digits, "-", "." and an
// optional ":port", the path without blanks, control characters or any of "\"<>\\`{}|^". Anything
// else gives an empty string: relative, data:, javascript:, file: and blob: addresses among them.
// A protocol-relative address takes the page's scheme: http for an http page, else https.

// An address written in one of the forms above, taken apart: views of the text. The "//" before the
// host is in the text in every form, so slashed ("//" + host + path) is one view of it too.
struct WrittenAddress {
    enum class Scheme { PageScheme, Http, Https };
    Scheme scheme = Scheme::PageScheme;  // PageScheme for "//host/path"
    QStringView slashed;
    QStringView host;
    QStringView path;   // from its "/" to the first "?" or "#"
    QStringView query;  // from its "?" to the "#", or empty
};

// Where the host of an address written "//…", "http://…" or "https://…" (the scheme in any letter
// case) begins: 2, 7 or 8; -1 for any other text.
qsizetype HostStart(QStringView text);

// The parts of an address whose form, host and path pass the checks above (blanks around it left
// out); nothing for any other. The query is taken as written, unchecked.
std::optional<WrittenAddress> SplitWrittenAddress(QStringView raw);

// A picture at full size: the original of a rendition (OriginalPictureAddress, and for a 1688
// picture OfferOriginalPictureAddress), without its query and fragment, e.g.
// "//img.alicdn.com/i1/a.jpg_60x60q90.jpg" on an https page gives "https://img.alicdn.com/i1/a.jpg".
QString FullSizePictureAddress(QStringView raw, QStringView pageAddress);

// Any other resource (a description, a video): its query kept, its fragment left out.
QString ResourceAddress(QStringView raw, QStringView pageAddress);

// Whether the path of an address ends with the extension (".mp4"), letters A to Z folded; the
// query and fragment do not count.
bool PathEndsWith(QStringView address, QStringView lowerExtension);
