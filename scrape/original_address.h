#pragma once

#include <QString>

// The address of a marketplace picture's original for the address of one of its renditions: the
// last path segment is cut after its first picture extension (.jpg, .jpeg, .png, .gif, .webp)
// that an underscore follows ("a.jpg_50x50.jpg" -> "a.jpg", "a.png_40x40q90.jpg" -> "a.png",
// "a.jpg_q90.jpg_.webp" -> "a.jpg").
// - The extensions match in any letter case and keep their own ("a.JPG_60x60.jpg" -> "a.JPG").
// - The last path segment ends at the first "?" or "#"; a query or fragment stays as it stands
//   behind the cut segment. The host ("//host/" or "scheme://host/") never counts as a segment.
// - Any other address comes back unchanged: no extension, an extension not followed by "_" (also
//   "a.jpgx_"), or an underscore only in the host or in an earlier segment.
// Runs in one pass over the address.
QString OriginalPictureAddress(const QString& address);

// Where OriginalPictureAddress cuts an address: the original is its first cut units followed by
// its units from rest on; cut and rest are both its size when it comes back unchanged.
struct OriginalCut {
    qsizetype cut;
    qsizetype rest;
};
OriginalCut CutForOriginal(QStringView address);

// The original of a 1688 picture (an offer's, on cbu01.alicdn.com and the like): its last path
// segment names it "…_!!<seller>-<n>-cib" followed by ".jpg" or ".png" (".jpeg" too). Reduced
// copies follow that stem with ".220x220.jpg" (any width x height), ".search.jpg", ".summ.jpg",
// "_b.jpg", "_sum.jpg" or "_.webp", and give the stem with ".jpg". The renditions that
// OriginalPictureAddress cuts are cut first ("….jpg_.webp", "….310x310.jpg_.webp"). Any other
// address comes back as OriginalPictureAddress gives it; a query or fragment stays as it stands.
QString OfferOriginalPictureAddress(const QString& address);
