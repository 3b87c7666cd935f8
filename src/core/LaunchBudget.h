#pragma once

#include "platform/Scheduler.h"

#include <QObject>

// How long a launch waits on the network. A launch on what it stored before reaches start-up
// complete within LATER_LAUNCH_MS, a first launch on the shipped files within FIRST_LAUNCH_MS,
// whatever the servers do: when the waits run out, the chain goes on with what it has, and the
// start advertisement keeps its own time within the budget.
class LaunchBudget : public QObject {
    Q_OBJECT
public:
    static constexpr int LATER_LAUNCH_MS = 15000;
    static constexpr int FIRST_LAUNCH_MS = 20000;
    static constexpr int ADVERTISEMENT_MS = 5000; // left for the start advertisement
    static constexpr int HAND_OUT_MS = 1000;      // for the system batch's local copies

    static LaunchBudget& instance();
    ~LaunchBudget() override;

    // Arms the budget once per process.
    void start(bool firstLaunch);
    bool spent() const { return spent_; }

signals:
    // The network waits of the chain end: the package sync and the application data go on
    // with what they hold.
    void waitsEnded();
    // HAND_OUT_MS later: the hand-outs that still wait for a queue come now.
    void handOutDue();

private:
    bool started_ = false;
    bool spent_ = false;
    Scheduler::TimerId waits_ = 0;
    Scheduler::TimerId handOut_ = 0;
};
