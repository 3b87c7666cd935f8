/*
 * Maps kind names to the factories that build their views; the parent passed to create() goes on
 * to the new view.
 */
#include "shell/ViewKinds.h"

#include "bridge/HTMLView.h"
#include "platform/AppContext.h"
#include "platform/NativeWebView.h"
#include "shell/Blind.h"

ViewKinds::ViewKinds()
{
    add(HTML_VIEW, [](const Json& data, QObject* parent) { return new HTMLView(data, parent); });
    // Blind takes no data, so what the entry holds is dropped.
    add(BLIND, [](const Json&, QObject* parent) { return new Blind(parent); });
}

ViewKinds& ViewKinds::instance() { return AppContext::current().get<ViewKinds>(); }

QObject* ViewKinds::create(const QString& kind, const Json& data, QObject* parent) const
{
    auto it = factories_.find(kind);
    return it == factories_.end() ? nullptr : (*it)(data, parent);
}
