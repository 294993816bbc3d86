#include "webp_to_jpeg.h"

#include "picture_budget.h"
#include "picture_type.h"
#include "transfer_limits.h"
#include "webp_header.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace {

// Whether the file's first bytes are a WebP picture's, whatever its name says.
bool HoldsWebp(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && PictureExtensionOfBytes(file.read(16)) == u".webp";
}

// Lays the picture's transparent parts on white, in the picture's own memory.
void FlattenOnWhite(QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return;
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(picture.rect(), Qt::white);
    }
    picture.convertTo(QImage::Format_RGB32);
}

} // namespace

std::optional<QByteArray> WebpToJpeg(const QByteArray& webp)
{
    // The header decides before any decoding: an animation or a picture beyond the budget is
    // never handed to the reader, whose scan alone makes an animation's whole canvas.
    const std::optional<WebpHeader> header = ReadWebpHeader(webp);
    if (!header || header->animated || !WithinDecodeBudget(header->size))
        return std::nullopt;

    QBuffer source;
    source.setData(webp);
    source.open(QIODevice::ReadOnly);
    QImage picture;
    {
        const ImageAllocationLimit limit(kDecodeAllocationMB);
        QImageReader reader(&source, "webp");
        if (!reader.canRead() || reader.imageCount() > 1 || !reader.read(&picture))
            return std::nullopt;
    }
    FlattenOnWhite(picture);

    QByteArray jpeg;
    QBuffer target(&jpeg);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, "jpeg");
    writer.setQuality(95);
    if (!writer.write(picture))
        return std::nullopt;
    return jpeg;
}

ConvertedWebp ConvertSavedWebp(const QString& webpPath)
{
    // No more than a picture download may keep is read: a larger file stays as it is.
    QFile source(webpPath);
    if (!source.open(QIODevice::ReadOnly) || source.size() > kPictureBodyLimit)
        return {webpPath};
    if (const std::optional<WebpHeader> header = ReadWebpHeader(source.peek(kWebpHeaderBytes));
        header && !header->animated && !WithinDecodeBudget(header->size))
        return {webpPath, true};
    const QByteArray webp = source.read(kPictureBodyLimit + 1);
    if (webp.size() > kPictureBodyLimit)
        return {webpPath};
    const std::optional<QByteArray> jpeg = WebpToJpeg(webp);
    source.close();
    if (!jpeg)
        return {webpPath};

    const QFileInfo info(webpPath);
    const QString jpegPath = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".jpg");
    QSaveFile target(jpegPath);
    if (!target.open(QIODevice::WriteOnly) || target.write(*jpeg) != jpeg->size() || !target.commit())
        return {webpPath};
    if (jpegPath != webpPath)
        QFile::remove(webpPath);
    return {jpegPath};
}

int ConvertSavedWebps(const QList<SavedPicture>& saved)
{
    int tooLarge = 0;
    for (const SavedPicture& picture : saved) {
        if (picture.status == SaveStatus::Saved && HoldsWebp(picture.path))
            tooLarge += ConvertSavedWebp(picture.path).tooLarge ? 1 : 0;
    }
    return tooLarge;
}
