#include "picture_info.h"

#include "picture_budget.h"
#include "webp_header.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

PictureInfo ReadPictureInfoOf(QIODevice& device)
{
    PictureInfo info;
    // The format is found from the bytes alone, never from a name.
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    info.format = reader.format();
    if (info.format.isEmpty())
        return info;
    QSize size;
    if (info.format == "webp") {
        // Qt's WebP reader makes the whole canvas of an animation to tell its size: the header
        // tells it without that.
        if (device.seek(0); const std::optional<WebpHeader> header = ReadWebpHeader(device.peek(kWebpHeaderBytes)))
            size = header->size;
    } else {
        const ImageAllocationLimit limit(kHeaderAllocationMB);
        size = reader.size();
    }
    if (size.isValid() && !size.isEmpty())
        info.size = size;
    return info;
}

} // namespace

PictureInfo ReadPictureInfo(const QByteArray& head)
{
    if (head.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(head);
    buffer.open(QIODevice::ReadOnly);
    return ReadPictureInfoOf(buffer);
}

PictureInfo ReadPictureFileInfo(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    return ReadPictureInfoOf(file);
}

QString PixelSizeText(const QSize& size)
{
    if (!size.isValid() || size.isEmpty())
        return {};
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}
