#pragma once

#include "content/ServerList.h"
#include "core/Json.h"

#include <QSet>
#include <QString>

#include <optional>

// Reads one key of a server object into a record field. Each returns false and leaves the field
// alone when the key is missing, null, false, 0 or empty, or holds a value of another kind:
// server data never turns a field back to its default or into nonsense. Each reads ordered JSON
// (Json) and the large lists' values (ListValue) alike; of a key given twice the last counts.
class ServerFields {
public:
    // Strings, and numbers as their decimal text.
    template <class V> static bool text(const V& object, const char* key, QString& field);
    // Integral numbers, and texts that are one.
    template <class V> static bool integer(const V& object, const char* key, qint64& field);
    template <class V> static bool integer(const V& object, const char* key, qint32& field);
    template <class V> static bool integer(const V& object, const char* key, quint32& field);
    // true, or a number that is not 0.
    template <class V> static bool flag(const V& object, const char* key, bool& field);
    // A time in seconds since the epoch, as milliseconds.
    template <class V> static bool seconds(const V& object, const char* key, qint64& ms);
    // A number or a numeric text, as a value or as a member.
    template <class V> static std::optional<double> number(const V& value);
    template <class V> static std::optional<double> numberOf(const V& object, const char* key);
    // A whole number that fits 32 bits, and the set of such numbers in a list.
    template <class V> static std::optional<qint32> id(const V& value);
    template <class V> static std::optional<qint32> idOf(const V& object, const char* key);
    template <class V> static QSet<qint32> ids(const V& list);
    // The member when it is an object (or an array), else nothing.
    template <class V> static const V* object(const V& object, const char* key);
    template <class V> static const V* array(const V& object, const char* key);
};
