/*
 * Declares a scheduler whose ids count up from 1, which leaves 0 for callers to mean that no timer
 * is set.
 */
#pragma once

#include "platform/Scheduler.h"

#include <QObject>

#include <unordered_map>

class QTimer;

// Production timers: one single-shot QTimer per call.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT
public:
    TimerId after(int ms, std::function<void()> task) override;
    void cancel(TimerId id) override;
    qint64 nowMs() const override;

private:
    TimerId next_ = 1;
    std::unordered_map<TimerId, QTimer*> timers_;
};
