#pragma once

#include <QtGlobal>

// The most bytes a transfer keeps of one answer's body, counted after the body is decoded
// (gzip, deflate): an answer that grows past it makes the transfer fail as too large. The network
// holds the limits in force (Network::bodyLimit); these are where it starts.

// What a transfer carries, which decides its limit.
enum class BodyKind {
    Picture,  // a picture, saved, probed or converted
    Page,     // a web page's document, read whole into memory
};

inline constexpr qint64 kPictureBodyLimit = 64LL * 1024 * 1024;
inline constexpr qint64 kPageBodyLimit = 16LL * 1024 * 1024;

constexpr qint64 DefaultBodyLimit(BodyKind kind)
{
    return kind == BodyKind::Page ? kPageBodyLimit : kPictureBodyLimit;
}
