#include "referer.h"

#include "web_address.h"

#include <QUrl>

#include <algorithm>

QByteArray RefererHeaderValue(const QString& pageAddress)
{
    // Blanks and control characters have no place in an address; a page that puts them there
    // gets no Referer rather than a repaired one.
    const bool stray = std::any_of(pageAddress.cbegin(), pageAddress.cend(), [](QChar c) {
        return c.unicode() <= 0x20 || c.unicode() == 0x7F || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph || c.category() == QChar::Other_Format;
    });
    if (stray || pageAddress.isEmpty())
        return {};

    const QUrl url(pageAddress, QUrl::StrictMode);
    if (!IsWebUrl(url) || !url.userInfo().isEmpty() || url.isLocalFile())
        return {};
    return url.adjusted(QUrl::RemoveFragment).toEncoded();
}
