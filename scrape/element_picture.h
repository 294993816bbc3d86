#pragma once

#include "html_tags.h"

#include <QString>
#include <QStringView>

// The one address that an element of a page shows as a picture, as written with its character
// references decoded; empty for none. An <img> gives its data-src, else data-ks-lazyload, else
// src (a lazy element's src is a placeholder), passing over empty values and data: addresses;
// any other element, or an <img> without these, gives the url(...) of a background in its style.
// The view points into the page or into storage.
QStringView ElementPictureAddress(const HtmlTag& tag, QString& storage);

// The url(...) of a background in an element's style, as written; empty for none.
QStringView BackgroundPictureAddress(const HtmlTag& tag, QString& storage);
