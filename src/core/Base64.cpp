/*
 * Decodes, then encodes the result again and compares: "fQ" comes back as "fQ==" and is refused,
 * while empty text gives an empty value.
 */
#include "core/Base64.h"

std::optional<QByteArray> Base64::decode(QByteArrayView text)
{
    const QByteArray given = text.toByteArray();
    const auto result = QByteArray::fromBase64Encoding(given, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.toBase64() != given)
        return std::nullopt;
    return result.decoded;
}
