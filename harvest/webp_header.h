#pragma once

#include <QByteArrayView>
#include <QSize>

#include <optional>

// How many first bytes of a WebP file hold what ReadWebpHeader reads.
inline constexpr qsizetype kWebpHeaderBytes = 30;

// What the first chunk of a WebP file tells without decoding anything: the canvas size, and
// whether the file holds an animation.
struct WebpHeader {
    QSize size;
    bool animated = false;

    bool operator==(const WebpHeader&) const = default;
};

// Reads the header of a WebP file from its first bytes (kWebpHeaderBytes are enough): the size
// from an extended header's canvas, or from a lossy or lossless picture's own header. Nothing for
// bytes that are no WebP or are cut off before the size.
std::optional<WebpHeader> ReadWebpHeader(QByteArrayView first);
