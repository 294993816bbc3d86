/*
 * Splits a data address at its first comma and decodes what follows, by percent-encoding and then,
 * if the header ends in ";base64", by base64.
 */
#include "data_url.h"

#include <QUrl>

std::optional<QByteArray> DecodeDataUrl(const QString& address)
{
    if (!address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QString header = address.mid(5, comma - 5).trimmed();
    const QByteArray payload = QByteArray::fromPercentEncoding(address.mid(comma + 1).toUtf8());
    if (!header.endsWith(QStringLiteral(";base64"), Qt::CaseInsensitive))
        return payload;

    QByteArray compact = payload;
    // The strict decoding below rejects any character outside the base64 alphabet, so line breaks
    // and blanks must go first.
    compact.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray())
        .replace('\t', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}
