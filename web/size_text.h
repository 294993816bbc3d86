#pragma once

#include <QString>

#include <cstdint>

// The size of the file at the path in bytes; -1 when the path names no file (missing, or a folder).
std::int64_t FileSize(const QString& path);

// A size told as bytes, kilobytes, megabytes or gigabytes: "-1B", "1,023B", "1K", "1,024K",
// "1.50M", "2.00G". Each unit is used only above its power of two; halves round away from zero.
QString FormatSizeText(std::int64_t size, const QString& groupSeparator, const QString& decimalPoint);

// FormatSizeText with the separators of the user's locale.
QString FormatSizeText(std::int64_t size);

// FormatSizeText of the file's size, with the separators of the user's locale.
QString GetFileSizeText(const QString& path);
