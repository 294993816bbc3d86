/*
 * Pairs addresses and sizes by index, so sizes must hold at least as many entries as addresses.
 */
#include "gallery_rows.h"

#include "size_text.h"

QList<preview::GalleryRow> GalleryRows(const QStringList& addresses, const QList<std::int64_t>& sizes)
{
    QList<preview::GalleryRow> rows;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        rows.append({addresses[i], sizes[i] < 0 ? QStringLiteral("下载失败") : FormatSizeText(sizes[i])});
    return rows;
}
