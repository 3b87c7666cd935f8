#pragma once

#include <QString>

// Stack traces for error reports, from the platform's C library (glibc's backtrace) where it
// offers one; empty texts elsewhere.
class StackTrace {
public:
    // Called as an exception is thrown: keeps this thread's stack for the report of it.
    static void recordThrow();
    // The stack of the latest recorded throw on this thread, else of the caller; one frame a line.
    static QString ofLastThrow();
};
