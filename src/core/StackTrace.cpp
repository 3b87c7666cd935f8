/*
 * Stores raw return addresses at throw time and turns them into text only when a report asks,
 * which keeps the throw itself cheap. Each thread has its own record, overwritten by its next
 * throw and not cleared by reading. Without execinfo.h every text is empty.
 */
#include "core/StackTrace.h"

#include <QStringList>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define TARVEL_HAS_BACKTRACE 1
#endif

#include <cstdlib>

namespace {
constexpr int MaxFrames = 64;
// These are cut from the top, so a full record of 64 gives 62 lines.
constexpr int HookFrames = 2; // recordThrow and the throw hook itself

struct Frames {
    void* addresses[MaxFrames];
    int count = 0;
};
// One per thread, so throws on different threads do not mix their frames.
thread_local Frames lastThrow;

QString describe(void* const* addresses, int count)
{
#ifdef TARVEL_HAS_BACKTRACE
    char** symbols = backtrace_symbols(addresses, count);
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // The strings lie in the same block as the array, so this one call frees them all.
    std::free(symbols);
    return lines.join('\n');
#else
    static_cast<void>(addresses);
    static_cast<void>(count);
    return {};
#endif
}
}

void StackTrace::recordThrow()
{
#ifdef TARVEL_HAS_BACKTRACE
    lastThrow.count = backtrace(lastThrow.addresses, MaxFrames);
#endif
}

QString StackTrace::ofLastThrow()
{
    // With nothing recorded beyond the hook's own frames, the current stack is used below.
    if (lastThrow.count > HookFrames)
        return describe(lastThrow.addresses + HookFrames, lastThrow.count - HookFrames);
#ifdef TARVEL_HAS_BACKTRACE
    Frames here;
    here.count = backtrace(here.addresses, MaxFrames);
    // Leaves out the first frame, which is this method.
    return describe(here.addresses + 1, here.count - 1);
#else
    return {};
#endif
}
