#include "address_runs.h"

#include "char_masks.h"

#include <bit>
#include <string_view>

using charmasks::BlockReader;
using charmasks::kBlock;

namespace {

// Copies the units of the block that the mask selects, run by run; returns how many.
qsizetype CopySelected(char16_t* out, const char16_t* block, quint64 selected)
{
    if (selected == ~quint64(0)) {
        charmasks::CopyOvershooting(out, block, kBlock);
        return kBlock;
    }
    qsizetype written = 0;
    while (selected) {
        const int start = std::countr_zero(selected);
        // Not all ones here, so the complement always holds the end of the run.
        const int length = std::countr_zero(~(selected >> start));
        charmasks::CopyOvershooting(out + written, block + start, length);
        written += length;
        selected &= start + length >= kBlock ? 0 : ~quint64(0) << (start + length);
    }
    return written;
}

constexpr std::u16string_view kFragment = u") center no-repeat;";
constexpr auto kFragmentLength = qsizetype(kFragment.size());

bool FragmentAt(QStringView text, qsizetype at)
{
    return at + kFragmentLength <= text.size() && text[at + 1] == u' '
        && text.sliced(at, kFragmentLength) == QStringView(kFragment);
}

// Finds the style fragments from left to right. While ")" is rare, as on real pages, the search
// jumps from one to the next; once the checks have cost about a pass of blocks, the rest is
// searched a block at a time for a ")" that a blank follows.
class FragmentFinder final {
public:
    explicit FragmentFinder(QStringView text) : text_(text), reader_(text), budget_(text.size() / kBlock + 16) {}

    // The first fragment at or after from; -1 for none.
    qsizetype next(qsizetype from)
    {
        while (budget_ > 0) {
            const qsizetype paren = charmasks::IndexOf(text_, from, u')');
            if (paren < 0)
                return -1;
            if (FragmentAt(text_, paren))
                return paren;
            --budget_;
            from = paren + 1;
        }
        for (qsizetype at = from; at < text_.size(); at += kBlock) {
            const char16_t* units = reader_.at(at);
            const auto [parens, blanks] = charmasks::Matches<2>(units, {u')', u' '});
            quint64 candidates = parens & ((blanks >> 1) | (quint64(units[kBlock] == u' ') << 63))
                & charmasks::LowBits(reader_.valid());
            for (; candidates; candidates &= candidates - 1) {
                const qsizetype found = at + std::countr_zero(candidates);
                if (FragmentAt(text_, found))
                    return found;
            }
        }
        return -1;
    }

private:
    QStringView text_;
    BlockReader reader_;
    qsizetype budget_;
};

} // namespace

qsizetype CopyAddressRuns(QStringView text, char16_t* out)
{
    // Inside a run a double slash changes nothing, and outside one a double quote changes nothing,
    // so whether a unit is copied depends only on which came last before it: a double slash (copy)
    // or a double quote (skip). Between two quotes, adding the run starts to the mask of
    // non-quotes carries from the first start up to the closing quote, which marks the whole run
    // at once; the carry out of the block tells whether the next block begins inside a run.
    const qsizetype n = text.size();
    BlockReader reader(text);
    qsizetype written = 0;
    quint64 insideRun = 0;
    for (qsizetype at = 0; at < n; at += kBlock) {
        const char16_t* block = reader.at(at);
        const auto [slashes, foundQuotes] = charmasks::Matches<2>(block, {u'/', u'"'});
        quint64 quotes = foundQuotes;
        quint64 opens = slashes & ((slashes >> 1) | (quint64(block[kBlock] == u'/') << 63));
        if (at == 0) {
            // The first unit is never copied, and a slash there opens a run by itself.
            quotes |= 1;
            opens = (opens & ~quint64(1)) | quint64(block[0] == u'/');
        }
        const quint64 nonQuotes = ~quotes;
        const quint64 starts = (opens << 1) | insideRun;
        const quint64 carried = nonQuotes + starts;
        const quint64 copied = ((carried ^ nonQuotes) | starts) & nonQuotes & charmasks::LowBits(reader.valid());
        insideRun = quint64(carried < nonQuotes) | (opens >> 63);
        written += CopySelected(out + written, block, copied);
    }
    return written;
}

QString WithoutStyleFragments(const QString& block)
{
    const QStringView text(block);
    const qsizetype n = text.size();
    FragmentFinder finder(text);
    qsizetype found = finder.next(0);
    if (found < 0)
        return block;
    QString cleaned(n, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(cleaned.data());
    qsizetype written = 0;
    qsizetype from = 0;
    for (; found >= 0; found = finder.next(from)) {
        std::copy(text.utf16() + from, text.utf16() + found, out + written);
        written += found - from;
        from = found + kFragmentLength;
    }
    std::copy(text.utf16() + from, text.utf16() + n, out + written);
    cleaned.truncate(written + n - from);
    return cleaned;
}

qsizetype BreakAfterPictureEnds(QStringView text, char16_t* out, QStringList& lines)
{
    const qsizetype n = text.size();
    BlockReader reader(text);
    qsizetype written = 0;
    qsizetype lineStart = 0;
    const auto endLine = [&](qsizetype end) {
        if (end - lineStart > 20)
            lines.append(QString(reinterpret_cast<const QChar*>(out + lineStart), end - lineStart));
    };
    quint64 previousJs = 0;
    quint64 previousPs = 0;
    for (qsizetype at = 0; at < n; at += kBlock) {
        const char16_t* block = reader.at(at);
        const qsizetype count = reader.valid();
        const auto [js, ps, gs, crs, lfs] = charmasks::Matches<5>(block, {u'j', u'p', u'g', u'\r', u'\n'});
        const quint64 valid = charmasks::LowBits(count);
        // A "jpg" may begin in the block before; a CR LF may end in the block after.
        const quint64 jpgEnds = gs & ((ps << 1) | (previousPs >> 63)) & ((js << 2) | (previousJs >> 62)) & valid;
        const quint64 crlfs = crs & ((lfs >> 1) | (quint64(block[kBlock] == u'\n') << 63)) & valid;
        previousJs = js;
        previousPs = ps;

        qsizetype from = 0;
        for (quint64 marks = jpgEnds | crlfs; marks; marks &= marks - 1) {
            const int mark = std::countr_zero(marks);
            charmasks::CopyOvershooting(out + written, block + from, mark + 1 - from);
            written += mark + 1 - from;
            from = mark + 1;
            if ((jpgEnds >> mark) & 1) {
                endLine(written);
                out[written++] = u'\r';
                out[written++] = u'\n';
                lineStart = written;
            } else {
                // The CR is written; its LF comes next as an ordinary unit.
                endLine(written - 1);
                lineStart = written + 1;
            }
        }
        charmasks::CopyOvershooting(out + written, block + from, count - from);
        written += count - from;
    }
    endLine(written);
    return written;
}
