#pragma once

#include "core/Json.h"

#include <QList>
#include <QObject>

class TarvelAppViewNavigator;

// Turns the application data's view configuration into the tab navigators of the main view
// (the side-menu navigator last) and keeps the side-menu list.
class ViewManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> mainviews READ mainviewObjects NOTIFY mainviewsChanged)
public:
    static ViewManager& instance();

    void setMain(const Json& entries);
    void setSub(const Json& entries);
    const Json& sub() const { return sub_; }
    const QList<TarvelAppViewNavigator*>& mainviews() const { return mainviews_; }
    TarvelAppViewNavigator* subNavigator() const { return mainviews_.isEmpty() ? nullptr : mainviews_.last(); }

    // The tab already showing entry's view (type and data), or -1.
    int searchMainIndex(const Json& entry) const;
    // The first tab whose configured entry has this data, or -1.
    Q_INVOKABLE int searchMaintabIndexByData(const QString& data) const;

signals:
    void mainviewsChanged();

private:
    QList<QObject*> mainviewObjects() const;
    TarvelAppViewNavigator* build(const Json& entry);
    bool shows(const TarvelAppViewNavigator& navigator, const Json& entry) const;

    Json sub_ = Json::array();
    QList<TarvelAppViewNavigator*> mainviews_;
};
