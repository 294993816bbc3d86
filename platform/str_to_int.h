#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Reads a whole number the way the number fields of the window accept it: optional leading
// blanks, an optional sign, then decimal digits, or hexadecimal digits after "$", "x" or "0x".
// The value must fit a signed 32-bit integer. Returns nothing for any other text.
std::optional<std::int32_t> ParseWholeNumber(const QString& text);

// As ParseWholeNumber, but throws AppError("'<text>' is not a valid integer value") on failure.
std::int32_t StrToInt(const QString& text);
