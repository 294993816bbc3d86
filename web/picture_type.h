#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The file extension of the picture type that the first bytes show: ".jpg", ".png", ".gif",
// ".webp" or ".bmp"; nothing when they show none of these.
std::optional<QString> PictureExtensionOfBytes(const QByteArray& head);
