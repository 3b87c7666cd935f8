#pragma once

#include "core/Json.h"

#include <QObject>
#include <QString>
#include <QVariantList>

// The side menu: one button per entry of the side-menu list that passes the platform test,
// what a tap on one opens, and navigate(), which opens a view on the side-menu tab.
class SubmenuView : public QObject {
    Q_OBJECT
    // The buttons drawn: {label, icon, enabled}.
    Q_PROPERTY(QVariantList buttonGroup READ buttonGroup NOTIFY buttonsChanged)
    Q_PROPERTY(QString backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
public:
    SubmenuView(); // reads the side-menu list as it is now
    static SubmenuView& instance();

    // Rebuilds the buttons, unless list is the one already set.
    void setButtons(const Json& list);
    const Json& buttons() const { return buttons_; }
    QVariantList buttonGroup() const;

    // A tap on the button at index; one that is not a button, or is disabled, does nothing.
    Q_INVOKABLE void tap(int index);
    void select(int index) { tap(index); }
    // Opens the view (getPath of view and parameter) on the side-menu tab.
    Q_INVOKABLE void navigate(const QString& view, const QString& parameter = {});

    QString backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QString& colour);

signals:
    void buttonsChanged();
    void backgroundColorChanged();

private:
    void open(const Json& entry);

    Json buttons_ = Json::array();
    QList<Json> built_; // the entry of each button
    QString backgroundColor_ = "#202020";
};
