#pragma once

#include "browser.h"

#include <QList>
#include <QString>

// The script that reads the document's pictures as the query asks, in one call. Its value is a
// JSON text: an array of [name, address, referrer policies] triples in document order.
//
// The default query gives every picture element's name and source address as the document holds
// them. With lazyAddresses, each picture element gives its real address instead (its srcset's
// largest candidate, else the address it shows, else the lazy-loading address of an element that
// waits for its picture), resolved against the document's base address, and an element whose
// address is not http or https is left out.
// With backgrounds, the http and https pictures of every element's computed background-image
// follow, in document order, each layer of a value in its order, with an empty name.
// Each picture's referrer policies are the contents of the document's <meta name="referrer">
// elements, then the element's referrerpolicy attribute, then "no-referrer" when its rel names
// noreferrer; a background's are the document's alone.
QString PictureScript(const ImageQuery& query);

// The script that counts the picture elements still waiting for their picture, as
// Browser::waitingLazyPictures tells them: its value is the count.
QString WaitingLazyPicturesScript();

// The entries of the script's JSON value; nothing for anything else.
QList<ImageElement> ParsePictureList(const QString& json);

// The script that reads in one call what Browser::readPictures gives: its value is a JSON object
// with the kind of document (0 none, 1 HTML, 2 another), and for an HTML document the number of
// picture elements, the value of PictureScript(query) and that of WaitingLazyPicturesScript().
QString PictureReadingScript(const ImageQuery& query);

// The reading that the script's JSON value tells, answered; the address is left to the caller.
Browser::PictureReading ParsePictureReading(const QString& json);
