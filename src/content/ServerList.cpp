/*
 * Parses server JSON into a RapidJSON document and gives access to it. Both parse routes use the
 * same flags and meet in failed when the text is bad, so root() then holds null. Callers walk the
 * tree with member, and ordered turns a subtree into a Json value that owns its data.
 */
#include "content/ServerList.h"

#include <rapidjson/error/en.h>

#include <cstring>

namespace {
// Iterative, so deep nesting cannot run out of stack; full precision, as the ordered reader.
constexpr unsigned Flags
    = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;
}

bool ServerList::parse(const QByteArray& text, QString& error)
{
    document_.Parse<Flags>(text.constData(), size_t(text.size()));
    return !document_.HasParseError() || failed(error);
}

// The call to data() gives text its own buffer if it was shared, and the reader unescapes strings
// inside it. The bytes are therefore no longer the JSON that came in, and a later change to text
// would spoil the list's strings.
bool ServerList::parseInPlace(QByteArray& text, QString& error)
{
    // QByteArray ends in a NUL, where the reader stops, as parse does at the size it is given.
    document_.ParseInsitu<Flags>(text.data());
    return !document_.HasParseError() || failed(error);
}

// Always returns false, so the parse methods can end in "|| failed(error)".
bool ServerList::failed(QString& error)
{
    error = QStringLiteral("at byte %1: %2")
                .arg(document_.GetErrorOffset())
                .arg(QString::fromUtf8(rapidjson::GetParseError_En(document_.GetParseError())));
    document_.SetNull();
    return false;
}

const ListValue* ServerList::member(const ListValue& value, const char* key)
{
    if (!value.IsObject())
        return nullptr;
    // Lengths are compared first because a JSON name may contain a NUL, which a plain C string
    // comparison would take for its end.
    const size_t length = std::strlen(key);
    const ListValue* found = nullptr;
    for (const auto& m : value.GetObject())
        if (m.name.GetStringLength() == length && std::memcmp(m.name.GetString(), key, length) == 0)
            found = &m.value;
    return found;
}

Json ServerList::ordered(const ListValue& value)
{
    switch (value.GetType()) {
    case rapidjson::kFalseType:
        return false;
    case rapidjson::kTrueType:
        return true;
    case rapidjson::kStringType:
        return std::string(value.GetString(), value.GetStringLength());
    // The order of the tests picks the type: 5 is kept unsigned, -5 signed, and 5.0 or an integer
    // beyond 64 bits becomes a double.
    case rapidjson::kNumberType:
        // Non-negative integers as unsigned, as the ordered reader keeps them.
        if (value.IsUint64())
            return value.GetUint64();
        if (value.IsInt64())
            return value.GetInt64();
        return value.GetDouble();
    case rapidjson::kArrayType: {
        Json array = Json::array();
        for (const ListValue& element : value.GetArray())
            array.push_back(ordered(element));
        return array;
    }
    case rapidjson::kObjectType: {
        Json object = Json::object();
        for (const auto& member : value.GetObject())
            object[std::string(member.name.GetString(), member.name.GetStringLength())] = ordered(member.value);
        return object;
    }
    default:
        return nullptr;
    }
}
