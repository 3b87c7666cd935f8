/*
 * Keeps one tab's stack of views. Views are created through ViewKinds with the navigator as
 * parent, and each stack change is announced by activeViewChanged once the stack is in its new
 * state.
 */
#include "shell/TarvelAppViewNavigator.h"

#include "shell/ViewKinds.h"

TarvelAppViewNavigator::TarvelAppViewNavigator(QString label, QString icon, QString firstKind, Json firstData, QObject* parent)
    : QObject(parent), label_(std::move(label)), icon_(std::move(icon)), firstKind_(std::move(firstKind)),
      firstData_(std::move(firstData))
{
}

const Json& TarvelAppViewNavigator::activeData() const
{
    // Static because a reference is returned, which must stay valid after the call.
    static const Json none;
    return stack_.isEmpty() ? none : stack_.last().data;
}

void TarvelAppViewNavigator::discard(Entry& entry)
{
    // Later in the event loop: the view may be the one reporting what led here.
    if (entry.view)
        entry.view->deleteLater();
}

bool TarvelAppViewNavigator::push(const QString& kind, const Json& data)
{
    QObject* view = ViewKinds::instance().create(kind, data, this);
    if (!view)
        return false;
    stack_.append({kind, data, view});
    emit activeViewChanged();
    return true;
}

bool TarvelAppViewNavigator::replace(const QString& kind, const Json& data)
{
    // The new view is made before the old one is dropped, so an unknown kind costs nothing. Only
    // the top entry changes: a depth of 2 stays 2.
    QObject* view = ViewKinds::instance().create(kind, data, this);
    if (!view)
        return false;
    if (!stack_.isEmpty()) {
        discard(stack_.last());
        stack_.removeLast();
    }
    stack_.append({kind, data, view});
    emit activeViewChanged();
    return true;
}

void TarvelAppViewNavigator::popAll()
{
    // An empty stack sends no signal, so the call can be repeated freely.
    if (stack_.isEmpty())
        return;
    for (Entry& entry : stack_)
        discard(entry);
    stack_.clear();
    emit activeViewChanged();
}

void TarvelAppViewNavigator::ready()
{
    // After popAll() this builds the first view anew from the stored kind and data.
    if (stack_.isEmpty())
        push(firstKind_, firstData_);
}
