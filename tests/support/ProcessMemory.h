#pragma once

#include <QtGlobal>

// This process's memory as Linux reports it, for the benchmarks' peak figures.
class ProcessMemory {
public:
    // Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM"); -1 when it is not there.
    static qint64 kilobytes(const char* field);
    // The same of another process, by its id.
    static qint64 kilobytes(qint64 pid, const char* field);
    // Starts the peak (VmHWM) again from the present size.
    static void resetPeak();
};
