#pragma once

#include "platform/Scheduler.h"

#include <map>
#include <utility>

// Virtual time: nothing runs until a test advances the clock.
class ManualScheduler : public Scheduler {
public:
    TimerId after(int ms, std::function<void()> task) override;
    void cancel(TimerId id) override;
    qint64 nowMs() const override { return now_; }

    // Runs, in time order, every task due within ms, including ones those tasks schedule.
    void advance(qint64 ms);
    // Runs what is due now (delay 0) without moving the clock.
    void runDue() { advance(0); }
    int pending() const { return int(tasks_.size()); }
    // Delay of the next pending task from now, or -1.
    qint64 nextDelay() const;

private:
    qint64 now_ = 1767225600000; // 2026-01-01T00:00:00Z
    TimerId next_ = 1;
    // (due time, id) keeps equal due times in the order they were scheduled.
    std::map<std::pair<qint64, TimerId>, std::function<void()>> tasks_;
};
