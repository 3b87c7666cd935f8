/*
 * Reads typed fields from loosely typed JSON, where a number may arrive as text and an unset field
 * as null or 0. The same templates serve Json and ListValue: small overloads hide how each is
 * queried, member() fetches a field and readNumber() turns numbers and numeric texts into a
 * double. ServerFields' reads with an output reference return false and leave it untouched when
 * there is nothing to take, so a caller's default survives. The others return nullopt, a null
 * pointer or an empty set.
 */
#include "content/ServerFields.h"

#include <cmath>
#include <limits>

namespace {
// The few questions ServerFields asks of a value, for each of the two readers.
bool isObject(const Json& v) { return v.is_object(); }
bool isObject(const ListValue& v) { return v.IsObject(); }
bool isArray(const Json& v) { return v.is_array(); }
bool isArray(const ListValue& v) { return v.IsArray(); }
bool isNull(const Json& v) { return v.is_null(); }
bool isNull(const ListValue& v) { return v.IsNull(); }
bool isNumber(const Json& v) { return v.is_number(); }
bool isNumber(const ListValue& v) { return v.IsNumber(); }
bool isInteger(const Json& v) { return v.is_number_integer(); }
// IsInt64 alone would miss values above 2^63 - 1, which is_number_integer counts as integers for
// Json.
bool isInteger(const ListValue& v) { return v.IsInt64() || v.IsUint64(); }
bool isString(const Json& v) { return v.is_string(); }
bool isString(const ListValue& v) { return v.IsString(); }
bool isBoolean(const Json& v) { return v.is_boolean(); }
bool isBoolean(const ListValue& v) { return v.IsBool(); }
bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }
bool isTrue(const ListValue& v) { return v.IsTrue(); }
double toDouble(const Json& v) { return v.get<double>(); }
double toDouble(const ListValue& v) { return v.GetDouble(); }
// Unsigned values past the signed range wrap, as the ordered reader's conversion does.
qint64 toInteger(const Json& v) { return v.get<qint64>(); }
qint64 toInteger(const ListValue& v) { return v.IsInt64() ? v.GetInt64() : qint64(v.GetUint64()); }
QString toText(const Json& v) { return JsonText::qt(v.get<std::string>()); }
// Passing the length keeps a text that contains a NUL character from being cut there.
QString toText(const ListValue& v) { return QString::fromUtf8(v.GetString(), qsizetype(v.GetStringLength())); }
// Json can be looped over directly and ListValue needs GetArray(); this pair lets ids() use one
// loop for both.
const Json& elements(const Json& v) { return v; }
auto elements(const ListValue& v) { return v.GetArray(); }

// The pointer leads into the object itself, so it is good only while the object lives unchanged.
const Json* find(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const ListValue* find(const ListValue& object, const char* key) { return ServerList::member(object, key); }

// A missing key, an explicit null and a parent that is not an object all give a null pointer, so
// callers have one case to test. The object check comes first so that find() is only asked about
// objects.
template <class V> const V* member(const V& object, const char* key)
{
    if (!isObject(object))
        return nullptr;
    const V* value = find(object, key);
    return !value || isNull(*value) ? nullptr : value;
}

// Accepts a number or a text that is one after trimming: " 12.5 " gives 12.5, while "", "12,5" and
// true give false. out may have been overwritten even when the result is false, so callers pass a
// local and not their field.
template <class V> bool readNumber(const V& value, double& out)
{
    if (isNumber(value)) {
        out = toDouble(value);
        return std::isfinite(out);
    }
    if (isString(value)) {
        bool ok = false;
        out = toText(value).trimmed().toDouble(&ok);
        return ok && std::isfinite(out);
    }
    return false;
}

// Takes whole numbers that fit T and treats 0 as not set. For qint32, 2147483647 passes and
// 2147483648 does not; for quint32, -1 falls below the minimum of 0. The range is tested before
// the cast because converting a double that does not fit is undefined.
template <class V, class T> bool integral(const V& object, const char* key, T& field)
{
    const V* value = member(object, key);
    double n;
    // T's maximum may have no double of its own (2^63 - 1 rounds up to 2^63), so the bound is 2^digits.
    if (!value || !readNumber(*value, n) || n == 0 || n != std::floor(n) || n < double(std::numeric_limits<T>::min())
        || n >= std::ldexp(1.0, std::numeric_limits<T>::digits))
        return false;
    field = T(n);
    return true;
}
}

// Accepts texts and numbers, but counts "", "0" and zero as not set. Booleans, lists and objects
// leave the local text empty and so fail as well.
template <class V> bool ServerFields::text(const V& object, const char* key, QString& field)
{
    const V* value = member(object, key);
    if (!value)
        return false;
    QString text;
    // Integers are tested before other numbers so that their digits do not pass through a double.
    // Seventeen significant digits are enough to tell any two doubles apart: 0.5 gives "0.5" and
    // 0.1 gives "0.10000000000000001".
    if (isString(*value))
        text = toText(*value);
    else if (isInteger(*value))
        text = QString::number(toInteger(*value));
    else if (isNumber(*value) && toDouble(*value) != 0)
        text = QString::number(toDouble(*value), 'g', 17);
    if (text.isEmpty() || text == "0")
        return false;
    field = text;
    return true;
}

