/*
 * Walks the text once with a single index, past blanks, sign and base prefix, then builds the
 * value digit by digit; StrToInt turns an empty result into an exception.
 */
#include "str_to_int.h"

#include "app_error.h"

std::optional<std::int32_t> ParseWholeNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digit after it, such as "-" or "0x", ends here.
    if (i >= n)
        return std::nullopt;

    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Checking after each digit keeps the value small enough that the next 64-bit
        // multiplication cannot overflow.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t StrToInt(const QString& text)
{
    if (const auto value = ParseWholeNumber(text))
        return *value;
    throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
