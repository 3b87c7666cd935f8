#pragma once

#include <QObject>
#include <QStringList>

// Stands in for the shell's side menu: records the pages it is asked to open.
class FakeSideMenu : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void navigate(const QString& view, const QString& param) { opened.append(view + param); }
    QStringList opened;
};
