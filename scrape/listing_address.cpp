/*
 * Checks addresses as a page writes them and builds absolute ones, giving an empty string for
 * those it rejects. SplitWrittenAddress cuts the text into scheme, host, path and query and checks
 * host and path; Accepted adds the check of the query. On top of these, FullSizePictureAddress
 * drops the query and reduces the path to the original picture, while ResourceAddress keeps the
 * query. Both lose the fragment.
 */
#include "listing_address.h"

#include "ascii_text.h"
#include "char_masks.h"
#include "original_address.h"

namespace {

bool IsHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'.';
}

bool IsValidHost(QStringView host)
{
    // Splitting at the first colon leaves a second one in the port, where the digit check rejects
    // it. A port needs one to five digits, so "h:" fails, but its value is not limited to 65535.
    const qsizetype colon = host.indexOf(u':');
    const QStringView name = colon < 0 ? host : host.first(colon);
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!IsHostCharacter(c))
            return false;
    }
    if (colon >= 0) {
        const QStringView port = host.sliced(colon + 1);
        if (port.isEmpty() || port.size() > 5)
            return false;
        for (const QChar c : port) {
            if (c < u'0' || c > u'9')
                return false;
        }
    }
    return true;
}

bool IsValidPathCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return !(u <= 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || c.isSpace() || u == u'"' || u == u'<' || u == u'>'
             || u == u'\\' || u == u'`' || u == u'{' || u == u'}' || u == u'|' || u == u'^');
}

bool IsValidPath(QStringView path)
{
    // An empty text passes, which is what lets an address without a query through Accepted.
    for (const QChar c : path) {
        if (!IsValidPathCharacter(c))
            return false;
    }
    return true;
}

// An accepted address: its query passes the path's checks as well.
std::optional<WrittenAddress> Accepted(QStringView raw)
{
    // The split itself leaves the query unchecked: "//h/a.jpg?x y" splits but is not accepted
    // here, even for a picture whose query would be dropped anyway.
    std::optional<WrittenAddress> written = SplitWrittenAddress(raw);
    if (written && !IsValidPath(written->query))
        return std::nullopt;
    return written;
}

QString SchemeOf(const WrittenAddress& written, QStringView pageAddress)
{
    switch (written.scheme) {
    case WrittenAddress::Scheme::Http: return QStringLiteral("http:");
    case WrittenAddress::Scheme::Https: return QStringLiteral("https:");
    case WrittenAddress::Scheme::PageScheme: break;
    }
    // Only a page address starting with "http:" gives http; an empty or any other one gives https.
    return pageAddress.trimmed().startsWith(u"http:", Qt::CaseInsensitive) ? QStringLiteral("http:") : QStringLiteral("https:");
}

} // namespace

qsizetype HostStart(QStringView text)
{
    // The result is the prefix's length, and SplitWrittenAddress also tells the scheme by it, so
    // 2, 7 and 8 must stay distinct.
    if (text.startsWith(u"//"))
        return 2;
    if (text.startsWith(u"http://", Qt::CaseInsensitive))
        return 7;
    if (text.startsWith(u"https://", Qt::CaseInsensitive))
        return 8;
    return -1;
}

std::optional<WrittenAddress> SplitWrittenAddress(QStringView raw)
{
    const QStringView text = raw.trimmed();
    const qsizetype at = HostStart(text);
    if (at < 0)
        return std::nullopt;
    WrittenAddress written;
    written.scheme = at == 2 ? WrittenAddress::Scheme::PageScheme
        : at == 7            ? WrittenAddress::Scheme::Http
                             : WrittenAddress::Scheme::Https;
    QStringView rest = text.sliced(at);
    // The fragment goes first, so that a "?" behind a "#" is not taken for a query.
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0)
        rest = rest.first(hash);
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        written.query = rest.sliced(question);
        rest = rest.first(question);
    }
    // Searched after the query is cut off, so a slash inside the query can't pass for the path:
    // "//h?u=/a" is rejected.
    const qsizetype slash = charmasks::IndexOf(rest, 0, u'/');
    if (slash < 0)
        return std::nullopt;
    written.slashed = text.sliced(at - 2, rest.size() + 2);
    written.host = rest.first(slash);
    written.path = rest.sliced(slash);
    if (!IsValidHost(written.host) || !IsValidPath(written.path))
        return std::nullopt;
    return written;
}

QString FullSizePictureAddress(QStringView raw, QStringView pageAddress)
{
    const std::optional<WrittenAddress> written = Accepted(raw);
    // A path of "/" alone names no picture; ResourceAddress does accept it.
    if (!written || written->path.size() < 2)
        return {};
    // "//host/path" is where the originals are cut: the host never counts as a segment.
    const QStringView slashed = written->slashed;
    // The text between the two positions is left out, and the parts on either side are joined
    // behind the scheme.
    const auto [cut, after] = CutForOriginal(slashed);
    QString address = SchemeOf(*written, pageAddress);
    address.append(slashed.first(cut)).append(slashed.sliced(after));
    return OfferOriginalPictureAddress(address);
}

QString ResourceAddress(QStringView raw, QStringView pageAddress)
{
    const std::optional<WrittenAddress> written = Accepted(raw);
    if (!written)
        return {};
    QString address = SchemeOf(*written, pageAddress);
    address.append(written->slashed).append(written->query);
    return address;
}

bool PathEndsWith(QStringView address, QStringView lowerExtension)
{
    // The path ends at the first "?" or "#", or at the end of the text. For "//h/v.mp4?t=1" that
    // is 9, so ".mp4" is compared with characters 5 to 8.
    qsizetype end = address.size();
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (address[i] == u'?' || address[i] == u'#') {
            end = i;
            break;
        }
    }
    // The length test comes first because a shorter address would make the slice start below zero.
    return end >= lowerExtension.size() && EqualsFolded(address.sliced(end - lowerExtension.size(), lowerExtension.size()), lowerExtension);
}
