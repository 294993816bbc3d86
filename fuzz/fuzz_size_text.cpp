// FormatSizeText agrees, for every signed 64-bit size, with a reference that computes in 128-bit
// integers and formats its digits by hand.

#include "fuzz_input.h"
#include "size_text.h"

#include <cstring>
#include <string>

namespace {

using Wide = __int128;

// Writes a value of zero or more in decimal, pads it with zeros to minDigits and puts group
// between threes counted from the right: 1234567 with a comma gives 1,234,567.
std::string Digits(Wide value, std::size_t minDigits, const std::string& group)
{
    std::string plain;
    // The loop body runs once even for 0, which gives the digit 0 instead of an empty text.
    do {
        plain.insert(plain.begin(), char('0' + int(value % 10)));
        value /= 10;
    } while (value > 0);
    while (plain.size() < minDigits)
        plain.insert(plain.begin(), '0');
    std::string grouped;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0)
            grouped += group;
        grouped += plain[i];
    }
    return grouped;
}

// The limits are strict: 1024 stays 1,024B and 1048576 stays 1,024K; one byte more moves to the
// next unit.
std::string ReferenceSizeText(std::int64_t size, const std::string& group, const std::string& point)
{
    const Wide wide = size;
    const Wide kilo = 1024, mega = kilo * 1024, giga = mega * 1024;
    std::string text;
    if (wide > mega) {
        const Wide unit = wide > giga ? giga : mega;
        // For 1572864 this gives 150, written 1.50M. The product with 200 can exceed 64 bits,
        // hence the wide type.
        const Wide hundredths = (wide * 100 * 2 + unit) / (2 * unit);  // halves away from zero
        const std::string cents = Digits(hundredths % 100, 2, group);
        text = Digits(hundredths / 100, 1, group) + point + cents + (wide > giga ? "G" : "M");
    } else if (wide > kilo) {
        text = Digits((wide * 2 + kilo) / (2 * kilo), 2, group) + "K";
    } else if (wide < 0) {
        // Negating in 128 bits also holds for the smallest 64-bit value.
        text = "-" + Digits(-wide, 1, group) + "B";
    } else {
        text = Digits(wide, 1, group) + "B";
    }
    // K texts are padded to two digits, so 1025 arrives as 01K and leaves as 1K; the length test
    // keeps 0B whole.
    if (text.size() > 2 && text[0] == '0')
        text.erase(0, 1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(std::int64_t))
        return 0;
    std::int64_t fileSize = 0;
    std::memcpy(&fileSize, data, sizeof fileSize);
    // Small sizes come as often as huge ones: the next byte may shift the size down.
    if (size > sizeof fileSize)
        fileSize >>= data[sizeof fileSize] % 64;
    FUZZ_CHECK(FormatSizeText(fileSize, QStringLiteral(","), QStringLiteral(".")).toStdString()
               == ReferenceSizeText(fileSize, ",", "."));
    FUZZ_CHECK(FormatSizeText(fileSize, QStringLiteral("."), QStringLiteral(",")).toStdString()
               == ReferenceSizeText(fileSize, ".", ","));
    return 0;
}
