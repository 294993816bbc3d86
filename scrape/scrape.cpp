#include "scrape.h"

#include "address_runs.h"
#include "ascii_text.h"

#include <QList>

#include <algorithm>

namespace {

// The first position at or after from where the needle (already folded) stands in the text when
// the letters A to Z are folded; -1 for none. Candidates are found by their first character and
// checked in place; should the checks ever cost more than a pass over the text, the search goes
// on with Knuth-Morris-Pratt, so the time stays linear in the text and the needle together.
qsizetype IndexOfFolded(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype n = text.size();
    const qsizetype m = needle.size();
    if (m == 0 || from < 0 || m > n - from)
        return -1;
    const char16_t first = needle[0].unicode();
    const char16_t firstUpper = first >= u'a' && first <= u'z' ? char16_t(first - (u'a' - u'A')) : first;
    qsizetype budget = n;
    qsizetype i = from;
    while (budget > 0) {
        qsizetype candidate = text.indexOf(QChar(first), i);
        if (firstUpper != first) {
            const qsizetype upper = text.indexOf(QChar(firstUpper), i);
            if (upper >= 0 && (candidate < 0 || upper < candidate))
                candidate = upper;
        }
        if (candidate < 0 || candidate > n - m)
            return -1;
        qsizetype k = 1;
        while (k < m && FoldAscii(text[candidate + k].unicode()) == needle[k].unicode())
            ++k;
        if (k == m)
            return candidate;
        budget -= k + 1;
        i = candidate + 1;
    }

    // Knuth-Morris-Pratt from i on.
    QList<qsizetype> border(m, 0);
    for (qsizetype q = 1, k = 0; q < m; ++q) {
        while (k > 0 && needle[q] != needle[k])
            k = border[k - 1];
        if (needle[q] == needle[k])
            ++k;
        border[q] = k;
    }
    for (qsizetype k = 0; i < n; ++i) {
        const char16_t c = FoldAscii(text[i].unicode());
        while (k > 0 && c != needle[k].unicode())
            k = border[k - 1];
        if (c == needle[k].unicode())
            ++k;
        if (k == m)
            return i - m + 1;
    }
    return -1;
}

} // namespace

QString GetBetween(const QString& text, const QString& startMarker, const QString& endMarker)
{
    if (text.isEmpty() || startMarker.isEmpty() || endMarker.isEmpty())
        return {};
    const qsizetype start = IndexOfFolded(text, FoldedAscii(startMarker), 0);
    if (start < 0)
        return {};
    const qsizetype from = start + startMarker.size();
    const qsizetype end = IndexOfFolded(text, FoldedAscii(endMarker), from);
    if (end < 0 || end == from)
        return {};
    return text.mid(from, end - from);
}

QString ScanAddresses(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString output(text.size() + kOutputSlack, Qt::Uninitialized);
    output.truncate(CopyAddressRuns(text, reinterpret_cast<char16_t*>(output.data())));
    return output;
}

ExtractedAddresses ExtractPictureAddresses(const QString& block)
{
    ExtractedAddresses result;
    result.cleanedBlock = WithoutStyleFragments(block);
    QString scanned(result.cleanedBlock.size() + kOutputSlack, Qt::Uninitialized);
    scanned.truncate(CopyAddressRuns(result.cleanedBlock, reinterpret_cast<char16_t*>(scanned.data())));

    // At most one CR LF per three units is added.
    const qsizetype n = scanned.size();
    result.lineText.resize(n + 2 * (n / 3) + kOutputSlack);
    result.lineText.truncate(
        BreakAfterPictureEnds(scanned, reinterpret_cast<char16_t*>(result.lineText.data()), result.addresses));
    return result;
}
