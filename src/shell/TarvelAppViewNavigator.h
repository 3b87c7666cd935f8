#pragma once

#include "core/Json.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// The navigator of one tab: a stack of views with the active view on top, and the first view
// (kind and data) it shows when it becomes ready with an empty stack.
class TarvelAppViewNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString navigatorId READ navigatorId CONSTANT)
    Q_PROPERTY(QObject* activeView READ activeView NOTIFY activeViewChanged)
    Q_PROPERTY(QString activeKind READ activeKind NOTIFY activeViewChanged)
public:
    static constexpr const char* SUB_NAVIGATOR = "subNavigator";

    TarvelAppViewNavigator(QString label, QString icon, QString firstKind, Json firstData, QObject* parent = nullptr);

    QString label() const { return label_; }
    QString icon() const { return icon_; }
    QString navigatorId() const { return id_; }
    void setNavigatorId(const QString& id) { id_ = id; }
    QString firstKind() const { return firstKind_; }
    // The view entry a page view tab was built from; null for a blank view.
    const Json& firstData() const { return firstData_; }

    bool empty() const { return stack_.isEmpty(); }
    int depth() const { return int(stack_.size()); }
    QObject* activeView() const { return stack_.isEmpty() ? nullptr : stack_.last().view.data(); }
    QString activeKind() const { return stack_.isEmpty() ? QString() : stack_.last().kind; }
    const Json& activeData() const;

    // False, with the stack unchanged, for a kind that is not known.
    bool push(const QString& kind, const Json& data);
    bool replace(const QString& kind, const Json& data); // on an empty stack: push
    void popAll();
    // With an empty stack, pushes the first view.
    void ready();

signals:
    void activeViewChanged();

private:
    struct Entry {
        QString kind;
        Json data;
        QPointer<QObject> view;
    };
    void discard(Entry& entry);

    QString label_;
    QString icon_;
    QString id_;
    QString firstKind_;
    Json firstData_;
    QList<Entry> stack_;
};
