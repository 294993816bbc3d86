#pragma once

// Pictures made in memory for tests: real files of each type with the pixel size asked for.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>

namespace pictures {

// A picture of that size in the format ("jpeg", "png", "webp", "bmp"), filled with a pattern
// that the seed varies, so two seeds give different bytes.
inline QByteArray Encode(int width, int height, const char* format, int seed = 0, int quality = -1,
                         bool transparent = false)
{
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? QColor(0, 0, 0, 0) : QColor::fromHsv((seed * 47) % 360, 180, 220));
    if (!transparent) {
        QPainter painter(&image);
        painter.setPen(QColor::fromHsv((seed * 91 + 120) % 360, 255, 120));
        for (int x = seed % 7; x < width; x += 9)
            painter.drawLine(x, 0, width - x, height);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

inline QByteArray Jpeg(int width, int height, int seed = 0) { return Encode(width, height, "jpeg", seed, 80); }
inline QByteArray Png(int width, int height, int seed = 0) { return Encode(width, height, "png", seed); }
inline QByteArray Webp(int width, int height, int seed = 0) { return Encode(width, height, "webp", seed, 80); }
inline QByteArray Bmp(int width, int height, int seed = 0) { return Encode(width, height, "bmp", seed); }

inline void Append16(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// A GIF of that size with that many frames (animated when more than one), each of one colour.
// Qt writes no GIF, so the bytes are put together here: every pair of pixels is coded after a
// clear code, which keeps the codes three bits wide.
inline QByteArray Gif(int width, int height, int frames = 1)
{
    QByteArray bytes("GIF89a");
    Append16(bytes, width);
    Append16(bytes, height);
    bytes.append(char(0x80 | 0x01));  // a global colour table of 4 colours
    bytes.append('\0');
    bytes.append('\0');
    bytes.append(QByteArray::fromHex("ff0000" "00ff00" "0000ff" "ffffff"));
    if (frames > 1)
        bytes.append(QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("03010000") + '\0');
    for (int frame = 0; frame < frames; ++frame) {
        bytes.append(QByteArray::fromHex("21f904") + QByteArray::fromHex("000a00") + '\0' + '\0');  // 0.1 s
        bytes.append(',');
        Append16(bytes, 0);
        Append16(bytes, 0);
        Append16(bytes, width);
        Append16(bytes, height);
        bytes.append('\0');
        bytes.append('\2');  // minimum code size
        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        const auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        const int colour = frame % 4;
        const int pixels = width * height;
        for (int i = 0; i < pixels; i += 2) {
            put(4);
            put(colour);
            if (i + 1 < pixels)
                put(colour);
        }
        put(5);
        if (count > 0)
            data.append(char(bits & 0xFF));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            bytes.append(char(block.size()));
            bytes.append(block);
        }
        bytes.append('\0');
    }
    bytes.append(';');
    return bytes;
}

inline void Append24(QByteArray& bytes, int value)
{
    Append16(bytes, value);
    bytes.append(char((value >> 16) & 0xFF));
}

inline void Append32(QByteArray& bytes, quint32 value)
{
    Append16(bytes, int(value & 0xFFFF));
    Append16(bytes, int(value >> 16));
}

inline QByteArray Chunk(const char* fourcc, const QByteArray& payload)
{
    QByteArray chunk(fourcc, 4);
    Append32(chunk, quint32(payload.size()));
    chunk.append(payload);
    if (payload.size() % 2)
        chunk.append('\0');
    return chunk;
}

// An animated WebP of that size with that many frames, its frames taken from still WebPs that
// Qt wrote (the image chunk of each, wrapped in the animation's frame chunks).
inline QByteArray AnimatedWebp(int width, int height, int frames = 2)
{
    QByteArray vp8x;
    vp8x.append(char(0x02));  // animation
    vp8x.append(QByteArray(3, '\0'));
    Append24(vp8x, width - 1);
    Append24(vp8x, height - 1);
    QByteArray anim;
    Append32(anim, 0xFFFFFFFF);  // background colour
    Append16(anim, 0);           // loop for ever
    QByteArray body = "WEBP" + Chunk("VP8X", vp8x) + Chunk("ANIM", anim);
    for (int frame = 0; frame < frames; ++frame) {
        const QByteArray still = Encode(width, height, "webp", frame + 1, 80);
        const QByteArray image = still.mid(12);  // the still's chunk after "RIFF" size "WEBP"
        QByteArray anmf;
        Append24(anmf, 0);
        Append24(anmf, 0);
        Append24(anmf, width - 1);
        Append24(anmf, height - 1);
        Append24(anmf, 100);
        anmf.append('\0');
        anmf.append(image);
        body.append(Chunk("ANMF", anmf));
    }
    QByteArray file("RIFF");
    Append32(file, quint32(body.size()));
    return file + body;
}

// The image chunk of a lossless WebP of one colour, written by hand: a header, no transforms, and
// five prefix codes of one symbol each, so that no pixel takes a single bit. A few bytes name a
// picture of any size up to 16384×16384, as a hostile file would.
inline QByteArray OneColourLosslessChunk(int width, int height, QRgb colour)
{
    QByteArray payload;
    quint64 bits = 0;
    int count = 0;
    const auto put = [&](quint32 value, int bitCount) {
        bits |= quint64(value) << count;
        count += bitCount;
        while (count >= 8) {
            payload.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    put(0x2F, 8);                        // signature
    put(quint32(width - 1), 14);
    put(quint32(height - 1), 14);
    put(qAlpha(colour) != 255 ? 1 : 0, 1);
    put(0, 3);                           // version
    put(0, 1);                           // no transform
    put(0, 1);                           // no colour cache
    put(0, 1);                           // one group of prefix codes
    for (const int symbol : {qGreen(colour), qRed(colour), qBlue(colour), qAlpha(colour), 0}) {
        put(1, 1);                       // a simple code
        put(0, 1);                       // of one symbol
        put(1, 1);                       // given in eight bits
        put(quint32(symbol), 8);
    }
    if (count > 0)
        payload.append(char(bits & 0xFF));
    return Chunk("VP8L", payload);
}

inline QByteArray RiffWebp(const QByteArray& chunks)
{
    QByteArray file("RIFF");
    Append32(file, quint32(4 + chunks.size()));
    return file + "WEBP" + chunks;
}

// A still lossless WebP of one colour (OneColourLosslessChunk): some tens of bytes.
inline QByteArray OneColourWebp(int width, int height, QRgb colour = qRgba(255, 64, 32, 128))
{
    return RiffWebp(OneColourLosslessChunk(width, height, colour));
}

// An animated WebP of that many frames of that size, each a lossless frame of one colour: a
// hundred kilobytes name thousands of full frames.
inline QByteArray OneColourAnimatedWebp(int width, int height, int frames)
{
    QByteArray vp8x;
    vp8x.append(char(0x02 | 0x10));  // animation, alpha
    vp8x.append(QByteArray(3, '\0'));
    Append24(vp8x, width - 1);
    Append24(vp8x, height - 1);
    QByteArray anim;
    Append32(anim, 0xFFFFFFFF);
    Append16(anim, 0);
    QByteArray chunks = Chunk("VP8X", vp8x) + Chunk("ANIM", anim);
    const QByteArray frameImage = OneColourLosslessChunk(width, height, qRgba(0, 128, 255, 200));
    for (int frame = 0; frame < frames; ++frame) {
        QByteArray anmf;
        Append24(anmf, 0);
        Append24(anmf, 0);
        Append24(anmf, width - 1);
        Append24(anmf, height - 1);
        Append24(anmf, 100);
        anmf.append('\0');
        anmf.append(frameImage);
        chunks.append(Chunk("ANMF", anmf));
    }
    return RiffWebp(chunks);
}

// A JPEG whose header follows an application block of that many bytes, as a camera's EXIF
// block stands before the picture's own header.
inline QByteArray JpegAfterBlock(int width, int height, int blockBytes)
{
    const QByteArray jpeg = Jpeg(width, height);
    QByteArray block = QByteArray::fromHex("ffe1");
    const int length = blockBytes + 2;
    block.append(char((length >> 8) & 0xFF));
    block.append(char(length & 0xFF));
    block.append("Exif");
    block.append(QByteArray(blockBytes - 4, 'x'));
    return jpeg.left(2) + block + jpeg.mid(2);
}

} // namespace pictures
