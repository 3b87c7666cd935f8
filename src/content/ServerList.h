#pragma once

#include "core/Json.h"

#include <rapidjson/document.h>

#include <QByteArray>
#include <QString>

using ListValue = rapidjson::Value;

// A large content list as the server sent it, read by RapidJSON: several times faster than the
// ordered DOM and a fraction of its memory, so records fill straight from it. Members keep the
// order they came in; where the records keep a value as JSON, ordered() copies it over.
class ServerList {
public:
    // False, with error telling where and why, for text that is not JSON (or not UTF-8).
    bool parse(const QByteArray& text, QString& error);
    // As parse, but the strings stay where they are in text, which the list then reads from and
    // must outlive it: the largest list is not held twice.
    bool parseInPlace(QByteArray& text, QString& error);
    const ListValue& root() const { return document_; }

    // The member of that name, null included; of a key given twice the last, as the ordered
    // reader keeps it. Nothing when value is no object or has no such member.
    static const ListValue* member(const ListValue& value, const char* key);
    // The value as ordered JSON; of a key given twice, the last value stands at the first place.
    static Json ordered(const ListValue& value);

private:
    bool failed(QString& error);

    rapidjson::Document document_;
};
