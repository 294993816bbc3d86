/*
 * Draws artificial product photos and encodes them as JPEGs of a chosen size, keeping them in a
 * folder between runs. LoadOrMakePictures takes each file that passes its checks and has
 * MakePicture make the rest, which draws a Scene once and then searches for the quality that comes
 * nearest to TargetBytes. Saved files are not compared with what the code would draw now, so after
 * a change to the drawing the folder must be emptied for it to show.
 */
#include "picture_set.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>
#include <random>

namespace {

// The set's count plays no part, so a picture keeps its seed when the set grows. The sums wrap
// modulo 2^32.
std::uint32_t Seed(const PictureKind& kind, int index)
{
    return std::uint32_t(qHash(kind.name)) * 7919u + std::uint32_t(index) * 104729u + 17u;
}

QImage Scene(const PictureKind& kind, int index, double grain)
{
    // Everything below draws from this one generator in turn, so an added or removed draw changes
    // what follows, grain included.
    std::mt19937 random(Seed(kind, index));
    const auto colour = [&random] { return QColor::fromHsv(int(random() % 360), 40 + int(random() % 200), 80 + int(random() % 170)); };
    QImage image(kind.side, kind.side, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, kind.side, kind.side);
    backdrop.setColorAt(0, colour());
    backdrop.setColorAt(1, colour());
    painter.fillRect(image.rect(), backdrop);
    const int shapes = 6 + int(random() % 10);
    for (int s = 0; s < shapes; ++s) {
        const int w = kind.side / 8 + int(random() % std::uint32_t(kind.side / 2));
        const int h = kind.side / 8 + int(random() % std::uint32_t(kind.side / 2));
        // Subtracting half the size puts the centre inside the image, while the edges may hang
        // over. At side 800, w runs from 100 to 499.
        const int x = int(random() % std::uint32_t(kind.side)) - w / 2;
        const int y = int(random() % std::uint32_t(kind.side)) - h / 2;
        QRadialGradient light(x + w / 3, y + h / 3, std::max(w, h));
        light.setColorAt(0, colour().lighter(140));
        light.setColorAt(1, colour().darker(130));
        painter.setBrush(light);
        painter.setPen(QPen(colour().darker(200), 1 + int(random() % 4)));
        if (random() % 2)
            painter.drawEllipse(x, y, w, h);
        else
            painter.drawRoundedRect(x, y, w, h, 12, 12);
    }
    painter.setPen(colour().darker(250));
    QFont font;
    font.setPixelSize(kind.side / 14);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(20, 20, -20, -20), Qt::AlignBottom | Qt::AlignLeft,
                     QStringLiteral("ITEM %1 · 新款 ¥%2").arg(index).arg(99 + int(random() % 900)));
    // The painter must let go of the image before its pixels are changed directly.
    painter.end();

    // Fine texture, as fabric or skin under a real camera has: what gives a photo its size.
    for (int y = 0; y < kind.side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kind.side; ++x) {
            // At grain 48 the factor is 3072, so a random byte of 0 gives -48 and 255 gives 47.
            // One offset serves all three channels, which varies brightness rather than hue; the
            // clamp keeps the sums within a byte.
            const int n = int((random() & 0xFF) - 128) * int(grain * 64) / 128 / 64;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255), std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

QByteArray Encode(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    writer.write(image);
    return bytes;
}

bool InRange(const PictureKind& kind, std::int64_t size)
{
    return size >= kind.minBytes && size <= kind.maxBytes;
}

} // namespace

PictureKind ShopPictures(int count)
{
    return {QStringLiteral("shop"), count, 60 * 1024, 180 * 1024, 800};
}

PictureKind LargePictures(int count)
{
    return {QStringLiteral("large"), count, 3900 * 1024, 4200 * 1024, 2600};
}

std::int64_t TargetBytes(const PictureKind& kind, int index)
{
    std::mt19937 random(Seed(kind, index) ^ 0x5bd1e995u);
    const std::int64_t span = kind.maxBytes - kind.minBytes;
    // Keep 3 % inside either end, so that an encoding near the target stays in the range.
    const std::int64_t low = kind.minBytes + span * 3 / 100 + kind.minBytes * 3 / 100;
    // For the shop set the targets run from 66,969 to 178,791 bytes, both included; 3 % off either
    // one still lies within 61,440 to 184,320.
    const std::int64_t high = kind.maxBytes - kind.maxBytes * 3 / 100;
    return low + std::int64_t(random() % std::uint32_t(high - low + 1));
}

QByteArray MakePicture(const PictureKind& kind, int index)
{
    const std::int64_t target = TargetBytes(kind, index);
    // More grain for larger targets, so that the quality search stays in its useful middle.
    const double share = double(target - kind.minBytes) / double(std::max<std::int64_t>(1, kind.maxBytes - kind.minBytes));
    // A shop target of 122,880 bytes has share 0.5 and so grain 21; large pictures get a flat 48.
    const QImage image = Scene(kind, index, kind.side > 1000 ? 48.0 : 10.0 + 22.0 * share);
    int low = 20;
    int high = 100;
    QByteArray best = Encode(image, 85);
    // The size grows with the quality: halve the range until it comes within 3 % of the target.
    for (int step = 0; step < 7 && std::abs(best.size() - target) * 100 > target * 3; ++step) {
        // The first trial here is 60; if that comes out too small, low becomes 61 and the next
        // trial is 80.
        const int quality = (low + high) / 2;
        QByteArray bytes = Encode(image, quality);
        // A later trial can be further off than an earlier one, so the nearest is kept apart. It
        // is returned even when none comes within 3 %.
        if (std::abs(bytes.size() - target) < std::abs(best.size() - target))
            best = bytes;
        if (bytes.size() < target)
            low = quality + 1;
        else
            high = quality - 1;
        if (low > high)
            break;
    }
    return best;
}

QList<QByteArray> LoadOrMakePictures(const PictureKind& kind, const QString& folder)
{
    QDir().mkpath(folder);
    QList<QByteArray> pictures;
    pictures.reserve(kind.count);
    int made = 0;
    for (int i = 0; i < kind.count; ++i) {
        const QString path = QStringLiteral("%1/%2-%3.jpg").arg(folder, kind.name).arg(i);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            // A file of the wrong size, or without the two bytes that open a JPEG, is made again
            // and overwritten.
            if (InRange(kind, bytes.size()) && bytes.startsWith("\xFF\xD8")) {
                pictures.append(bytes);
                continue;
            }
            file.close();
        }
        const QByteArray bytes = MakePicture(kind, i);
        QFile out(path);
        // If the file cannot be opened, the picture is still used from memory, and a later run
        // makes it again.
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        pictures.append(bytes);
        // Counts the pictures made, not those loaded: 120 new ones report at 50 and 100.
        // PictureServer recognises the line by its start, so the two must change together.
        if (++made % 50 == 0) {
            std::printf("  made %d %s pictures\n", made, qPrintable(kind.name));
            std::fflush(stdout);
        }
    }
    return pictures;
}
