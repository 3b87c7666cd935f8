/*
 * Prints a JSON object as one flushed line, then hands the same object to the single process-wide
 * listener that setListener replaces.
 */
#include "platform/desktop/StdoutLine.h"

#include <cstdio>

namespace {
std::function<void(const Json&)>& listener()
{
    static std::function<void(const Json&)> instance;
    return instance;
}
}

void StdoutLine::write(const Json& object)
{
    const QByteArray line = JsonText::dump(object) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    // Calling an empty std::function would throw.
    if (listener())
        listener()(object);
}

void StdoutLine::setListener(std::function<void(const Json&)> l) { listener() = std::move(l); }
