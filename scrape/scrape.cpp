#include "scrape.h"

#include <QList>

#include <algorithm>

namespace {

char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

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

QString FoldedCopy(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded)
        c = QChar(FoldAscii(c.unicode()));
    return folded;
}

// Every occurrence of the word, from left to right without overlap, followed by the tail.
QString ReplacedAll(QStringView text, QStringView word, QStringView replacement)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype found = text.indexOf(word); found >= 0; found = text.indexOf(word, from)) {
        out.append(text.sliced(from, found - from));
        out.append(replacement);
        from = found + word.size();
    }
    out.append(text.sliced(from));
    return out;
}

} // namespace

QString GetBetween(const QString& text, const QString& startMarker, const QString& endMarker)
{
    if (text.isEmpty() || startMarker.isEmpty() || endMarker.isEmpty())
        return {};
    const qsizetype start = IndexOfFolded(text, FoldedCopy(startMarker), 0);
    if (start < 0)
        return {};
    const qsizetype from = start + startMarker.size();
    const qsizetype end = IndexOfFolded(text, FoldedCopy(endMarker), from);
    if (end < 0 || end == from)
        return {};
    return text.mid(from, end - from);
}

QString ScanAddresses(const QString& text)
{
    // The start state looks at the first character alone; then the text alternates between
    // stretches that are scanned for a double slash and runs that are copied up to a double quote.
    // The output is never longer than the text, so it is written into room made once.
    const QStringView view(text);
    const qsizetype n = view.size();
    QString output;
    if (n == 0)
        return output;
    output.resize(n);
    QChar* out = output.data();
    qsizetype written = 0;
    qsizetype i = 1;
    bool copying = view[0] == u'/';
    while (i < n) {
        if (copying) {
            const qsizetype quote = view.indexOf(u'"', i);
            const qsizetype end = quote < 0 ? n : quote;
            std::copy(view.data() + i, view.data() + end, out + written);
            written += end - i;
            i = end + 1;
            copying = false;
        } else {
            // A double slash whose first slash stands at i or later: the run starts at its second.
            qsizetype slash = view.indexOf(u'/', i);
            while (slash >= 0 && slash + 1 < n && view[slash + 1] != u'/')
                slash = view.indexOf(u'/', slash + 2);
            if (slash < 0 || slash + 1 >= n)
                break;
            i = slash + 1;
            copying = true;
        }
    }
    output.truncate(written);
    return output;
}

ExtractedAddresses ExtractPictureAddresses(const QString& block)
{
    ExtractedAddresses result;
    result.cleanedBlock = ReplacedAll(block, u") center no-repeat;", u"");
    const QString scanned = ScanAddresses(result.cleanedBlock);

    // CR LF after every "jpg": the mark cannot overlap itself, so an occurrence is any "jpg" that
    // ends at the character just copied. At most one pair per three characters is added.
    const qsizetype n = scanned.size();
    result.lineText.resize(n + 2 * (n / 3));
    const QChar* in = scanned.constData();
    QChar* out = result.lineText.data();
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        out[written++] = in[i];
        if (in[i] == u'g' && i >= 2 && in[i - 1] == u'p' && in[i - 2] == u'j') {
            out[written++] = u'\r';
            out[written++] = u'\n';
        }
    }
    result.lineText.truncate(written);

    // Lines end at each CR LF from left to right; the piece after a final CR LF is empty and never
    // retained.
    const QChar* lines = result.lineText.constData();
    qsizetype lineStart = 0;
    const auto endLine = [&](qsizetype end) {
        if (end - lineStart > 20)
            result.addresses.append(QString(lines + lineStart, end - lineStart));
    };
    for (qsizetype i = 0; i + 1 < written; ++i) {
        if (lines[i] == u'\r' && lines[i + 1] == u'\n') {
            endLine(i);
            lineStart = i + 2;
            ++i;
        }
    }
    endLine(written);
    return result;
}
