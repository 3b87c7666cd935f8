#pragma once

#include "core/Json.h"

#include <functional>

// One JSON object per line on stdout, flushed at once: the host's report channel.
class StdoutLine {
public:
    static void write(const Json& object);
    // Also hands every line written to listener (one at a time; an empty one removes it).
    static void setListener(std::function<void(const Json&)> listener);
};
