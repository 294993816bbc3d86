#include "listing_address.h"

#include "html_tags.h"
#include "original_address.h"

namespace {

bool IsHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'.';
}

bool IsValidHost(QStringView host)
{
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
    for (const QChar c : path) {
        if (!IsValidPathCharacter(c))
            return false;
    }
    return true;
}

// The parts of an accepted address; an empty host for one that is not accepted.
struct Parts {
    QString scheme;     // "http:" or "https:"
    QStringView host;
    QStringView path;   // from its "/" to the first "?" or "#"
    QStringView query;  // from its "?" to the "#", or empty
};

Parts Split(QStringView raw, QStringView pageAddress)
{
    const QStringView text = raw.trimmed();
    Parts parts;
    qsizetype at = -1;
    if (text.startsWith(u"//")) {
        at = 2;
        parts.scheme = pageAddress.trimmed().startsWith(u"http:", Qt::CaseInsensitive) ? QStringLiteral("http:")
                                                                                        : QStringLiteral("https:");
    } else if (text.startsWith(u"http://", Qt::CaseInsensitive)) {
        at = 7;
        parts.scheme = QStringLiteral("http:");
    } else if (text.startsWith(u"https://", Qt::CaseInsensitive)) {
        at = 8;
        parts.scheme = QStringLiteral("https:");
    }
    if (at < 0)
        return {};
    QStringView rest = text.sliced(at);
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0)
        rest = rest.first(hash);
    const qsizetype question = rest.indexOf(u'?');
    QStringView query;
    if (question >= 0) {
        query = rest.sliced(question);
        rest = rest.first(question);
    }
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return {};
    const QStringView host = rest.first(slash);
    const QStringView path = rest.sliced(slash);
    if (!IsValidHost(host) || !IsValidPath(path) || !IsValidPath(query))
        return {};
    parts.host = host;
    parts.path = path;
    parts.query = query;
    return parts;
}

} // namespace

QString FullSizePictureAddress(QStringView raw, QStringView pageAddress)
{
    const Parts parts = Split(raw, pageAddress);
    if (parts.host.isEmpty() || parts.path.size() < 2)
        return {};
    // "//host/path" is where the originals are cut: the host never counts as a segment.
    QString slashed = QStringLiteral("//");
    slashed.append(parts.host).append(parts.path);
    const auto [cut, after] = CutForOriginal(slashed);
    QString address = parts.scheme;
    address.append(QStringView(slashed).first(cut)).append(QStringView(slashed).sliced(after));
    return address;
}

QString ResourceAddress(QStringView raw, QStringView pageAddress)
{
    const Parts parts = Split(raw, pageAddress);
    if (parts.host.isEmpty())
        return {};
    QString address = parts.scheme;
    address.append(u"//").append(parts.host).append(parts.path).append(parts.query);
    return address;
}

bool PathEndsWith(QStringView address, QStringView lowerExtension)
{
    qsizetype end = address.size();
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (address[i] == u'?' || address[i] == u'#') {
            end = i;
            break;
        }
    }
    return end >= lowerExtension.size() && EqualsFolded(address.sliced(end - lowerExtension.size(), lowerExtension.size()), lowerExtension);
}
