#pragma once

#include <QString>
#include <QStringList>

// The markup that a description answer holds. The answer is either one script statement,
// "var desc='…';" (any name, either quote), whose string is read with its JavaScript escapes
// (\' \" \\ \n \r \t \/ \xHH \uXXXX, a backslash before a line break continues the line; a string
// that never closes runs to the end); or 1688's "var offer_details={"content":"…"};", whose
// "content" string is read the same way; or the markup itself.
QString DescriptionMarkup(const QString& answer);

// The pictures of a description answer (already decoded to text), in order, each once, at full
// size: every element's one address (ElementPictureAddress: data-src, data-ks-lazyload, then src,
// else a background url()), made absolute against the description's own address
// (FullSizePictureAddress). At most the first 2000 distinct pictures.
QStringList ReadDescriptionPictures(const QString& answer, const QString& descriptionAddress);
