/*
 * Tracks the selected tab and tells a view when it comes on screen. Tab changes and stack changes
 * both lead to settle(), which compares the selected tab's active view with the last one reported
 * and stays quiet while a batch is open.
 */
#include "shell/TarvelAppTabbedNavigator.h"

#include "shell/TarvelAppViewNavigator.h"

#include <QMetaObject>

TarvelAppTabbedNavigator::TarvelAppTabbedNavigator(QList<TarvelAppViewNavigator*> navigators, QObject* parent)
    : QObject(parent), navigators_(std::move(navigators))
{
    for (TarvelAppViewNavigator* navigator : navigators_)
        connect(navigator, &TarvelAppViewNavigator::activeViewChanged, this, &TarvelAppTabbedNavigator::settle);
}

QVariantList TarvelAppTabbedNavigator::navigatorObjects() const
{
    QVariantList list;
    for (TarvelAppViewNavigator* navigator : navigators_)
        list.append(QVariant::fromValue(static_cast<QObject*>(navigator)));
    return list;
}

void TarvelAppTabbedNavigator::select(int index)
{
    if (index < 0 || index > lastIndex() || index == selected_)
        return;
    // The batch closes after the signal, so listeners learn of the new index before the view gets
    // addedToStage().
    Batch batch(*this);
    selected_ = index;
    if (index != lastIndex())
        last()->popAll();
    selected()->ready();
    emit selectedIndexChanged();
}

void TarvelAppTabbedNavigator::settle()
{
    if (batchDepth_ > 0)
        return;
    QObject* view = selected() ? selected()->activeView() : nullptr;
    if (view == onScreen_)
        return;
    // Stored before the call, so a settle() set off by addedToStage() finds the same view and
    // stops.
    onScreen_ = view;
    // Page views and blank views have something to do when they come on screen.
    if (view && view->metaObject()->indexOfMethod("addedToStage()") >= 0)
        QMetaObject::invokeMethod(view, "addedToStage");
}
