#include "webp_header.h"

namespace {

quint32 Byte(QByteArrayView bytes, qsizetype at)
{
    return quint8(bytes[at]);
}

quint32 LittleEndian16(QByteArrayView bytes, qsizetype at)
{
    return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}

quint32 LittleEndian24(QByteArrayView bytes, qsizetype at)
{
    return LittleEndian16(bytes, at) | Byte(bytes, at + 2) << 16;
}

quint32 LittleEndian32(QByteArrayView bytes, qsizetype at)
{
    return LittleEndian16(bytes, at) | LittleEndian16(bytes, at + 2) << 16;
}

} // namespace

std::optional<WebpHeader> ReadWebpHeader(QByteArrayView first)
{
    // "RIFF", the file's length, "WEBP", then the first chunk's name and length and its payload.
    constexpr qsizetype kPayload = 20;
    if (first.size() < kPayload || !first.startsWith("RIFF") || first.sliced(8, 4) != "WEBP")
        return std::nullopt;
    const QByteArrayView chunk = first.sliced(12, 4);
    if (chunk == "VP8X") {
        // Flags, three reserved bytes, then the canvas's width and height less one, 24 bits each.
        if (first.size() < kPayload + 10)
            return std::nullopt;
        const bool animated = Byte(first, kPayload) & 0x02;
        const QSize size(int(LittleEndian24(first, kPayload + 4)) + 1, int(LittleEndian24(first, kPayload + 7)) + 1);
        return WebpHeader{size, animated};
    }
    if (chunk == "VP8L") {
        // A signature byte, then the width and height less one, 14 bits each.
        if (first.size() < kPayload + 5 || Byte(first, kPayload) != 0x2F)
            return std::nullopt;
        const quint32 bits = LittleEndian32(first, kPayload + 1);
        return WebpHeader{QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1), false};
    }
    if (chunk == "VP8 ") {
        // A key frame's three-byte tag and start code, then the width and height in 14 bits each
        // (the two bits above them scale the picture on display, not its decoded size).
        if (first.size() < kPayload + 10 || (Byte(first, kPayload) & 0x01) != 0
            || first.sliced(kPayload + 3, 3) != QByteArrayView("\x9D\x01\x2A", 3))
            return std::nullopt;
        const QSize size(int(LittleEndian16(first, kPayload + 6) & 0x3FFF), int(LittleEndian16(first, kPayload + 8) & 0x3FFF));
        if (size.isEmpty())
            return std::nullopt;
        return WebpHeader{size, false};
    }
    return std::nullopt;
}
