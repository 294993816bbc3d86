// The preview page writers never let a "<" or a double quote of their input through unescaped:
// the pages hold as many of them as the pages of the same input without those characters.

#include "app_error.h"
#include "fuzz_input.h"
#include "preview_pages.h"

namespace {

QString Stripped(QString text)
{
    text.remove(u'<');
    text.remove(u'"');
    return text;
}

qsizetype Marks(const QStringList& lines)
{
    qsizetype count = 0;
    for (const QString& line : lines)
        count += line.count(u'<') + line.count(u'"');
    return count;
}

QStringList Gallery(const QStringList& texts, bool strip)
{
    QList<preview::GalleryRow> rows;
    for (qsizetype i = 1; i + 1 < texts.size(); i += 2)
        rows.append({strip ? Stripped(texts[i]) : texts[i], strip ? Stripped(texts[i + 1]) : texts[i + 1]});
    try {
        return preview::GalleryPageLines(rows, strip ? Stripped(texts[0]) : texts[0]);
    } catch (const AppError&) {
        return {QStringLiteral("no whole number")};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The height, then address and size text pairs.
    const QStringList texts = FuzzTexts(data, size, 7);
    QStringList stripped;
    for (const QString& text : texts)
        stripped.append(Stripped(text));

    const QStringList gallery = Gallery(texts, false);
    if (gallery != QStringList{QStringLiteral("no whole number")})
        FUZZ_CHECK(Marks(gallery) == Marks(Gallery(texts, true)));
    FUZZ_CHECK(Marks(preview::FullSizePageLines(texts)) == Marks(preview::FullSizePageLines(stripped)));
    FUZZ_CHECK(Marks(preview::PicturePageLines(texts[1])) == Marks(preview::PicturePageLines(stripped[1])));
    return 0;
}
