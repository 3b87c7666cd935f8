#pragma once

#include "core/Json.h"

#include <QHash>
#include <QObject>
#include <QString>

// The shell's configured pictures: picture id → file in the content folder "images/system".
// Until configured, each picture is the blank "blind.png" of the install folder.
class GraphicsManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString logo READ logo NOTIFY logoChanged)
    Q_PROPERTY(QString home READ home NOTIFY homeChanged)
    Q_PROPERTY(QString back READ back NOTIFY backChanged)
    Q_PROPERTY(QString submenu READ submenu NOTIFY submenuChanged)
public:
    GraphicsManager();
    static GraphicsManager& instance();

    void init(const Json& graphics);
    // The file address of the picture, or empty text for an id that is not configured.
    QString getGraphic(const QString& id) const;

    QString logo() const { return logo_; }
    QString home() const { return home_; }
    QString back() const { return back_; }
    QString submenu() const { return submenu_; }

signals:
    void logoChanged();
    void homeChanged();
    void backChanged();
    void submenuChanged();

private:
    void set(QString& field, const QString& id, void (GraphicsManager::*changed)());

    QHash<QString, QString> files_;
    QString logo_;
    QString home_;
    QString back_;
    QString submenu_;
};
