/*
 * Turns configured picture ids into file addresses. The constructor gives the four properties a
 * blank picture, then init() fills the id table and has set() swap in those that are configured,
 * so the table must be filled before set() looks anything up.
 */
#include "shell/GraphicsManager.h"

#include "platform/AppContext.h"
#include "core/TVKTools.h"
#include "platform/Folders.h"

GraphicsManager::GraphicsManager()
{
    const QString blank = TVKTools::fileURL(Folders::instance().install() + "/blind.png");
    logo_ = home_ = back_ = submenu_ = blank;
}

GraphicsManager& GraphicsManager::instance() { return AppContext::current().get<GraphicsManager>(); }

void GraphicsManager::init(const Json& graphics)
{
    // Entries without an id are skipped, a repeated id keeps its last file, and a second init()
    // adds to the table instead of clearing it.
    if (graphics.is_array()) {
        for (const Json& picture : graphics) {
            const QString id = JsonText::string(picture, "id");
            if (!id.isEmpty())
                files_.insert(id, JsonText::string(picture, "file"));
        }
    }
    set(home_, "home", &GraphicsManager::homeChanged);
    set(submenu_, "submenu", &GraphicsManager::submenuChanged);
    set(back_, "back", &GraphicsManager::backChanged);
    set(logo_, "logo", &GraphicsManager::logoChanged);
}

QString GraphicsManager::getGraphic(const QString& id) const
{
    auto it = files_.find(id);
    if (it == files_.end())
        return {};
    return TVKTools::fileURL(Folders::instance().storage() + "/content/images/system/" + *it);
}

void GraphicsManager::set(QString& field, const QString& id, void (GraphicsManager::*changed)())
{
    // An id that is not in the table leaves the present picture in place and signals nothing.
    const QString address = getGraphic(id);
    if (address.isEmpty())
        return;
    field = address;
    emit(this->*changed)();
}
