#pragma once

#include <QtGlobal>

// The most bytes a transfer keeps of one answer's body, counted after the body is decoded
// (gzip, deflate): an answer that grows past it makes the transfer fail as too large. The network
// holds the limits in force (Network::bodyLimit); these are where it starts.

// What a transfer carries, which decides its limit.
enum class BodyKind {
    Picture,  // a picture, saved, probed or converted
    Page,     // a web page's document, read whole into memory
    Video,    // an item's video, written to a file as it arrives
};
inline constexpr int kBodyKindCount = 3;

inline constexpr qint64 kPictureBodyLimit = 64LL * 1024 * 1024;
inline constexpr qint64 kPageBodyLimit = 16LL * 1024 * 1024;
inline constexpr qint64 kVideoBodyLimit = 1024LL * 1024 * 1024;

constexpr qint64 DefaultBodyLimit(BodyKind kind)
{
    switch (kind) {
    case BodyKind::Page: return kPageBodyLimit;
    case BodyKind::Video: return kVideoBodyLimit;
    case BodyKind::Picture: break;
    }
    return kPictureBodyLimit;
}

// How a transfer that runs is judged, over each stall window (Network::transferTimeoutMs):
// - 超时 (TimedOut): no byte moved for a whole window, while connecting, waiting for the answer or
//   during its body;
// - 下载太慢 (TooSlow): bytes move, but fewer in a whole window than the minimum rate
//   (Network::minimumRate) asks for. The windows count from the first byte of the answer, so a
//   server that thinks long before it answers is judged by the first rule alone.
// A transfer that keeps moving bytes fast enough runs as long as it needs: there is no overall
// limit unless one is set (Network::setOverallLimitMs).
inline constexpr qint64 kDefaultMinimumBytesPerSecond = 1024;
