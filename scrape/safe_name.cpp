/*
 * Turns titles, ids and colour names from a page into names for files and folders. A text is first
 * cleaned and shortened, an item's folder then gets its id joined on, and a numbered search comes
 * last, so that the number is never cut off. The disk is not touched: only the caller's callback
 * knows which names are taken, and a name returned is not reserved.
 */
#include "safe_name.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

constexpr qsizetype kMaxNameLength = 60;
// Of an item's folder's name before " (2)": file systems take 255 bytes a name. (60 units of a
// name made safe take at most 180.)
constexpr qsizetype kMaxNameBytes = 200;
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
    // A high surrogate as the last unit kept would lose its other half, so the cut moves to 59
    // units.
    if (name[length - 1].isHighSurrogate())
        --length;
    return Trimmed(name.first(length));
}

// The text without its format characters (Unicode category Cf: directional marks and overrides,
// zero-width spaces and joiners, the byte order mark…), which show nothing or turn what follows.
QString WithoutFormatCharacters(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        // Format characters beyond U+FFFF show their category only when both halves are joined; a
        // lone half counts as a surrogate and is kept here.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (QChar::category(code) != QChar::Other_Format)
            kept += pair ? text.sliced(i, 2) : QString(text[i]);
        if (pair)
            ++i;
    }
    return kept;
}

bool IsForbidden(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == u'\\' || u == u'/' || u == u':' || u == u'*'
        || u == u'?' || u == u'"' || u == u'<' || u == u'>' || u == u'|';
}

// Takes the part before the first dot. The size test comes first, so that reading the fourth unit
// is within the text.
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

qsizetype Utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Both units make one character of four bytes, so the second is passed over.
            bytes += 4;
            ++i;
        } else
            bytes += 3;  // an unpaired surrogate as UTF-8 writes its replacement
    }
    return bytes;
}

// With "a宝" and 3 bytes, "a" makes 1 and "宝" would make 4, so "a" is returned.
QString Utf8Prefix(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        bytes += Utf8Size(QStringView(text).sliced(i, width));
        if (bytes > maxBytes)
            return text.first(i);
        i += width - 1;
    }
    return text;
}

QString SafeFileName(const QString& name, const QString& fallback)
{
    // Format characters go first, since one standing at an end would shield the blanks behind it
    // from trimming.
    QString safe = Trimmed(WithoutFormatCharacters(name));
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe[i];
        if (c.isHighSurrogate() && i + 1 < safe.size() && safe[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (IsForbidden(c) || c.isSurrogate())
            safe[i] = u'_';
    }
    // Shortening comes before the device check because it can uncover such a name: "con", 57
    // blanks and "x" are cut to "con".
    safe = Shortened(safe);
    const qsizetype dot = safe.indexOf(u'.');
    if (IsDeviceName(QStringView(safe).first(dot < 0 ? safe.size() : dot))) {
        // "con.txt" becomes "con_.txt". The insertion may make 61 units, hence the second
        // shortening, which cuts at the end and leaves the "_" in place.
        safe.insert(dot < 0 ? safe.size() : dot, u'_');
        safe = Shortened(safe);
    }
    return safe.isEmpty() ? fallback : safe;
}

QString UniqueName(const QString& name, const QString& suffix, const NameTaken& taken)
{
    QString candidate = name + suffix;
    // Without a callback the first candidate counts as free.
    for (int number = 2; taken && taken(candidate); ++number) {
        if (number > kMaxTries)
            return {};
        // Only the literal goes through arg(), so a "%1" within the name stays as it is.
        candidate = name + QStringLiteral(" (%1)").arg(number) + suffix;
    }
    return candidate;
}

QString ItemIdOfAddress(const QString& pageAddress)
{
    const QUrl url(pageAddress.trimmed());
    // The value is decoded but not checked, so it may hold characters unfit for a name;
    // ItemFolderName cleans it.
    QString id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (!id.isEmpty())
        return id;
    const QString path = url.path();
    static constexpr QStringView kOffer = u"/offer/";
    static constexpr QStringView kPage = u".html";
    const qsizetype at = path.lastIndexOf(kOffer);
    if (at < 0 || !path.endsWith(kPage))
        return {};
    // ".html" holds no slash, so it cannot overlap "/offer/" and the length is never negative:
    // "/offer/712345.html" gives 18 - 0 - 7 - 5 = 6 units.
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
    // The cut to 32 units may split a surrogate pair; SafeFileName makes the lone half "_". The
    // empty fallback lets an id with nothing left add no "_" either.
    const QString safeId = SafeFileName(id.left(kMaxIdLength), QString());
    // The title gives way to the id: the two together stay within the bytes of one name.
    if (!safeId.isEmpty())
        name = Trimmed(Utf8Prefix(name, kMaxNameBytes - 1 - Utf8Size(safeId))) + u'_' + safeId;
    // An id of 32 digits leaves 200 - 1 - 32 = 167 bytes, so a title of 60 Chinese characters at
    // three bytes each keeps 55. The number comes on top of the 200, at most the 9 bytes of "
    // (100000)".
    return UniqueName(name, QString(), taken);
}

QString ColourFileName(const QString& colourName, const QString& extension, const NameTaken& taken,
                       const QString& fallback)
{
    const QString name = SafeFileName(colourName, fallback);
    // The extension is joined as given, without cleaning, and the number goes before it: "red
    // (2).jpg".
    return UniqueName(name, extension.isEmpty() ? QString() : u'.' + extension, taken);
}
