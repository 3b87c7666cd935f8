#include "core/EnvironmentData.h"
#include <QVariant>

#include "core/AppContext.h"
#include "platform/SystemServices.h"

EnvironmentData::EnvironmentData()
    : isIOS_(SystemServices::instance().osDescription().toLower().contains("iphone"))
{
}

EnvironmentData& EnvironmentData::instance() { return AppContext::current().get<EnvironmentData>(); }

void EnvironmentData::setSubnaviWidth(double w)
{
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
