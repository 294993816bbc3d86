/*
 * Builds each page by joining fixed markup with escaped addresses and size texts. The gallery and
 * single-picture pages are made as one string and then cut into lines, while the full-size page
 * fills its list directly.
 */
#include "preview_pages.h"

#include "str_to_int.h"
#include "text_file.h"

#include <cstdint>


namespace preview {

namespace {

// Double quotes become entities too, so an address cannot end the src attribute it is put in.
QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

QStringList GalleryPageLines(const QList<GalleryRow>& rows, const QString& heightText)
{
    QString rowLines;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rowLines += QStringLiteral("<div><img src=\"") + Escaped(rows[i].address) + QStringLiteral("\" />")
            + QStringLiteral("<br style=\"padding-top:5px;\">第 ") + QString::number(i + 1)
            + QStringLiteral(" 张 [ ") + Escaped(rows[i].sizeText) + QStringLiteral(" ]</div>")
            + QStringLiteral("\r\n");
    }
    // StrToInt throws here on a bad height, before any page is returned. The sum is 64-bit, so
    // even 2147483647 can take the extra 35; "150" gives boxes of 185.
    const QString boxHeight = QString::number(std::int64_t(StrToInt(heightText)) + 35);
    const QString style = QStringLiteral("<style type=\"text/css\">body {background-color: #f1f1f1;"
                                         "text-align:center;}img{height:")
        + heightText
        + QStringLiteral("px;}div{px;float:left;margin:5px;font-family:\"微软雅黑\";font-size:14px;height:")
        + boxHeight + QStringLiteral("px;background-color:#FFF;}</style>");
    // No break follows the style element, so it shares the first line with box 1.
    return SplitLinesAnyBreak(style + rowLines);
}

QStringList FullSizePageLines(const QStringList& addresses)
{
    QStringList lines;
    lines.reserve(addresses.size());
    for (const QString& address : addresses)
        lines.append(QStringLiteral("<img src=\"") + Escaped(address) + QStringLiteral(" \"/>"));
    return lines;
}

QStringList PicturePageLines(const QString& address)
{
    return SplitLinesAnyBreak(
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>"
                       "<meta charset=\"GB2312\"></head><body><img src=\"")
        + Escaped(address) + QStringLiteral("\" width=\"350\"/></body></html>"));
}

} // namespace preview
