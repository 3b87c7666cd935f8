#pragma once

#include <QPointF>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

// Finds what a person could tap in a window: an item that is visible, enabled, has an area on
// screen and is the topmost drawn thing at its centre (not hidden under another item).
class ItemFinder {
public:
    struct Found {
        QQuickItem* item = nullptr; // none: why says what was wrong
        QPointF centre;             // window coordinates
        QString why;
    };

    explicit ItemFinder(QQuickWindow* window) : window_(window) {}

    Found byText(const QString& text) const;          // any item whose "text" property is text
    Found byObjectName(const QString& name) const;
    // Whether item could take a tap at its centre; why says what stops it.
    Found check(QQuickItem* item) const;
    // The topmost item that draws something at point (window coordinates), or none.
    QQuickItem* topmostDrawnAt(QPointF point) const;
    // Whether a press at a target's centre taken by grabber reached the target: the target,
    // an item inside it, one of its ancestors, or an item inside its parent or grandparent
    // (a skin's MouseArea over its label, a row's over its buttons).
    static bool reaches(const QQuickItem* grabber, const QQuickItem* target);
    static QString name(const QQuickItem* item); // objectName, else the type, for messages

private:
    // The first item that matches and can take a tap, else why the likeliest one cannot.
    Found first(const std::function<bool(QQuickItem*)>& matches, const QString& none) const;

    QQuickWindow* window_;
};
