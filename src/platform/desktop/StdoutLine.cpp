#include "platform/desktop/StdoutLine.h"

#include <cstdio>

void StdoutLine::write(const Json& object)
{
    const QByteArray line = JsonText::dump(object) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}
