#pragma once

#include <QtGlobal>

#include <functional>

// One-shot timers. Every delay of the app goes through here, so tests can run on virtual time.
class Scheduler {
public:
    using TimerId = quint64;
    virtual ~Scheduler() = default;

    static Scheduler& instance();

    // Runs task once, ms milliseconds from now, on the UI thread. Ids are never 0.
    virtual TimerId after(int ms, std::function<void()> task) = 0;
    // Cancelling an id that already ran, or 0, does nothing.
    virtual void cancel(TimerId id) = 0;
    // Wall-clock time in milliseconds since the Unix epoch (virtual in tests).
    virtual qint64 nowMs() const = 0;
};
