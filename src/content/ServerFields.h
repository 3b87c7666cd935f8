#pragma once

#include "core/Json.h"

#include <QSet>
#include <QString>

#include <optional>

// Reads one key of a server object into a record field. Each returns false and leaves the field
// alone when the key is missing, null, false, 0 or empty, or holds a value of another kind:
// server data never turns a field back to its default or into nonsense.
class ServerFields {
public:
    // Strings, and numbers as their decimal text.
    static bool text(const Json& object, const char* key, QString& field);
    // Integral numbers, and texts that are one.
    static bool integer(const Json& object, const char* key, qint64& field);
    static bool integer(const Json& object, const char* key, qint32& field);
    static bool integer(const Json& object, const char* key, quint32& field);
    // true, or a number that is not 0.
    static bool flag(const Json& object, const char* key, bool& field);
    // A time in seconds since the epoch, as milliseconds.
    static bool seconds(const Json& object, const char* key, qint64& ms);
    // A number or a numeric text, as a value or as a member.
    static std::optional<double> number(const Json& value);
    static std::optional<double> numberOf(const Json& object, const char* key);
    // A whole number that fits 32 bits, and the set of such numbers in a list.
    static std::optional<qint32> id(const Json& value);
    static std::optional<qint32> idOf(const Json& object, const char* key);
    static QSet<qint32> ids(const Json& list);
    // The member when it is an object (or an array), else nothing.
    static const Json* object(const Json& object, const char* key);
    static const Json* array(const Json& object, const char* key);
};
