#pragma once

#include "download.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The JPEG (quality 95) of a still WebP picture, transparent parts laid on white. Nothing for
// bytes that are no WebP, cannot be decoded, hold an animation (a JPEG would keep one frame), or
// whose header names more pixels than the decode budget (WithinDecodeBudget): those are never
// decoded. The picture is decoded once and made opaque in place, without a second copy.
std::optional<QByteArray> WebpToJpeg(const QByteArray& webp);

// What became of a saved WebP.
struct ConvertedWebp {
    QString path;           // the JPEG's path, or the WebP's own when it stays
    bool tooLarge = false;  // it stays because its header names more pixels than the decode budget

    bool operator==(const ConvertedWebp&) const = default;
};

// Replaces the saved WebP file with its JPEG under the same name ending in ".jpg" (a file of that
// name is replaced). When the picture cannot be converted, or the JPEG cannot be written, the
// WebP file stays. A picture too large to decode is told from the file's first bytes, before the
// rest is read.
ConvertedWebp ConvertSavedWebp(const QString& webpPath);

// Converts every WebP among the saved pictures, known by its first bytes whatever its name
// (ConvertSavedWebp); the others stay as they are.
// Returns how many stay WebP because they are too large to convert.
int ConvertSavedWebps(const QList<SavedPicture>& saved);
