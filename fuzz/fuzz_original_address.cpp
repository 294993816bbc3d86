// OriginalPictureAddress agrees with a form of its rule written with regular expressions, and its
// result is its own original; so is OfferOriginalPictureAddress's, which only ever shortens the
// last segment of OriginalPictureAddress's result.

#include "fuzz_input.h"
#include "original_address.h"

#include <QRegularExpression>

namespace {

// Skips the scheme and host, stops before the first ? or #, and cuts the last path segment right
// after its first picture extension that an underscore follows. So //h/c/x.jpg_60x60.jpg?y becomes
// //h/c/x.jpg?y, with the query kept.
QString ReferenceOriginal(const QString& address)
{
    // The host is left out of the search, since in //x.jpg_y the text after the last slash is the
    // host and would be cut.
    static const QRegularExpression host(QStringLiteral(R"(\A(?:[A-Za-z0-9+.-]+:)?//[^/?#]*)"));
    // The lookahead keeps the underscore out of the match, so capturedEnd() falls right after the
    // extension.
    static const QRegularExpression extension(QStringLiteral(R"(\.(?:jpeg|jpg|png|gif|webp)(?=_))"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch hostMatch = host.match(address);
    const qsizetype pathStart = hostMatch.hasMatch() ? hostMatch.capturedLength() : 0;
    qsizetype pathEnd = address.size();
    for (const QChar mark : {QChar(u'?'), QChar(u'#')}) {
        const qsizetype at = address.indexOf(mark, pathStart);
        if (at >= 0 && at < pathEnd)
            pathEnd = at;
    }
    const QString path = address.mid(pathStart, pathEnd - pathStart);
    // Without a slash lastIndexOf gives -1, so the segment starts at 0.
    const qsizetype segmentStart = path.lastIndexOf(u'/') + 1;
    const QRegularExpressionMatch found = extension.match(path, segmentStart);
    if (!found.hasMatch())
        return address;
    return address.left(pathStart + found.capturedEnd()) + address.mid(pathEnd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString address = FuzzTexts(data, size, 1).front();
    const QString original = OriginalPictureAddress(address);
    FUZZ_CHECK(original == ReferenceOriginal(address));
    FUZZ_CHECK(OriginalPictureAddress(original) == original);
    const QString offer = OfferOriginalPictureAddress(address);
    FUZZ_CHECK(offer.size() <= original.size());
    FUZZ_CHECK(OfferOriginalPictureAddress(offer) == offer);
    FUZZ_CHECK(OriginalPictureAddress(offer) == offer);
    return 0;
}
