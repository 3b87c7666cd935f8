#pragma once

#include "core/Json.h"

#include <QObject>
#include <QString>

// The texts the app shows, by key, from the install folder's "html/language.json" (code "en").
class LanguageManager : public QObject {
    Q_OBJECT
public:
    LanguageManager(); // reads the file once
    static LanguageManager& instance();

    // The text under key, or an empty text when the file lacks it.
    QString getKey(const QString& key) const;
    static QString key(const QString& k) { return instance().getKey(k); }

    const Json& data() const { return data_; }
    void setData(const Json& data);

signals:
    void dataChanged();

private:
    Json data_ = Json::object();
};
