/*
 * Checks a picture's pixel count and scopes Qt's global allocation limit.
 */
#include "picture_budget.h"

#include <QImageReader>

bool WithinDecodeBudget(const QSize& size)
{
    // Widened first: 50000 by 50000 pixels would overflow a 32-bit int.
    return size.isValid() && std::int64_t(size.width()) * size.height() <= kMaxDecodedPixels;
}

ImageAllocationLimit::ImageAllocationLimit(int megabytes)
    : earlier_(QImageReader::allocationLimit())
{
    QImageReader::setAllocationLimit(megabytes);
}

ImageAllocationLimit::~ImageAllocationLimit()
{
    QImageReader::setAllocationLimit(earlier_);
}
