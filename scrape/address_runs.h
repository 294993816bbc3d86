#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The passes of the address extraction, each one pass over its input that writes into room the
// caller makes. Every output buffer needs kOutputSlack units of room beyond the longest output,
// because runs are copied eight units at a time.

inline constexpr qsizetype kOutputSlack = 8;

// Copies every run that a double slash opens (its second slash included) up to the next double
// quote to out, with nothing between the runs; the first unit of the text only opens a run when it
// is a slash, and is never copied. Returns the number of units written (at most text.size()).
qsizetype CopyAddressRuns(QStringView text, char16_t* out);

// The block without the ") center no-repeat;" fragments it holds, found from left to right in
// the block as given; the block itself, shared, when it holds none.
QString WithoutStyleFragments(const QString& block);

// Copies the text to out with CR LF after every "jpg", and appends to lines every line of the
// output longer than 20 units (lines end at each CR LF of the output, the last one at its end).
// Room needed: text.size() + 2 * (text.size() / 3) + kOutputSlack. Returns the units written.
qsizetype BreakAfterPictureEnds(QStringView text, char16_t* out, QStringList& lines);
