/*
 * Loads the table of texts once, picks one language from it for the system's preferences, and
 * answers lookups from memory. The table maps a language code to an object of texts by key.
 * setData swaps the table at run time and picks the language again, so data_ and language_ change
 * together before dataChanged is emitted.
 */
#include "core/LanguageManager.h"

#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "platform/Folders.h"

#include <QLocale>

LanguageManager::LanguageManager()
{
    const auto bytes = AtomicFile::read(Folders::instance().install() + "/html/language.json");
    const auto json = bytes ? JsonText::parse(*bytes) : std::nullopt;
    // A file that is missing, unreadable or of another shape leaves data_ an empty object, so
    // getKey answers with empty texts.
    if (json && json->is_object() && json->contains("language") && (*json)["language"].is_object())
        data_ = (*json)["language"];
    language_ = pickLanguage(data_, QLocale().uiLanguages());
}

QString LanguageManager::pickLanguage(const Json& languages, const QStringList& wanted)
{
    const auto find = [&](const QString& code) -> QString {
        for (const auto& [name, texts] : languages.items()) {
            const QString candidate = QString::fromStdString(name);
            // The file's own spelling is returned, not the wanted one, because getKey looks the
            // code up with exact case.
            if (texts.is_object() && candidate.compare(code, Qt::CaseInsensitive) == 0)
                return candidate;
        }
        return {};
    };
    for (QString code : wanted) {
        // "pt_BR" becomes "pt-BR", which is tried whole and then as "pt".
        code.replace('_', '-');
        QString hit = find(code);
        if (hit.isEmpty())
            hit = find(code.section('-', 0, 0));
        // Both forms of one wanted code come before the next code: for "de-AT", "fr" and a table
        // with "fr" and "de", the result is "de".
        if (!hit.isEmpty())
            return hit;
    }
    return QStringLiteral("en");
}

LanguageManager& LanguageManager::instance() { return AppContext::current().get<LanguageManager>(); }

QString LanguageManager::getKey(const QString& key) const
{
    const std::string name = JsonText::utf8(key);
    for (const QString& code : {language_, QStringLiteral("en")}) {
        auto texts = data_.find(JsonText::utf8(code));
        // A key that the chosen language holds ends the search, even when its text is empty.
        if (texts != data_.end() && texts->is_object() && texts->contains(name))
            return JsonText::string(*texts, name.c_str());
    }
    return {};
}

void LanguageManager::setData(const Json& data)
{
    // Equal data emits nothing, so listeners are not made to redraw for no change.
    if (data == data_)
        return;
    data_ = data;
    language_ = pickLanguage(data_, QLocale().uiLanguages());
    emit dataChanged();
}
