#include "webp_to_jpeg.h"

#include "transfer_limits.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

std::optional<QByteArray> WebpToJpeg(const QByteArray& webp)
{
    QBuffer source;
    source.setData(webp);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source, "webp");
    if (!reader.canRead() || reader.imageCount() > 1)
        return std::nullopt;
    const QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;

    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    QByteArray jpeg;
    QBuffer target(&jpeg);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, "jpeg");
    writer.setQuality(95);
    if (!writer.write(flat))
        return std::nullopt;
    return jpeg;
}

QString ConvertSavedWebp(const QString& webpPath)
{
    // No more than a picture download may keep is read: a larger file stays as it is.
    QFile source(webpPath);
    if (!source.open(QIODevice::ReadOnly) || source.size() > kPictureBodyLimit)
        return webpPath;
    const QByteArray webp = source.read(kPictureBodyLimit + 1);
    if (webp.size() > kPictureBodyLimit)
        return webpPath;
    const std::optional<QByteArray> jpeg = WebpToJpeg(webp);
    source.close();
    if (!jpeg)
        return webpPath;

    const QFileInfo info(webpPath);
    const QString jpegPath = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".jpg");
    QSaveFile target(jpegPath);
    if (!target.open(QIODevice::WriteOnly) || target.write(*jpeg) != jpeg->size() || !target.commit())
        return webpPath;
    if (jpegPath != webpPath)
        QFile::remove(webpPath);
    return jpegPath;
}

void ConvertSavedWebps(const QList<SavedPicture>& saved)
{
    for (const SavedPicture& picture : saved) {
        if (picture.status == SaveStatus::Saved && picture.path.endsWith(QStringLiteral(".webp")))
            ConvertSavedWebp(picture.path);
    }
}
