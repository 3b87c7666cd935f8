/*
 * Reads single members of a view entry and answers the questions the shell asks of it: platform,
 * sameness and icon address.
 */
#include "shell/ViewEntry.h"

#include "core/Configuration.h"
#include "core/TVKTools.h"
#include "platform/Folders.h"

#include <cmath>
#include <limits>

QString ViewEntry::text(const Json& entry, const char* key) { return JsonText::string(entry, key); }

bool ViewEntry::flag(const Json& entry, const char* key)
{
    if (!entry.is_object())
        return false;
    // Only a JSON true counts; the number 1 and the text "true" give false.
    auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

bool ViewEntry::passesPlatform(const Json& entry, bool isIOS)
{
    // A number beyond int names no platform; casting it would be undefined.
    int platform = Configuration::PLATTFORM_ALL;
    if (entry.is_object())
        if (auto it = entry.find("platform"); it != entry.end() && it->is_number()
            && std::abs(it->get<double>()) <= double(std::numeric_limits<int>::max()))
            platform = int(it->get<double>());
    // Only the opposite platform is turned away, so an entry with no usable platform number passes
    // everywhere. Fractions are cut off by the cast: 1.9 is read as 1.
    return platform != (isIOS ? Configuration::PLATTFORM_ANDROID : Configuration::PLATTFORM_IOS);
}

bool ViewEntry::sameView(const Json& a, const Json& b)
{
    // Labels, icons and other members are ignored, and anything that is not an object matches
    // nothing.
    return a.is_object() && b.is_object() && text(a, "type") == text(b, "type") && text(a, "data") == text(b, "data");
}

QString ViewEntry::iconAddress(const Json& entry)
{
    return TVKTools::fileURL(Folders::instance().storage() + "/content/images/icon/" + text(entry, "icon"));
}
