#pragma once

#include "preview_pages.h"

#include <QList>
#include <QStringList>

#include <cstdint>

// The gallery's boxes: each listed address with the size text of its probed size, or "下载失败"
// where the probe failed (never a size of -1).
QList<preview::GalleryRow> GalleryRows(const QStringList& addresses, const QList<std::int64_t>& sizes);
