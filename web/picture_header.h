#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The most first bytes of a body that a head keeps: enough for Qt's image reader to find a JPEG's,
// PNG's, GIF's or WebP's size behind a large EXIF block.
inline constexpr qsizetype kProbeHeadBytes = 256 * 1024;

// How many of a picture's first bytes hold everything that an image reader looks at to tell the
// picture's type and pixel size: for JPEG up to the end of the first scan's header, for PNG up to
// the header of the first image data chunk. Empty while the bytes so far do not tell: too few of
// them yet, a damaged header, or another format. A probe then keeps its first bytes up to its
// usual limit, as it would without this.
std::optional<qsizetype> PictureHeaderLength(QByteArrayView first);

// Adds to a probe's head what it still needs of the bytes that arrived next; whether the head is
// now complete. A head holds the picture's header where its length is known (a few kilobytes
// for most pictures, so that a harvest does not copy whole pictures into memory it keeps), else
// the first limit bytes, and never more than limit. Until the length is known the bytes are
// taken in growing steps, each followed by another look.
bool KeepPictureHead(QByteArray& head, QByteArrayView bytes, qsizetype limit);
