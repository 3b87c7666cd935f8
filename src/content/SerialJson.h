#pragma once

#include "content/SerialValue.h"
#include "core/Json.h"

// Server values that records pass through (an article's image map and categories) in the
// serialiser's form and back.
class SerialJson {
public:
    static SerialValue toValue(const Json& json);
    // Dates become milliseconds; records, which JSON cannot hold, become null.
    static Json toJson(const SerialValue& value);
};
