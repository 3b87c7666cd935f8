/*
 * Puts Qt types around the JSON library and turns bad input into an empty optional or a fallback.
 * Text crosses between QString and std::string as UTF-8.
 */
#include "core/Json.h"

#include <limits>

namespace JsonText {

std::optional<Json> parse(const QByteArray& text)
{
    // The last argument turns exceptions off; a syntax error then yields a discarded value.
    Json value = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parse(const QByteArray& text, QString& error)
{
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::parse_error& e) {
        // nlohmann's message: "[json.exception.parse_error.101] parse error at line 2, column 7: ..."
        const QString message = QString::fromUtf8(e.what());
        const qsizetype at = message.indexOf("at line ");
        error = at < 0 ? message : message.mid(at);
        return std::nullopt;
    }
}

QByteArray dump(const Json& value, int indent)
{
    // Invalid UTF-8 becomes the replacement character, where the default handler would throw. A
    // negative indent gives one compact line.
    const std::string text = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString string(const Json& object, const char* key, const QString& fallback)
{
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    // A null or a number under the key gives the fallback too, just as a missing key does.
    if (it == object.end() || !it->is_string())
        return fallback;
    return qt(it->get<std::string>());
}

std::optional<int> integer(const Json& value)
{
    // 3000000000 is above 2147483647 and gives nothing, while -5 passes. A floating-point 3.0 is
    // refused, not converted.
    constexpr int low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    // Unsigned first: 2^64 - 1 read as a signed number would wrap to -1.
    const bool fits = value.is_number_unsigned() ? value.get<quint64>() <= quint64(high)
        : value.is_number_integer()              ? value.get<qint64>() >= low && value.get<qint64>() <= high
                                                 : false;
    if (!fits)
        return std::nullopt;
    return value.get<int>();
}

std::string utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The explicit length keeps text after an embedded null character.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString qt(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}
