#include "picture_header.h"

#include <algorithm>

namespace {

quint8 Byte(QByteArrayView bytes, qsizetype at)
{
    return quint8(bytes[at]);
}

quint32 BigEndian16(QByteArrayView bytes, qsizetype at)
{
    return quint32(Byte(bytes, at)) << 8 | Byte(bytes, at + 1);
}

quint32 BigEndian32(QByteArrayView bytes, qsizetype at)
{
    return BigEndian16(bytes, at) << 16 | BigEndian16(bytes, at + 2);
}

// JPEG: the markers from the start of the image, each segment skipped by its length, up to the
// end of the first start-of-scan segment, where a reader's header reading stops. Anything out of
// the ordinary (bytes between markers, a second start of image, the end of the image first) gives
// no answer, and the reader then gets all the first bytes, as before.
std::optional<qsizetype> JpegHeaderLength(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype at = 2;
    for (;;) {
        if (at >= n || Byte(bytes, at) != 0xFF)
            return std::nullopt;
        while (at < n && Byte(bytes, at) == 0xFF)  // fill bytes before a marker
            ++at;
        if (at >= n)
            return std::nullopt;
        const quint8 marker = Byte(bytes, at++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;  // markers without a segment
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9)
            return std::nullopt;
        if (at + 2 > n)
            return std::nullopt;
        const quint32 length = BigEndian16(bytes, at);
        if (length < 2)
            return std::nullopt;
        const qsizetype end = at + qsizetype(length);
        if (marker == 0xDA)
            return end;
        at = end;
    }
}

// PNG: the chunks after the signature, each skipped by its length and checksum, up to the length
// and type of the first image data chunk, where a reader's header reading stops.
std::optional<qsizetype> PngHeaderLength(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype at = 8;
    for (;;) {
        if (at + 8 > n)
            return std::nullopt;
        const quint32 length = BigEndian32(bytes, at);
        if (length > 0x7FFFFFFFu)
            return std::nullopt;
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        if (type == "IDAT")
            return at + 8;
        if (type == "IEND")
            return std::nullopt;
        at += 12 + qsizetype(length);
    }
}

} // namespace

std::optional<qsizetype> PictureHeaderLength(QByteArrayView first)
{
    if (first.size() >= 3 && Byte(first, 0) == 0xFF && Byte(first, 1) == 0xD8 && Byte(first, 2) == 0xFF)
        return JpegHeaderLength(first);
    if (first.startsWith("\x89PNG\r\n\x1A\n"))
        return PngHeaderLength(first);
    return std::nullopt;
}

bool KeepPictureHead(QByteArray& head, QByteArrayView bytes, qsizetype limit)
{
    constexpr qsizetype kFirstStep = 4096;
    const auto wanted = [&] {
        const std::optional<qsizetype> known = PictureHeaderLength(head);
        return std::pair{known.has_value(), known ? std::min(*known, limit) : limit};
    };
    for (;;) {
        const auto [known, target] = wanted();
        if (head.size() >= target) {
            head.truncate(target);  // a step may have taken more than the header
            return true;
        }
        if (bytes.isEmpty())
            return false;
        const qsizetype step = known ? target - head.size() : std::min(target - head.size(), std::max(kFirstStep, head.size()));
        const qsizetype take = std::min(step, bytes.size());
        head.append(bytes.first(take));
        bytes = bytes.sliced(take);
    }
}
