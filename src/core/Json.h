#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>

using Json = nlohmann::ordered_json;

// The bridge between nlohmann's ordered JSON and Qt's strings.
namespace JsonText {
// Parses without throwing; nothing for text that is not JSON.
std::optional<Json> parse(const QByteArray& text);
// The same; for text that is not JSON, error says where and why ("at line 2, column 7: ...").
std::optional<Json> parse(const QByteArray& text, QString& error);
QByteArray dump(const Json& value, int indent = -1);
QString string(const Json& object, const char* key, const QString& fallback = {});
// A JSON integer within int's range; nothing for anything else (1.5, 2^32 + 1, 2^64 - 1, text).
std::optional<int> integer(const Json& value);
std::string utf8(const QString& text);
QString qt(const std::string& text);
}
