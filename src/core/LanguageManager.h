#pragma once

#include "core/Json.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The texts the app shows, by key, from the install folder's "html/language.json", in the
// system's language when the file has it and in "en" otherwise; the pages choose by the same rule.
class LanguageManager : public QObject {
    Q_OBJECT
public:
    LanguageManager(); // reads the file once
    static LanguageManager& instance();

    // The text under key in the chosen language, else in "en", else an empty text.
    QString getKey(const QString& key) const;
    QString language() const { return language_; }

    // The first of wanted (BCP 47 codes, best first) that languages has, by its full code and
    // then by its base language; "en" otherwise.
    static QString pickLanguage(const Json& languages, const QStringList& wanted);
    static QString key(const QString& k) { return instance().getKey(k); }

    const Json& data() const { return data_; }
    void setData(const Json& data);

signals:
    void dataChanged();

private:
    Json data_ = Json::object();
    QString language_ = QStringLiteral("en");
};
