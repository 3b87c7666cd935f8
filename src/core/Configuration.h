#pragma once

#include "core/Json.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

// The build's configuration taken from the application data, and the template's colours.
class Configuration : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString templateName READ templateName WRITE setTemplateName NOTIFY templateChanged)
public:
    static constexpr int PLATTFORM_ALL = 0;
    static constexpr int PLATTFORM_IOS = 1;
    static constexpr int PLATTFORM_ANDROID = 2;
    static constexpr int MINUMUM_SPACE = 50; // megabytes

    static Configuration& instance();

    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& v) { identifier_ = v; }
    quint32 id() const { return id_; }
    void setId(quint32 v) { id_ = v; }
    // "template" in the application data; every change of value loads the style.
    QString templateName() const { return template_; }
    void setTemplateName(const QString& v);
    const Json& style() const { return style_; }
    QString customPush() const { return customPush_; }
    void setCustomPush(const QString& v) { customPush_ = v; }
    QString appstoreID() const { return appstoreID_; }
    void setAppstoreID(const QString& v) { appstoreID_ = v; }
    QString playstoreID() const { return playstoreID_; }
    void setPlaystoreID(const QString& v) { playstoreID_ = v; }
    QString deviceID() const; // asked of the system on every read

    // The folder that holds every template (handed down at start).
    void setTemplatesFolder(const QString& folder) { templatesFolder_ = folder; }
    // Reads "colors.json" of the template, "#" after a quote read as "0x"; retries every
    // 500 ms until it succeeds.
    void loadStyle();
    // The "#" → "0x" rewrite, on its own for tests.
    static QByteArray hexColours(const QByteArray& text);

signals:
    void templateChanged();
    void styleChanged();

private:
    bool tryLoadStyle();

    QString identifier_;
    quint32 id_ = 0;
    QString template_;
    QString templatesFolder_;
    Json style_;
    QString customPush_;
    QString appstoreID_;
    QString playstoreID_;
    Scheduler::TimerId styleRetry_ = 0;
};
