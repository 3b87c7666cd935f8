/*
 * Holds UI state shared across the app and announces its changes by signals. The ad flag also
 * drives the main view's state and the end of start-up. The side menu moves by a chain of timer
 * steps: each computes the offset from the clock and schedules the next, with slide_ holding the
 * pending one.
 */
#include "core/EnvironmentData.h"
#include <QVariant>

#include "platform/AppContext.h"
#include "platform/SystemServices.h"

EnvironmentData::EnvironmentData()
    : isIOS_(SystemServices::instance().osDescription().toLower().contains("iphone"))
{
}

EnvironmentData& EnvironmentData::instance() { return AppContext::current().get<EnvironmentData>(); }

void EnvironmentData::setSubnaviWidth(double w)
{
    // The comparison is relative, so rounding noise in a width signals nothing, while a non-zero
    // width always differs from the initial 0.
    if (qFuzzyCompare(w, subnaviWidth_))
        return;
    subnaviWidth_ = w;
    emit subnaviWidthChanged();
}

void EnvironmentData::setSubnaviOpen(bool open)
{
    if (open == subnaviOpen_)
        return;
    subnaviOpen_ = open;
    emit subnaviOpenChanged();
}

void EnvironmentData::setAdVisible(bool visible)
{
    adVisible_ = visible;
    if (mainView_)
        mainView_->setProperty("state", QString(visible ? "ad" : "normal"));
    if (!visible) {
        // Each hide asks for the tab again, with -1 if no start index was set; start-up completes
        // only the first time.
        emit selectTabRequested(startIndex_);
        if (!startupComplete_) {
            startupComplete_ = true;
            emit startupCompleteChanged();
        }
    }
    emit adVisibleChanged(); // also when the value has not changed
}

void EnvironmentData::setStartIndex(int index)
{
    if (startIndexSet_)
        return;
    startIndexSet_ = true;
    startIndex_ = index;
}

void EnvironmentData::setTabbedNavigator(QObject* navigator)
{
    if (navigator == tabbedNavigator_)
        return;
    tabbedNavigator_ = navigator;
    emit tabbedNavigatorChanged();
}

void EnvironmentData::setSubmenuView(QObject* view)
{
    if (view == submenuView_)
        return;
    submenuView_ = view;
    emit submenuViewChanged();
}

void EnvironmentData::toggleSubnavi()
{
    // Read before the flag flips: with a width of 300, opening heads for -300 and closing for 0.
    const double target = subnaviOpen_ ? 0 : -subnaviWidth_;
    setSubnaviOpen(!subnaviOpen_);
    auto& scheduler = Scheduler::instance();
    // Without this, the earlier slide's steps would go on pulling the offset towards the other
    // end.
    scheduler.cancel(slide_);
    slideStep(viewportHost_ ? viewportHost_->property("viewportOffset").toDouble() : 0, target, scheduler.nowMs());
}

void EnvironmentData::slideStep(double from, double to, qint64 start)
{
    auto& scheduler = Scheduler::instance();
    const double t = qBound(0.0, double(scheduler.nowMs() - start) / SUBNAVI_SLIDE_MS, 1.0);
    // At 250 of 500 ms, t is 0.5 and eased 0.75, so a slide from 0 to -300 stands at -225.
    const double eased = 1 - (1 - t) * (1 - t); // ease out: quick start, gentle stop
    if (viewportHost_)
        viewportHost_->setProperty("viewportOffset", from + (to - from) * eased);
    // The last wait is cut to the time left, such as 4 ms instead of 16, so the slide ends on
    // time.
    const qint64 left = start + SUBNAVI_SLIDE_MS - scheduler.nowMs();
    slide_ = left > 0 ? scheduler.after(int(qMin<qint64>(SUBNAVI_STEP_MS, left)), [this, from, to, start] {
        slideStep(from, to, start);
    }) : 0;
}

void EnvironmentData::pushCheck()
{
    emit pushCheckRequested();
}
