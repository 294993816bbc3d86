#include "size_text.h"

#include <QLocale>

#include <filesystem>
#include <system_error>

std::int64_t FileSize(const QString& path)
{
    std::error_code error;
    const std::filesystem::path fsPath(path.toStdU16String());
    if (!std::filesystem::is_regular_file(fsPath, error))
        return -1;
    const auto size = std::filesystem::file_size(fsPath, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

namespace {

// Digits of a number, at least minDigits of them, in groups of three.
QString GroupedDigits(std::uint64_t value, int minDigits, const QString& groupSeparator)
{
    QString digits = QString::number(value).rightJustified(minDigits, u'0');
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, groupSeparator);
    return digits;
}

// size / unit in hundredths, rounded to the nearest, halves away from zero (size >= 0). Divides
// before it multiplies, so no size overflows: size / unit * 100 stays below 2^40 for every unit
// of at least 2^20, and the remainder's hundredths below 2^37.
std::uint64_t HundredthsOf(std::uint64_t size, std::uint64_t unit)
{
    return size / unit * 100 + (size % unit * 100 + unit / 2) / unit;
}

QString WithHundredths(std::uint64_t size, std::uint64_t unit, const QString& groupSeparator,
                       const QString& decimalPoint, QChar letter)
{
    const std::uint64_t hundredths = HundredthsOf(size, unit);
    return GroupedDigits(hundredths / 100, 1, groupSeparator) + decimalPoint
        + QString::number(hundredths % 100).rightJustified(2, u'0') + letter;
}

} // namespace

QString FormatSizeText(std::int64_t size, const QString& groupSeparator, const QString& decimalPoint)
{
    constexpr std::int64_t kKilo = 1024;
    constexpr std::int64_t kMega = kKilo * 1024;
    constexpr std::int64_t kGiga = kMega * 1024;

    QString text;
    if (size > kGiga) {
        text = WithHundredths(std::uint64_t(size), kGiga, groupSeparator, decimalPoint, u'G');
    } else if (size > kMega) {
        text = WithHundredths(std::uint64_t(size), kMega, groupSeparator, decimalPoint, u'M');
    } else if (size > kKilo) {
        text = GroupedDigits((std::uint64_t(size) + kKilo / 2) / kKilo, 2, groupSeparator) + u'K';
    } else if (size < 0) {
        // The magnitude in unsigned arithmetic: -size overflows for the smallest size.
        text = u'-' + GroupedDigits(0 - std::uint64_t(size), 1, groupSeparator) + u'B';
    } else {
        text = GroupedDigits(std::uint64_t(size), 1, groupSeparator) + u'B';
    }
    if (text.size() > 2 && text.front() == u'0')
        text.remove(0, 1);
    return text;
}

QString FormatSizeText(std::int64_t size)
{
    const QLocale locale = QLocale::system();
    return FormatSizeText(size, locale.groupSeparator(), locale.decimalPoint());
}

QString GetFileSizeText(const QString& path)
{
    return FormatSizeText(FileSize(path));
}
