#pragma once

#include "core/Json.h"

// One JSON object per line on stdout, flushed at once: the headless host's report channel.
class StdoutLine {
public:
    static void write(const Json& object);
};
