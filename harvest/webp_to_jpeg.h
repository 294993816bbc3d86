#pragma once

#include "download.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The JPEG (quality 95) of a still WebP picture, transparent parts laid on white. Nothing for
// bytes that are no WebP, cannot be decoded, or hold an animation (a JPEG would keep one frame).
std::optional<QByteArray> WebpToJpeg(const QByteArray& webp);

// Replaces the saved WebP file with its JPEG under the same name ending in ".jpg" (a file of that
// name is replaced) and returns the JPEG's path. When the picture cannot be converted, or the
// JPEG cannot be written, or the file is larger than the picture limit (see transfer_limits.h), the
// WebP file stays and its own path comes back.
QString ConvertSavedWebp(const QString& webpPath);

// Converts every WebP among the saved pictures (ConvertSavedWebp); the others stay as they are.
void ConvertSavedWebps(const QList<SavedPicture>& saved);
