#pragma once

#include <QStringView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

// DUDEDA_PORTABLE_SCAN builds the plain loops on x86-64 too, to test them where SSE2 is present.
#if defined(__SSE2__) && !defined(DUDEDA_PORTABLE_SCAN)
#define DUDEDA_SSE2_SCAN 1
#include <emmintrin.h>
#endif

// Block-wise character search for the scraper's one-pass text functions: the text is taken 64 code
// units at a time and each wanted character gives a 64-bit mask, so that runs, quotes and line
// marks are found by bit arithmetic instead of one call or one branch per character.

namespace charmasks {

// Characters per block: one bit each in a 64-bit mask.
inline constexpr qsizetype kBlock = 64;

// For each of the wanted characters, the mask of the 64 code units at p that equal it (bit i for
// p[i]). The wanted characters lie between U+0001 and U+00FE. With SSE2 the code units are narrowed
// with unsigned saturation, which maps every unit above U+00FF to 0xFF and every unit from U+8000
// on to 0x00, so a unit outside Latin-1 never passes for a wanted character.
template <std::size_t K>
inline std::array<quint64, K> Matches(const char16_t* p, const std::array<char16_t, K>& wanted)
{
    std::array<quint64, K> masks{};
#if defined(DUDEDA_SSE2_SCAN)
    __m128i bytes[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k + 8));
        bytes[k] = _mm_packus_epi16(low, high);
    }
    for (std::size_t c = 0; c < K; ++c) {
        const __m128i character = _mm_set1_epi8(char(wanted[c]));
        quint64 mask = 0;
        for (int k = 0; k < 4; ++k)
            mask |= quint64(quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[k], character)))) << (16 * k);
        masks[c] = mask;
    }
#else
    for (int i = 0; i < kBlock; ++i) {
        for (std::size_t c = 0; c < K; ++c)
            masks[c] |= quint64(p[i] == wanted[c]) << i;
    }
#endif
    return masks;
}

// The mask of the first count bits (count from 0 to 64).
inline quint64 LowBits(qsizetype count)
{
    return count >= kBlock ? ~quint64(0) : (quint64(1) << count) - 1;
}

// A block of text to read masks and copies from: the text itself where at least one block and an
// overshoot of 8 more units follow the position, else a copy padded with U+0000, so that reads
// never leave the text.
class BlockReader final {
public:
    static constexpr qsizetype kOvershoot = 8;

    explicit BlockReader(QStringView text) : text_(text) {}

    // The units from position at, valid for kBlock + kOvershoot units; valid() of them are text.
    const char16_t* at(qsizetype at)
    {
        valid_ = std::min(kBlock, text_.size() - at);
        if (at + kBlock + kOvershoot <= text_.size())
            return text_.utf16() + at;
        padded_.fill(0);
        std::copy(text_.utf16() + at, text_.utf16() + text_.size(), padded_.begin());
        return padded_.data();
    }
    qsizetype valid() const { return valid_; }

private:
    QStringView text_;
    qsizetype valid_ = 0;
    std::array<char16_t, kBlock + kOvershoot> padded_{};
};

// Copies count units (count at most kBlock) in steps of eight: up to seven units more are read
// and written, so both sides need that much room after the copy.
inline void CopyOvershooting(char16_t* to, const char16_t* from, qsizetype count)
{
    for (qsizetype k = 0; k < count; k += 8) {
#if defined(DUDEDA_SSE2_SCAN)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
#else
        std::copy(from + k, from + k + 8, to + k);
#endif
    }
}

// The first position at or after from where the unit stands in the text; -1 for none. Inline, for
// the many short searches of a reader, where a library call would cost more than the search.
inline qsizetype IndexOf(QStringView text, qsizetype from, char16_t unit)
{
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from;
    if (i < n && units[i] == unit)
        return i;  // markup often has the next "<" right away
#if defined(DUDEDA_SSE2_SCAN)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    for (; i + 16 <= n; i += 16) {
        const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)), wanted);
        const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8)), wanted);
        const unsigned found = unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        if (found)
            return i + std::countr_zero(found);
    }
#endif
    for (; i < n; ++i) {
        if (units[i] == unit)
            return i;
    }
    return -1;
}

// The first position at or after from where the word stands in the text; -1 for none. Candidates
// are the positions where the word's first and last units stand at the right distance, found a
// block at a time and each checked in place, so the time is linear in the text for a word of a
// given length. The word's first and last units lie between U+0001 and U+00FE.
inline qsizetype IndexOfWord(QStringView text, QStringView word, qsizetype from)
{
    const qsizetype m = word.size();
    if (m == 0 || from < 0 || from > text.size() - m)
        return -1;
    if (m == 1)
        return text.indexOf(word, from);
    const QStringView firsts = text.sliced(from, text.size() - from - (m - 1));
    const QStringView lasts = text.sliced(from + m - 1);
    BlockReader firstReader(firsts);
    BlockReader lastReader(lasts);
    const std::array<char16_t, 1> first{word.front().unicode()};
    const std::array<char16_t, 1> last{word.back().unicode()};
    for (qsizetype at = 0; at < firsts.size(); at += kBlock) {
        quint64 candidates = Matches<1>(firstReader.at(at), first)[0] & Matches<1>(lastReader.at(at), last)[0]
            & LowBits(firstReader.valid());
        for (; candidates; candidates &= candidates - 1) {
            const qsizetype found = from + at + std::countr_zero(candidates);
            if (text.sliced(found, m) == word)
                return found;
        }
    }
    return -1;
}

} // namespace charmasks
