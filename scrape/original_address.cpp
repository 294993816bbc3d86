#include "original_address.h"

#include "ascii_text.h"
#include "char_masks.h"

#include <array>
#include <bit>

namespace {

// The first position at or after from that holds one of the units; the text's size for none.
template <std::size_t K>
qsizetype FirstOf(QStringView text, qsizetype from, const std::array<char16_t, K>& units)
{
    if (text.size() - from < 2 * charmasks::kBlock) {
        // A usual address: shorter than the setting up of blocks.
        for (qsizetype i = from; i < text.size(); ++i) {
            if (std::find(units.begin(), units.end(), text[i].unicode()) != units.end())
                return i;
        }
        return text.size();
    }
    charmasks::BlockReader reader(text);
    for (qsizetype at = from; at < text.size(); at += charmasks::kBlock) {
        quint64 found = 0;
        for (const quint64 mask : charmasks::Matches<K>(reader.at(at), units))
            found |= mask;
        found &= charmasks::LowBits(reader.valid());
        if (found)
            return at + std::countr_zero(found);
    }
    return text.size();
}

// The last position from from to before to that holds the unit; -1 for none.
qsizetype LastOf(QStringView text, qsizetype from, qsizetype to, char16_t unit)
{
    if (to - from < 2 * charmasks::kBlock) {
        for (qsizetype i = to - 1; i >= from; --i) {
            if (text[i] == unit)
                return i;
        }
        return -1;
    }
    const QStringView part = text.first(to);
    charmasks::BlockReader reader(part);
    for (qsizetype at = to - charmasks::kBlock; at > from - charmasks::kBlock; at -= charmasks::kBlock) {
        // The first block may begin before from; the units before from are not looked at.
        const qsizetype start = std::max(at, from);
        const quint64 found = charmasks::Matches<1>(reader.at(start), {unit})[0] & charmasks::LowBits(reader.valid());
        if (found)
            return start + 63 - std::countl_zero(found);
    }
    return -1;
}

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
    return FirstOf<3>(address, slashes + 2, {u'/', u'?', u'#'});
}

bool IsAsciiLetterFolded(QChar c, char16_t lower)
{
    return FoldAscii(c.unicode()) == lower;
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

// Where the stem of a 1688 picture's name ends: after "_!!<digits>-<digits>-cib" in the segment,
// its last "_!!" counted; -1 for a name of another form.
qsizetype OfferStemEnd(QStringView segment)
{
    const qsizetype marks = segment.lastIndexOf(u"_!!");
    if (marks < 0)
        return -1;
    qsizetype i = marks + 3;
    const qsizetype n = segment.size();
    for (int group = 0; group < 2; ++group) {
        const qsizetype digits = i;
        while (i < n && segment[i] >= u'0' && segment[i] <= u'9')
            ++i;
        if (i == digits || i >= n || segment[i] != u'-')
            return -1;
        ++i;
    }
    if (!segment.sliced(i).startsWith(u"cib"))
        return -1;
    return i + 3;
}

// Whether the text is a reduced copy's ending after the stem: ".<w>x<h>.jpg", ".search.jpg",
// ".summ.jpg", "_b.jpg", "_sum.jpg" or "_.webp".
bool IsReducedOfferTail(QStringView tail)
{
    for (const std::u16string_view fixed : {u".search.jpg", u".summ.jpg", u"_b.jpg", u"_sum.jpg", u"_.webp"}) {
        if (EqualsFolded(tail, QStringView(fixed)))
            return true;
    }
    // ".<digits>x<digits>.jpg"
    if (tail.size() < 8 || tail.front() != u'.' || !EqualsFolded(tail.last(4), u".jpg"))
        return false;
    const QStringView size = tail.sliced(1, tail.size() - 5);
    const qsizetype x = size.indexOf(u'x');
    if (x <= 0 || x + 1 >= size.size())
        return false;
    for (qsizetype i = 0; i < size.size(); ++i) {
        if (i != x && (size[i] < u'0' || size[i] > u'9'))
            return false;
    }
    return true;
}

} // namespace

OriginalCut CutForOriginal(QStringView address)
{
    const qsizetype n = address.size();
    const qsizetype pathStart = PathStart(address);
    // The path ends at the first "?" or "#"; its last segment begins after its last "/".
    const qsizetype pathEnd = FirstOf<2>(address, pathStart, {u'?', u'#'});
    const qsizetype lastSlash = LastOf(address, pathStart, pathEnd, u'/');
    const qsizetype segmentStart = lastSlash < 0 ? pathStart : lastSlash + 1;
    const QStringView segment = address.sliced(segmentStart, pathEnd - segmentStart);
    for (qsizetype dot = segment.indexOf(u'.'); dot >= 0; dot = segment.indexOf(u'.', dot + 1)) {
        if (const qsizetype length = ExtensionBeforeUnderscore(segment, dot + 1))
            return {segmentStart + dot + 1 + length, pathEnd};
    }
    return {n, n};
}

QString OriginalPictureAddress(const QString& address)
{
    const QStringView view(address);
    const auto [cut, rest] = CutForOriginal(view);
    if (cut == rest)
        return address;
    return view.first(cut).toString() + view.sliced(rest).toString();
}

QString OfferOriginalPictureAddress(const QString& address)
{
    QString original = OriginalPictureAddress(address);
    const QStringView view(original);
    const qsizetype pathStart = PathStart(view);
    const qsizetype pathEnd = FirstOf<2>(view, pathStart, {u'?', u'#'});
    const qsizetype lastSlash = LastOf(view, pathStart, pathEnd, u'/');
    const qsizetype segmentStart = lastSlash < 0 ? pathStart : lastSlash + 1;
    const QStringView segment = view.sliced(segmentStart, pathEnd - segmentStart);
    const qsizetype stemEnd = OfferStemEnd(segment);
    if (stemEnd < 0 || !IsReducedOfferTail(segment.sliced(stemEnd)))
        return original;
    original.replace(segmentStart + stemEnd, pathEnd - segmentStart - stemEnd, QStringLiteral(".jpg"));
    return original;
}
