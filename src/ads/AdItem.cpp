#include "ads/AdItem.h"

#include "core/SafePath.h"
#include "templates/DataManager.h"

#include <limits>

namespace {
QString advertFile(const Json& entry, const char* key)
{
    const QString name = JsonText::string(entry, key);
    if (!SafePath::isSafeElement(name))
        return {};
    return DataManager::instance().storage() + "/images/adverts/" + name;
}
}

AdItem::AdItem(const Json& entry, QObject* parent)
    : QObject(parent), type_("ad" + JsonText::string(entry, "type")), image_(advertFile(entry, "image")),
      video_(advertFile(entry, "video")), target_(JsonText::string(entry, "target"))
{
    if (!entry.is_object())
        return;
    // A time beyond quint32 has no value of its own (the cast would be undefined): no time, like text.
    if (auto it = entry.find("time"); it != entry.end() && it->is_number() && it->get<double>() > 0
        && it->get<double>() <= double(std::numeric_limits<quint32>::max()))
        time_ = quint32(it->get<double>());
    if (auto it = entry.find("data"); it != entry.end() && it->is_object())
        data_ = *it;
}
