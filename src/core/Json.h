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
QByteArray dump(const Json& value, int indent = -1);
QString string(const Json& object, const char* key, const QString& fallback = {});
std::string utf8(const QString& text);
QString qt(const std::string& text);
}
