#pragma once

#include <QString>

// Compares two texts by the user's locale, case-sensitively, digits as characters (not as
// numbers). Negative, zero or positive like strcmp.
int CompareLocaleText(const QString& a, const QString& b);
