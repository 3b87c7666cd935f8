/*
 * Keeps tasks in a map sorted by due time and runs them inside advance(), which steps the clock
 * from one due time to the next.
 */
#include "ManualScheduler.h"

Scheduler::TimerId ManualScheduler::after(int ms, std::function<void()> task)
{
    const TimerId id = next_++;
    tasks_[{now_ + qMax(0, ms), id}] = std::move(task);
    return id;
}

void ManualScheduler::cancel(TimerId id)
{
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (it->first.second == id) {
            tasks_.erase(it);
            return;
        }
    }
}

void ManualScheduler::advance(qint64 ms)
{
    const qint64 end = now_ + ms;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
        auto it = tasks_.begin();
        now_ = it->first.first;
        // Taken out of the map before it runs, because the task may call after() or cancel()
        // itself.
        auto task = std::move(it->second);
        tasks_.erase(it);
        task();
    }
    now_ = end;
}

qint64 ManualScheduler::nextDelay() const { return tasks_.empty() ? -1 : tasks_.begin()->first.first - now_; }
