/*
 * Runs delayed tasks on Qt timers; a map from id to timer holds the pending ones, and firing or
 * cancelling removes the entry.
 */
#include "platform/desktop/QtScheduler.h"

#include <QDateTime>
#include <QTimer>

Scheduler::TimerId QtScheduler::after(int ms, std::function<void()> task)
{
    const TimerId id = next_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, timer, task = std::move(task)] {
        // Removed before the task runs, so a task that cancels its own id finds nothing to cancel.
        timers_.erase(id);
        timer->deleteLater();
        task();
    });
    timers_[id] = timer;
    timer->start(qMax(0, ms));
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

qint64 QtScheduler::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }
