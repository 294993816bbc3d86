#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How many first bytes of a body tell its picture type and whether it is plainly no picture.
inline constexpr qsizetype kPictureHeadBytes = 4096;

// The file extension of the picture type that the first bytes show: ".jpg", ".png", ".gif",
// ".webp", ".bmp", ".avif", ".heic" (".heif" for a HEIF picture of neither brand), ".tif", ".ico"
// or ".svg" (markup whose root element is svg); nothing when they show none of these.
std::optional<QString> PictureExtensionOfBytes(const QByteArray& head);

// Whether the first bytes of a body are plainly no picture: nothing at all, or text (a web page
// or other markup whose root element is not svg, JSON, plain text in any ASCII-based encoding,
// after a UTF-8 byte order mark and blanks). Bytes of every picture type are pictures, and so are
// bytes of a type not known here: binary bytes that are no text, and markup whose root element
// the head does not reach.
bool PlainlyNoPicture(const QByteArray& head);
