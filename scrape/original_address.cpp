#include "original_address.h"

#include <array>

namespace {

// Where the path of an address begins: after "//host" when the address names a host (with or
// without a scheme before the double slash), else at its start.
qsizetype PathStart(QStringView address)
{
    qsizetype i = 0;
    const qsizetype n = address.size();
    // A scheme: letters, digits, "+", "-", "." up to a ":" that a double slash follows.
    while (i < n) {
        const QChar c = address[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+'
            || c == u'-' || c == u'.')
            ++i;
        else
            break;
    }
    qsizetype slashes = -1;
    if (i > 0 && i + 2 < n && address[i] == u':' && address[i + 1] == u'/' && address[i + 2] == u'/')
        slashes = i + 1;
    else if (n >= 2 && address[0] == u'/' && address[1] == u'/')
        slashes = 0;
    if (slashes < 0)
        return 0;
    for (qsizetype j = slashes + 2; j < n; ++j) {
        const QChar c = address[j];
        if (c == u'/' || c == u'?' || c == u'#')
            return j;
    }
    return n;
}

bool IsAsciiLetterFolded(QChar c, char16_t lower)
{
    return c == QChar(lower) || c == QChar(lower - (u'a' - u'A'));
}

// The length of the picture extension (without its dot) that starts at the address's position
// and is directly followed by "_", or 0.
qsizetype ExtensionBeforeUnderscore(QStringView text, qsizetype at)
{
    static constexpr std::array<std::u16string_view, 5> kExtensions{u"jpeg", u"jpg", u"png", u"gif", u"webp"};
    for (const std::u16string_view extension : kExtensions) {
        const auto length = qsizetype(extension.size());
        if (at + length >= text.size())
            continue;
        bool same = true;
        for (qsizetype k = 0; k < length && same; ++k)
            same = IsAsciiLetterFolded(text[at + k], extension[std::size_t(k)]);
        if (same && text[at + length] == u'_')
            return length;
    }
    return 0;
}

} // namespace

QString OriginalPictureAddress(const QString& address)
{
    const QStringView view(address);
    const qsizetype pathStart = PathStart(view);
    qsizetype pathEnd = view.size();
    for (const QChar mark : {QChar(u'?'), QChar(u'#')}) {
        const qsizetype at = view.indexOf(mark, pathStart);
        if (at >= 0 && at < pathEnd)
            pathEnd = at;
    }
    const QStringView path = view.sliced(pathStart, pathEnd - pathStart);
    const qsizetype segmentStart = pathStart + path.lastIndexOf(u'/') + 1;
    const QStringView segment = view.sliced(segmentStart, pathEnd - segmentStart);
    for (qsizetype dot = segment.indexOf(u'.'); dot >= 0; dot = segment.indexOf(u'.', dot + 1)) {
        if (const qsizetype length = ExtensionBeforeUnderscore(segment, dot + 1)) {
            const qsizetype cut = segmentStart + dot + 1 + length;
            return view.first(cut).toString() + view.sliced(pathEnd).toString();
        }
    }
    return address;
}
