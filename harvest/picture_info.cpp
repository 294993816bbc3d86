#include "picture_info.h"

#include "picture_budget.h"
#include "webp_header.h"

#include <QBuffer>
#include <QImageReader>

PictureInfo ReadPictureInfo(const QByteArray& head)
{
    PictureInfo info;
    if (head.isEmpty())
        return info;
    QBuffer buffer;
    buffer.setData(head);
    buffer.open(QIODevice::ReadOnly);
    // The format is found from the bytes alone: a reader has no file name to go by here.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    info.format = reader.format();
    if (info.format.isEmpty())
        return info;
    QSize size;
    if (info.format == "webp") {
        // Qt's WebP reader makes the whole canvas of an animation to tell its size: the header
        // tells it without that.
        if (const std::optional<WebpHeader> header = ReadWebpHeader(head))
            size = header->size;
    } else {
        const ImageAllocationLimit limit(kHeaderAllocationMB);
        size = reader.size();
    }
    if (size.isValid() && !size.isEmpty())
        info.size = size;
    return info;
}

QString PixelSizeText(const QSize& size)
{
    if (!size.isValid() || size.isEmpty())
        return {};
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}
