#include "templates/HTMLManager.h"

#include "core/AppContext.h"
#include "core/Json.h"
#include "core/TVKTools.h"
#include "platform/Folders.h"

HTMLManager& HTMLManager::instance() { return AppContext::current().get<HTMLManager>(); }

QString HTMLManager::base() const { return Folders::instance().install() + "/html"; }
QString HTMLManager::working() const { return Folders::instance().storage() + "/html"; }
QString HTMLManager::templates() const { return Folders::instance().storage() + "/templates"; }

QString HTMLManager::getPath(const QString& view, const QString& data) const
{
    const Json query = {{"view", JsonText::utf8(view)}, {"data", JsonText::utf8(data)}};
    return TVKTools::fileURL(working() + "/index.html") + "?" + QString::fromLatin1(JsonText::dump(query).toBase64());
}
