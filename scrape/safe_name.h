#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Whether a file or folder name is already taken (in the folder where it would be made).
using NameTaken = std::function<bool(const QString& name)>;

// How many bytes the text takes in UTF-8 (an unpaired surrogate as the three of its replacement).
qsizetype Utf8Size(QStringView text);

// The longest start of the text that takes at most maxBytes in UTF-8, never cut inside a
// character (a surrogate pair stays whole or goes whole).
QString Utf8Prefix(const QString& text, qsizetype maxBytes);

// A name that every file system of ours takes: format characters (Unicode category Cf, such as
// U+202E, which turns the text after it around, and U+200B) left out, blanks and dots trimmed at
// both ends, each of \ / : * ? " < > | and every control character (and an unpaired surrogate)
// made "_", at most 60 UTF-16 units (so at most 180 bytes in UTF-8; a surrogate pair is never
// split; the cut end is trimmed again), and "_" after a device name of Windows (CON, PRN, AUX,
// NUL, COM1…9, LPT1…9, before any dot, letters folded). The fallback, as given, when nothing is
// left.
QString SafeFileName(const QString& name, const QString& fallback);

// The name itself when it is free, else name + " (2)" + suffix, " (3)"…: the first that is not
// taken, tried as the whole name with its suffix (".jpg", or empty for a folder). Empty when the
// first 100000 are all taken.
QString UniqueName(const QString& name, const QString& suffix, const NameTaken& taken);

// The folder of an item: its title made safe (the fallback for an empty one), "_<id>" added for the
// page address's item id (ItemIdOfAddress, made safe, at most 32 units; the title is then cut so
// that both take at most 200 bytes in UTF-8), and " (2)", " (3)"… when that is taken.
QString ItemFolderName(const QString& title, const QString& pageAddress, const NameTaken& taken,
                       const QString& fallback = QStringLiteral("宝贝"));

// The item id of an item page's address: its "id" query item ("item.htm?id=123"), else the number
// of a 1688 offer's path ending "/offer/<digits>.html" ("detail.1688.com/offer/712345.html");
// empty for neither.
QString ItemIdOfAddress(const QString& pageAddress);

// The file of a colour picture: the colour's name made safe (the fallback for an empty one), " (2)",
// " (3)"… for a name that is taken, then "." and the extension ("jpg"; none when empty).
QString ColourFileName(const QString& colourName, const QString& extension, const NameTaken& taken,
                       const QString& fallback);
