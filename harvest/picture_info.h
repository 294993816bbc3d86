#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// What the first bytes of a picture tell: its width and height in pixels and its format.
struct PictureInfo {
    QSize size;         // invalid when the bytes do not tell it
    QByteArray format;  // "jpeg", "png", "gif", "webp", "bmp", ...; empty when no reader knows the bytes

    bool operator==(const PictureInfo&) const = default;
};

// Reads the picture's size and format from its first bytes with Qt's image readers, from the
// header alone: the picture is never decoded, so a head cut off after the header still tells.
// A WebP's size comes from its own header (ReadWebpHeader), also for an animation. The format
// comes from the bytes, never from a name.
PictureInfo ReadPictureInfo(const QByteArray& head);

// ReadPictureInfo of the file's bytes, of which the readers read no more than the header.
PictureInfo ReadPictureFileInfo(const QString& path);

// The size as the picture list shows it ("750×1100"); empty when unknown.
QString PixelSizeText(const QSize& size);
