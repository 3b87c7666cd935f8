/*
 * Converts JSON trees to SerialValue trees and back, calling itself for each element of a list or
 * map. A round trip can change a type: a date of 1700000000000 ms goes out as a number and comes
 * back as a double, being too large for 32 bits.
 */
#include "content/SerialJson.h"

#include <limits>

SerialValue SerialJson::toValue(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::boolean:
        return SerialValue(json.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
        // An int here has 32 bits, so 2147483647 stays an int while 2147483648 becomes a double.
        if (json.is_number_integer() && json.get<qint64>() >= std::numeric_limits<qint32>::min()
            && json.get<qint64>() <= std::numeric_limits<qint32>::max())
            return SerialValue(qint32(json.get<qint64>()));
        return SerialValue(json.get<double>());
    }
    case Json::value_t::number_float:
        return SerialValue(json.get<double>());
    case Json::value_t::string:
        return SerialValue(JsonText::qt(json.get<std::string>()));
    case Json::value_t::array: {
        SerialValue::List list;
        for (const Json& element : json)
            list.push_back(toValue(element));
        return SerialValue(std::move(list));
    }
    case Json::value_t::object: {
        SerialValue::Map map;
        for (const auto& [key, element] : json.items())
            map.emplace_back(JsonText::qt(key), toValue(element));
        return SerialValue(std::move(map));
    }
    // JSON null ends here, as do kinds that have no counterpart in SerialValue.
    default:
        return SerialValue();
    }
}

Json SerialJson::toJson(const SerialValue& value)
{
    if (const bool* b = value.as<bool>())
        return *b;
    if (const qint32* i = value.as<qint32>())
        return *i;
    if (const double* d = value.as<double>())
        return *d;
    if (const QString* t = value.as<QString>())
        return JsonText::utf8(*t);
    if (const QDateTime* date = value.as<QDateTime>())
        return date->toMSecsSinceEpoch();
    if (const SerialValue::List* list = value.as<SerialValue::List>()) {
        // Starting from an explicit array keeps an empty list as [] instead of null; the same goes
        // for the object below.
        Json array = Json::array();
        for (const SerialValue& element : *list)
            array.push_back(toJson(element));
        return array;
    }
    if (const SerialValue::Map* map = value.as<SerialValue::Map>()) {
        Json object = Json::object();
        // Assigning by key means that of repeated names, which a Map can hold, the last one wins.
        for (const auto& [key, element] : *map)
            object[JsonText::utf8(key)] = toJson(element);
        return object;
    }
    // Reached by a value that holds nothing and by a record.
    return nullptr;
}
