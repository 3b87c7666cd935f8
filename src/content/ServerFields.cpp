#include "content/ServerFields.h"

#include <cmath>
#include <limits>

namespace {
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

bool readNumber(const Json& value, double& out)
{
    if (value.is_number()) {
        out = value.get<double>();
        return std::isfinite(out);
    }
    if (value.is_string()) {
        bool ok = false;
        out = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(out);
    }
    return false;
}

template <class T> bool integral(const Json& object, const char* key, T& field)
{
    const Json* value = member(object, key);
    double n;
    // T's maximum may have no double of its own (2^63 - 1 rounds up to 2^63), so the bound is 2^digits.
    if (!value || !readNumber(*value, n) || n == 0 || n != std::floor(n) || n < double(std::numeric_limits<T>::min())
        || n >= std::ldexp(1.0, std::numeric_limits<T>::digits))
        return false;
    field = T(n);
    return true;
}
}

bool ServerFields::text(const Json& object, const char* key, QString& field)
{
    const Json* value = member(object, key);
    if (!value)
        return false;
    QString text;
    if (value->is_string())
        text = JsonText::qt(value->get<std::string>());
    else if (value->is_number_integer())
        text = QString::number(value->get<qint64>());
    else if (value->is_number() && value->get<double>() != 0)
        text = QString::number(value->get<double>(), 'g', 17);
    if (text.isEmpty() || text == "0")
        return false;
    field = text;
    return true;
}

bool ServerFields::integer(const Json& object, const char* key, qint64& field) { return integral(object, key, field); }
bool ServerFields::integer(const Json& object, const char* key, qint32& field) { return integral(object, key, field); }
bool ServerFields::integer(const Json& object, const char* key, quint32& field) { return integral(object, key, field); }

bool ServerFields::flag(const Json& object, const char* key, bool& field)
{
    const Json* value = member(object, key);
    if (!value)
        return false;
    if (value->is_boolean() && value->get<bool>()) {
        field = true;
        return true;
    }
    double n;
    if (value->is_boolean() || !readNumber(*value, n) || n == 0)
        return false;
    field = true;
    return true;
}

bool ServerFields::seconds(const Json& object, const char* key, qint64& ms)
{
    const Json* value = member(object, key);
    double n;
    if (!value || !readNumber(*value, n) || n == 0 || std::abs(n) > 1e14)
        return false;
    ms = qint64(std::llround(n * 1000));
    return true;
}

std::optional<double> ServerFields::number(const Json& value)
{
    double n;
    return readNumber(value, n) ? std::optional<double>(n) : std::nullopt;
}

std::optional<double> ServerFields::numberOf(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? number(*value) : std::nullopt;
}

std::optional<qint32> ServerFields::id(const Json& value)
{
    const auto n = number(value);
    if (!n || *n != std::floor(*n) || std::abs(*n) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(*n);
}

std::optional<qint32> ServerFields::idOf(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? id(*value) : std::nullopt;
}

QSet<qint32> ServerFields::ids(const Json& list)
{
    QSet<qint32> out;
    if (list.is_array())
        for (const Json& value : list)
            if (const auto n = id(value))
                out.insert(*n);
    return out;
}

const Json* ServerFields::object(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value && value->is_object() ? value : nullptr;
}

const Json* ServerFields::array(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value && value->is_array() ? value : nullptr;
}
