/*
 * Builds one tab navigator for each active entry that fits the platform and has a known view kind,
 * then appends one more for the side menu. Every setMain() call replaces the whole list and
 * signals the change at the end. subNavigator() relies on the extra navigator being last, so
 * nothing may be appended after it. The search methods return positions in this same list.
 */
#include "shell/ViewManager.h"

#include "platform/AppContext.h"
#include "core/EnvironmentData.h"
#include "shell/SubmenuView.h"
#include "shell/TarvelAppViewNavigator.h"
#include "shell/ViewEntry.h"
#include "shell/ViewKinds.h"

#include <QVariant>

ViewManager& ViewManager::instance() { return AppContext::current().get<ViewManager>(); }

QList<QObject*> ViewManager::mainviewObjects() const { return {mainviews_.begin(), mainviews_.end()}; }

// Returns null for a kind that ViewKinds does not know, and setMain() then leaves the entry out.
TarvelAppViewNavigator* ViewManager::build(const Json& entry)
{
    const QString kind = ViewEntry::text(entry, "type");
    if (!ViewKinds::instance().has(kind))
        return nullptr;
    const Json data = kind == ViewKinds::HTML_VIEW ? entry : Json();
    return new TarvelAppViewNavigator(ViewEntry::text(entry, "label"), ViewEntry::iconAddress(entry), kind, data, this);
}

void ViewManager::setMain(const Json& entries)
{
    // deleteLater() keeps the old navigators valid until control returns to the event loop, after
    // mainviewsChanged has announced the new list.
    for (TarvelAppViewNavigator* old : mainviews_)
        old->deleteLater();
    mainviews_.clear();

    const bool isIOS = EnvironmentData::instance().isIOS();
    if (entries.is_array()) {
        for (const Json& entry : entries) {
            if (!ViewEntry::flag(entry, "active") || !ViewEntry::passesPlatform(entry, isIOS))
                continue;
            if (TarvelAppViewNavigator* navigator = build(entry))
                mainviews_.append(navigator);
        }
    }

    const Json home = {{"type", ViewKinds::HTML_VIEW}, {"data", "home"}};
    // Its tab button is never shown: no caption, no icon.
    auto* subNavigator = new TarvelAppViewNavigator({}, {}, ViewKinds::HTML_VIEW, home, this);
    subNavigator->setNavigatorId(TarvelAppViewNavigator::SUB_NAVIGATOR);
    EnvironmentData::instance().setSubcontent(subNavigator);
    // A start tab chosen earlier (by a tapped notification) wins.
    EnvironmentData::instance().setStartIndex(int(mainviews_.size()));
    // Appended after the size was taken: with three configured tabs the start index passed on is
    // 3, this navigator's own position.
    mainviews_.append(subNavigator);
    emit mainviewsChanged();
}

void ViewManager::setSub(const Json& entries)
{
    // Anything but an array becomes an empty one, so sub() always returns an array.
    sub_ = entries.is_array() ? entries : Json::array();
    if (auto* menu = qobject_cast<SubmenuView*>(EnvironmentData::instance().submenuView()))
        menu->setButtons(sub_);
}

// An open view is judged by its current data, a tab without one by its first data. Text data is
// compared with the entry's "data" alone, without its type.
bool ViewManager::shows(const TarvelAppViewNavigator& navigator, const Json& entry) const
{
    if (QObject* view = navigator.activeView()) {
        const Json& data = navigator.activeData();
        if (data.is_string())
            return JsonText::qt(data.get<std::string>()) == ViewEntry::text(entry, "data");
        // A page the user has navigated away from inside the web view no longer counts.
        return ViewEntry::sameView(data, entry) && !view->property("hasBack").toBool();
    }
    return ViewEntry::sameView(navigator.firstData(), entry);
}

int ViewManager::searchMainIndex(const Json& entry) const
{
    for (int i = 0; i < mainviews_.size(); ++i)
        if (shows(*mainviews_[i], entry))
            return i;
    return -1;
}

int ViewManager::searchMaintabIndexByData(const QString& data) const
{
    for (int i = 0; i < mainviews_.size(); ++i) {
        const Json& first = mainviews_[i]->firstData();
        if (first.is_object() && ViewEntry::text(first, "data") == data)
            return i;
    }
    return -1;
}
