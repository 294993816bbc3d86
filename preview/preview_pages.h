#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The three preview pages, built as lines of text from plain data, and written into the preview
// file in the ANSI code page with CR LF after every line. Addresses and size texts are
// HTML-escaped: a web page's text never becomes markup of ours.
namespace preview {

// One box of the thumbnail gallery.
struct GalleryRow {
    QString address;
    QString sizeText;
};

// The gallery: a style element setting the thumbnails to heightText pixels and the boxes 35
// pixels taller, then one box per row numbered from 1. Throws AppError when heightText is no
// whole number.
QStringList GalleryPageLines(const QList<GalleryRow>& rows, const QString& heightText);

// The full-size page: one picture per line at its own size; no rows give no lines.
QStringList FullSizePageLines(const QStringList& addresses);

// The single-picture page: a whole document showing the picture 350 pixels wide.
QStringList PicturePageLines(const QString& address);

} // namespace preview
