#pragma once

#include <QString>

// The address of a marketplace picture's original for the address of one of its renditions: the
// last path segment is cut after its first picture extension (.jpg, .jpeg, .png, .gif, .webp)
// when an underscore follows it ("a.jpg_50x50.jpg" -> "a.jpg", "a.png_40x40q90.jpg" -> "a.png").
// Any other address comes back unchanged.
QString OriginalPictureAddress(const QString& address);
