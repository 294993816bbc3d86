#pragma once

#include <QSize>

#include <cstdint>

// How much of a picture this program decodes. The pixels are counted from the picture's header
// before anything is decoded; the image readers get an allocation limit of their own besides, so
// that neither Qt's default nor QT_IMAGEIO_MAXALLOC decides it.

// The most pixels a picture may have to be decoded (a WebP converted to JPEG): 100 megapixels.
inline constexpr std::int64_t kMaxDecodedPixels = 100'000'000;

// Whether a picture of that size may be decoded.
bool WithinDecodeBudget(const QSize& size);

// The allocation limit of a reader that decodes a picture: one 32-bit image of kMaxDecodedPixels.
inline constexpr int kDecodeAllocationMB = int((kMaxDecodedPixels * 4 + (1 << 20) - 1) >> 20);

// The allocation limit of a reader that only reads a picture's size: it allocates no image, and
// a format whose reader would decode to tell the size tells nothing instead.
inline constexpr int kHeaderAllocationMB = 1;

// Qt keeps one allocation limit for all image readers (QImageReader::setAllocationLimit is
// static): this sets it for the life of one reader and puts the earlier limit back. The program
// reads pictures on the window's thread only.
class ImageAllocationLimit final {
public:
    explicit ImageAllocationLimit(int megabytes);
    ~ImageAllocationLimit();
    ImageAllocationLimit(const ImageAllocationLimit&) = delete;
    ImageAllocationLimit& operator=(const ImageAllocationLimit&) = delete;

private:
    int earlier_;
};
