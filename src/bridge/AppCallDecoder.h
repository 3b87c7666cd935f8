#pragma once

#include "core/Json.h"

#include <QString>

#include <optional>

// Reads the command out of an app-call address: everything after the first "http://appcall/"
// is base64 of UTF-8 JSON. A payload that is none of these is reported to the error log.
class AppCallDecoder {
public:
    static std::optional<Json> decode(const QString& address);
};
