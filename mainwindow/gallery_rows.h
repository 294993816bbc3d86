#pragma once

#include "preview_pages.h"

#include <QList>
#include <QStringList>

#include <cstdint>

// The gallery's boxes: each listed address with the size text of its probed size.
QList<preview::GalleryRow> GalleryRows(const QStringList& addresses, const QList<std::int64_t>& sizes);
