#include "safe_name.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

constexpr qsizetype kMaxNameLength = 60;
constexpr qsizetype kMaxIdLength = 32;
constexpr int kMaxTries = 100000;

bool IsTrimmed(QChar c)
{
    return c.isSpace() || c == u'.';
}

QString Trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsTrimmed(text[start]))
        ++start;
    while (end > start && IsTrimmed(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// At most the longest name, a surrogate pair never split, the cut end trimmed again.
QString Shortened(const QString& name)
{
    if (name.size() <= kMaxNameLength)
        return name;
    qsizetype length = kMaxNameLength;
    if (name[length - 1].isHighSurrogate())
        --length;
    return Trimmed(name.first(length));
}

bool IsForbidden(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == u'\\' || u == u'/' || u == u':' || u == u'*'
        || u == u'?' || u == u'"' || u == u'<' || u == u'>' || u == u'|';
}

bool IsDeviceName(QStringView stem)
{
    static const QStringList kDevices{QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"),
                                      QStringLiteral("nul")};
    const QString lower = stem.toString().toLower();
    if (kDevices.contains(lower))
        return true;
    return lower.size() == 4 && (lower.startsWith(u"com") || lower.startsWith(u"lpt")) && lower[3] >= u'1'
        && lower[3] <= u'9';
}

} // namespace

QString SafeFileName(const QString& name, const QString& fallback)
{
    QString safe = Trimmed(name);
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe[i];
        if (c.isHighSurrogate() && i + 1 < safe.size() && safe[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (IsForbidden(c) || c.isSurrogate())
            safe[i] = u'_';
    }
    safe = Shortened(safe);
    const qsizetype dot = safe.indexOf(u'.');
    if (IsDeviceName(QStringView(safe).first(dot < 0 ? safe.size() : dot))) {
        safe.insert(dot < 0 ? safe.size() : dot, u'_');
        safe = Shortened(safe);
    }
    return safe.isEmpty() ? fallback : safe;
}

QString UniqueName(const QString& name, const QString& suffix, const NameTaken& taken)
{
    QString candidate = name + suffix;
    for (int number = 2; taken && taken(candidate); ++number) {
        if (number > kMaxTries)
            return {};
        candidate = name + QStringLiteral(" (%1)").arg(number) + suffix;
    }
    return candidate;
}

QString ItemIdOfAddress(const QString& pageAddress)
{
    const QUrl url(pageAddress.trimmed());
    QString id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (!id.isEmpty())
        return id;
    const QString path = url.path();
    static constexpr QStringView kOffer = u"/offer/";
    static constexpr QStringView kPage = u".html";
    const qsizetype at = path.lastIndexOf(kOffer);
    if (at < 0 || !path.endsWith(kPage))
        return {};
    const QStringView number = QStringView(path).sliced(at + kOffer.size(), path.size() - at - kOffer.size() - kPage.size());
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    return number.toString();
}

QString ItemFolderName(const QString& title, const QString& pageAddress, const NameTaken& taken,
                       const QString& fallback)
{
    QString name = SafeFileName(title, fallback);
    const QString id = ItemIdOfAddress(pageAddress);
    const QString safeId = SafeFileName(id.left(kMaxIdLength), QString());
    if (!safeId.isEmpty())
        name += u'_' + safeId;
    return UniqueName(name, QString(), taken);
}

QString ColourFileName(const QString& colourName, const QString& extension, const NameTaken& taken,
                       const QString& fallback)
{
    const QString name = SafeFileName(colourName, fallback);
    return UniqueName(name, extension.isEmpty() ? QString() : u'.' + extension, taken);
}