template <class V> bool ServerFields::integer(const V& object, const char* key, qint64& field)
{
    return integral(object, key, field);
}

template <class V> bool ServerFields::integer(const V& object, const char* key, qint32& field)
{
    return integral(object, key, field);
}

template <class V> bool ServerFields::integer(const V& object, const char* key, quint32& field)
{
    return integral(object, key, field);
}

// Can only switch field on: false, 0, "0" and a missing key return false and leave it as it was,
// so a caller cannot use this to clear a flag.
template <class V> bool ServerFields::flag(const V& object, const char* key, bool& field)
{
    const V* value = member(object, key);
    if (!value)
        return false;
    if (isTrue(*value)) {
        field = true;
        return true;
    }
    double n;
    // A boolean that gets this far is false. Any other number than 0 counts as set, also as text,
    // so 1, "1" and -1 do; the text "true" is no number and does not.
    if (isBoolean(*value) || !readNumber(*value, n) || n == 0)
        return false;
    field = true;
    return true;
}

// Converts seconds, possibly with a fraction, to whole milliseconds: 1.5 gives 1500 and
// "1700000000" gives 1700000000000. Zero counts as not set.
template <class V> bool ServerFields::seconds(const V& object, const char* key, qint64& ms)
{
    const V* value = member(object, key);
    double n;
    // The bound keeps the product within 1e17, well inside qint64, whose limit is about 9.2e18;
    // llround has no defined result beyond it.
    if (!value || !readNumber(*value, n) || n == 0 || std::abs(n) > 1e14)
        return false;
    ms = qint64(std::llround(n * 1000));
    return true;
}

// Zero is a valid result here and in id(), unlike in integer() and seconds().
template <class V> std::optional<double> ServerFields::number(const V& value)
{
    double n;
    return readNumber(value, n) ? std::optional<double>(n) : std::nullopt;
}

template <class V> std::optional<double> ServerFields::numberOf(const V& object, const char* key)
{
    const V* value = member(object, key);
    return value ? number(*value) : std::nullopt;
}

template <class V> std::optional<qint32> ServerFields::id(const V& value)
{
    const auto n = number(value);
    // The bound is symmetric, so -2147483648 is refused although qint32 could hold it. 12.5 is
    // refused and not rounded, since a rounded id would name something else.
    if (!n || *n != std::floor(*n) || std::abs(*n) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(*n);
}

template <class V> std::optional<qint32> ServerFields::idOf(const V& object, const char* key)
{
    const V* value = member(object, key);
    return value ? id(*value) : std::nullopt;
}

// Elements that are no valid id are skipped without failing the rest, and equal ones merge: [7,
// "7", null, 1.5] gives the set {7}.
template <class V> QSet<qint32> ServerFields::ids(const V& list)
{
    QSet<qint32> out;
    if (isArray(list))
        for (const V& value : elements(list))
            if (const auto n = id(value))
                out.insert(*n);
    return out;
}

// The result points into the object passed in and must not outlive it; array() works the same way.
template <class V> const V* ServerFields::object(const V& object, const char* key)
{
    const V* value = member(object, key);
    return value && isObject(*value) ? value : nullptr;
}

template <class V> const V* ServerFields::array(const V& object, const char* key)
{
    const V* value = member(object, key);
    return value && isArray(*value) ? value : nullptr;
}

// The templates are defined in this source file, so other files can link only against the versions
// instantiated here. A new template method, or a new field type for integer(), needs its own line
// in this list.
#define SERVER_FIELDS_FOR(V)                                                                                          \
    template bool ServerFields::text(const V&, const char*, QString&);                                                \
    template bool ServerFields::integer(const V&, const char*, qint64&);                                              \
    template bool ServerFields::integer(const V&, const char*, qint32&);                                              \
    template bool ServerFields::integer(const V&, const char*, quint32&);                                             \
    template bool ServerFields::flag(const V&, const char*, bool&);                                                   \
    template bool ServerFields::seconds(const V&, const char*, qint64&);                                              \
    template std::optional<double> ServerFields::number(const V&);                                                    \
    template std::optional<double> ServerFields::numberOf(const V&, const char*);                                     \
    template std::optional<qint32> ServerFields::id(const V&);                                                        \
    template std::optional<qint32> ServerFields::idOf(const V&, const char*);                                         \
    template QSet<qint32> ServerFields::ids(const V&);                                                                \
    template const V* ServerFields::object(const V&, const char*);                                                    \
    template const V* ServerFields::array(const V&, const char*);

// These must stay below the definitions, as an explicit instantiation needs the template's body to
// be visible. Another kind of value would also need its own set of the small overloads at the top.
SERVER_FIELDS_FOR(Json)
SERVER_FIELDS_FOR(ListValue)
