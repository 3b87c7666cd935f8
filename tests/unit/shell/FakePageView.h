#pragma once

#include "core/Json.h"
#include "shell/ViewKinds.h"

#include <QObject>
#include <QStringList>

// Stands in for the page view: remembers its data, whether it was put on screen, what it was
// asked to load, and lets a test say the page can go back.
class FakePageView : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY hasBackChanged)
public:
    FakePageView(Json data, QObject* parent) : QObject(parent), data(std::move(data)) {}

    bool hasBack() const { return canGoBack; }
    void setHasBack(bool on) { canGoBack = on; emit hasBackChanged(); }

    Q_INVOKABLE void addedToStage() { ++shown; }
    Q_INVOKABLE void back() { ++backs; }
    Q_INVOKABLE void load(const QString& address) { loaded << address; }

    // Makes the page view kind produce these.
    static void install()
    {
        ViewKinds::instance().add(ViewKinds::HTML_VIEW, [](const Json& data, QObject* parent) {
            return new FakePageView(data, parent);
        });
    }

    Json data;
    bool canGoBack = false;
    int backs = 0;
    int shown = 0;
    QStringList loaded;

signals:
    void hasBackChanged();
};
