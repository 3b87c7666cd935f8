/*
 * Splits a launch's time into two one-shot timers, armed together by the first start: one ends the
 * network waits, the next calls the late hand-outs.
 */
#include "core/LaunchBudget.h"

#include "core/AppContext.h"

LaunchBudget& LaunchBudget::instance() { return AppContext::current().get<LaunchBudget>(); }

LaunchBudget::~LaunchBudget()
{
    // Both callbacks capture this, so they must not outlive it.
    if (AppContext::current().has<Scheduler>()) {
        Scheduler::instance().cancel(waits_);
        Scheduler::instance().cancel(handOut_);
    }
}

void LaunchBudget::start(bool firstLaunch)
{
    if (started_)
        return;
    started_ = true;
    const int budget = firstLaunch ? FIRST_LAUNCH_MS : LATER_LAUNCH_MS;
    // 9000 ms on a later launch, 14000 ms on a first one.
    const int waits = budget - ADVERTISEMENT_MS - HAND_OUT_MS;
    waits_ = Scheduler::instance().after(waits, [this] {
        waits_ = 0;
        spent_ = true;
        emit waitsEnded();
    });
    handOut_ = Scheduler::instance().after(waits + HAND_OUT_MS, [this] {
        handOut_ = 0;
        emit handOutDue();
    });
}
