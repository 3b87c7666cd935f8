/*
 * Builds the side-menu buttons and opens what they name. setButtons() filters the list into
 * built_, and buttonGroup() and tap() both work from that, so a drawn button's index finds its
 * entry. open() and navigate() show a view through the tab navigator, each inside a batch so that
 * only the final view is told it is on screen.
 */
#include "shell/SubmenuView.h"

#include "platform/AppContext.h"
#include "core/EnvironmentData.h"
#include "shell/TarvelAppTabbedNavigator.h"
#include "shell/TarvelAppViewNavigator.h"
#include "shell/ViewEntry.h"
#include "shell/ViewKinds.h"
#include "shell/ViewManager.h"
#include "templates/HTMLManager.h"

#include <QVariantMap>

namespace {
// Null until the environment holds a tab navigator, so callers have to check.
TarvelAppTabbedNavigator* tabs()
{
    return qobject_cast<TarvelAppTabbedNavigator*>(EnvironmentData::instance().tabbedNavigator());
}
}

SubmenuView::SubmenuView()
{
    EnvironmentData::instance().setSubmenuView(this);
    setButtons(ViewManager::instance().sub());
}

SubmenuView& SubmenuView::instance() { return AppContext::current().get<SubmenuView>(); }

void SubmenuView::setButtons(const Json& list)
{
    if (list == buttons_)
        return;
    buttons_ = list;
    // Indexes count the entries that pass: if the second of three is filtered out, index 1 is the
    // third entry.
    built_.clear();
    const bool isIOS = EnvironmentData::instance().isIOS();
    if (list.is_array())
        for (const Json& entry : list)
            if (ViewEntry::passesPlatform(entry, isIOS))
                built_.append(entry);
    emit buttonsChanged();
}

QVariantList SubmenuView::buttonGroup() const
{
    QVariantList out;
    for (const Json& entry : built_)
        out.append(QVariantMap{{"label", ViewEntry::text(entry, "label")}, {"icon", ViewEntry::iconAddress(entry)},
            {"enabled", ViewEntry::flag(entry, "active")}});
    return out;
}

void SubmenuView::tap(int index)
{
    if (index < 0 || index >= built_.size() || !ViewEntry::flag(built_[index], "active"))
        return;
    open(built_[index]);
    // This is a toggle, so the test is needed: with the menu already closed it would open it.
    if (EnvironmentData::instance().subnaviOpen())
        EnvironmentData::instance().toggleSubnavi();
}

void SubmenuView::open(const Json& entry)
{
    TarvelAppTabbedNavigator* tabbed = tabs();
    const QString kind = ViewEntry::text(entry, "type");
    if (!tabbed || !tabbed->last() || !ViewKinds::instance().has(kind))
        return;
    // An entry that matches a main tab selects that tab, and no view is added to the side-menu
    // stack.
    const int tab = ViewManager::instance().searchMainIndex(entry);
    TarvelAppTabbedNavigator::Batch batch(*tabbed);
    if (tab >= 0) {
        tabbed->select(tab);
        return;
    }
    // Read before select(), which would make it true in every case.
    const bool wasSelected = tabbed->selectedIndex() == tabbed->lastIndex();
    tabbed->select(tabbed->lastIndex());
    TarvelAppViewNavigator* side = tabbed->last();
    // select() returns early if the tab is already selected, so an empty stack has to be given its
    // first view here.
    side->ready();
    // On the selected side tab the top view is swapped, so repeated taps do not deepen the stack.
    // Coming from another tab, the new view goes above the first view, giving a depth of 2.
    if (wasSelected)
        side->replace(kind, entry);
    else
        side->push(kind, entry);
}

void SubmenuView::navigate(const QString& view, const QString& parameter)
{
    TarvelAppTabbedNavigator* tabbed = tabs();
    if (!tabbed || !tabbed->last())
        return;
    const Json address = JsonText::utf8(HTMLManager::instance().getPath(view, parameter));
    TarvelAppTabbedNavigator::Batch batch(*tabbed);
    const bool wasSelected = tabbed->selectedIndex() == tabbed->lastIndex();
    tabbed->select(tabbed->lastIndex());
    TarvelAppViewNavigator* side = tabbed->last();
    side->ready();
    if (wasSelected) {
        side->replace(ViewKinds::HTML_VIEW, address);
    } else {
        // select() and ready() have just put the tab's first view on the stack. Unlike open(),
        // this clears it, so the page ends up alone at depth 1.
        side->popAll();
        side->push(ViewKinds::HTML_VIEW, address);
    }
}

void SubmenuView::setBackgroundColor(const QString& colour)
{
    if (colour == backgroundColor_)
        return;
    backgroundColor_ = colour;
    emit backgroundColorChanged();
}
