#include "shell/TarvelAppTabbedNavigator.h"

#include "shell/TarvelAppViewNavigator.h"

#include <QMetaObject>

TarvelAppTabbedNavigator::TarvelAppTabbedNavigator(QList<TarvelAppViewNavigator*> navigators, QObject* parent)
    : QObject(parent), navigators_(std::move(navigators))
{
    for (TarvelAppViewNavigator* navigator : navigators_)
        connect(navigator, &TarvelAppViewNavigator::activeViewChanged, this, &TarvelAppTabbedNavigator::settle);
}

QList<QObject*> TarvelAppTabbedNavigator::navigatorObjects() const { return {navigators_.begin(), navigators_.end()}; }

void TarvelAppTabbedNavigator::select(int index)
{
    if (index < 0 || index > lastIndex() || index == selected_)
        return;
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
    onScreen_ = view;
    // Only page views have something to do when they come on screen.
    if (view && view->metaObject()->indexOfMethod("addedToStage()") >= 0)
        QMetaObject::invokeMethod(view, "addedToStage");
}
