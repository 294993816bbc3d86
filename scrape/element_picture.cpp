/*
 * Finds the picture address of one parsed tag, copying text only when a character reference must
 * be decoded. ElementPictureAddress tries an image's own attributes first and falls back on
 * BackgroundPictureAddress. Both share the caller's storage, which the returned view may point
 * into, so storage must stay unchanged while the view is in use.
 */
#include "element_picture.h"

#include "char_masks.h"

#include <string_view>

QStringView BackgroundPictureAddress(const HtmlTag& tag, QString& storage)
{
    const QStringView* raw = tag.rawAttribute(u"style");
    if (!raw || raw->size() < 3)
        return {};
    // Most styles name no picture: they are passed over before anything is decoded (one written
    // with character references is always decoded and read).
    if (!raw->contains(QStringView(u"url"), Qt::CaseInsensitive) && charmasks::IndexOf(*raw, 0, u'&') < 0)
        return {};
    const QStringView style = DecodedValue(*raw, storage);
    const qsizetype background = style.indexOf(QStringView(u"background"), 0, Qt::CaseInsensitive);
    if (background < 0)
        return {};
    const qsizetype url = style.indexOf(QStringView(u"url("), background, Qt::CaseInsensitive);
    if (url < 0)
        return {};
    // An address whose bracket never closes runs to the end of the style.
    const qsizetype close = style.indexOf(u')', url + 4);
    QStringView inside = style.sliced(url + 4, close < 0 ? style.size() - url - 4 : close - url - 4).trimmed();
    // At least two characters, or a lone quote would count as both ends; url( 'a.png' ) gives
    // a.png.
    if (inside.size() >= 2 && (inside.front() == u'"' || inside.front() == u'\'') && inside.back() == inside.front())
        inside = inside.sliced(1, inside.size() - 2).trimmed();
    return inside;
}

QStringView ElementPictureAddress(const HtmlTag& tag, QString& storage)
{
    if (tag.closing)
        return {};
    if (tag.isNamed(u"img")) {
        static constexpr std::u16string_view kPictureAttributes[] = {u"data-src", u"data-ks-lazyload", u"src"};
        for (const std::u16string_view name : kPictureAttributes) {
            const QStringView* raw = tag.rawAttribute(name);
            if (!raw)
                continue;
            // Decoding may overwrite storage; values passed over earlier are no longer used by
            // then.
            const QStringView value = DecodedValue(*raw, storage).trimmed();
            if (!value.isEmpty() && !value.startsWith(QStringView(u"data:"), Qt::CaseInsensitive))
                return value;
        }
    }
    return BackgroundPictureAddress(tag, storage);
}
