// StrToInt agrees with a reference written from the rules of the number fields: optional leading
// blanks, an optional sign, then decimal digits, or hexadecimal digits after "$", "x" or "0x"; the
// value fits a signed 32-bit integer; anything else raises the conversion error with the text.

#include "app_error.h"
#include "fuzz_input.h"
#include "str_to_int.h"

#include <QRegularExpression>

#include <optional>

namespace {

std::optional<std::int32_t> ReferenceWholeNumber(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(\A *([+-]?)(?:(?:\$|0[xX]|[xX])([0-9A-Fa-f]+)|([0-9]+))\z)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool hex = match.capturedLength(2) > 0;
    QString digits = match.captured(hex ? 2 : 3);
    // Leading zeros change nothing; more than ten digits that remain never fit.
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > 10)
        return std::nullopt;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    const qint64 value = match.captured(1) == u"-" ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = FuzzTexts(data, size, 1).front();
    const std::optional<std::int32_t> expected = ReferenceWholeNumber(text);
    FUZZ_CHECK(ParseWholeNumber(text) == expected);
    try {
        const std::int32_t value = StrToInt(text);
        FUZZ_CHECK(expected && value == *expected);
    } catch (const AppError& error) {
        FUZZ_CHECK(!expected);
        FUZZ_CHECK(error.message() == QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    }
    return 0;
}
