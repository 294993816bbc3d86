#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Picture lists that item pages carry in their script data, read as text, never run.

// The quoted strings of the bracketed array that follows the first occurrence of the key
// written as a name ("key : [", "'key':[", "\"key\" : [") in the page, in order. Strings may be
// quoted with " or ', and hold JavaScript escapes ("\/", "\"", "\u002F"). The reading stops at the
// first item that is no string; nothing when the key has no array.
QStringList EmbeddedStringArray(QStringView page, QStringView key);

// The entries of the first "propertyPics" object of the page: the "default" entry's strings and
// those of every other entry, in the order in which they stand.
struct PropertyPictures {
    QStringList defaultPictures;
    QStringList otherPictures;
};
PropertyPictures EmbeddedPropertyPictures(QStringView page);
