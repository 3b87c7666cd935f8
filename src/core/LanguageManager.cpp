#include "core/LanguageManager.h"

#include "platform/AppContext.h"
#include "core/AtomicFile.h"
#include "platform/Folders.h"

LanguageManager::LanguageManager()
{
    const auto bytes = AtomicFile::read(Folders::instance().install() + "/html/language.json");
    const auto json = bytes ? JsonText::parse(*bytes) : std::nullopt;
    if (json && json->is_object() && json->contains("language") && (*json)["language"].is_object())
        data_ = (*json)["language"];
}

LanguageManager& LanguageManager::instance() { return AppContext::current().get<LanguageManager>(); }

QString LanguageManager::getKey(const QString& key) const
{
    auto en = data_.find("en");
    if (en == data_.end())
        return {};
    return JsonText::string(*en, JsonText::utf8(key).c_str());
}

void LanguageManager::setData(const Json& data)
{
    if (data == data_)
        return;
    data_ = data;
    emit dataChanged();
}
