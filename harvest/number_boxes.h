#pragma once

#include <QString>

#include <cstdint>

// The window's number boxes, read as their users type them.

enum class NumberBox {
    ScrollDistance,  // 滚屏范围, pixels per step
    ScrollSpeed,     // 滚屏速度, milliseconds between steps
    SizeThreshold,   // 图片大小: the harvest keeps pictures larger than this many KB
    ThumbnailHeight, // 缩略图尺寸, pixels
};

// The box's name as its label shows it ("滚屏范围").
QString NumberBoxName(NumberBox box);

// The text with the full-width digits, minus and plus that a Chinese input method types ("５０",
// "－１") as the ASCII ones they show; every other character as it is.
QString HalfWidthNumberText(const QString& text);

// The box's text made half-width (HalfWidthNumberText) when it is a whole number as StrToInt reads
// it. Otherwise throws AppError saying first which box holds what, then StrToInt's own words for
// the text as typed: "滚屏范围：请输入整数。\n'5o0' is not a valid integer value".
QString CheckedNumberText(NumberBox box, const QString& text);

// The value of CheckedNumberText.
std::int32_t NumberBoxValue(NumberBox box, const QString& text);
