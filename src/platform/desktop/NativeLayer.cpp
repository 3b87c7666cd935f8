/*
 * Keeps one container item for the whole process and creates QML views inside it, converting
 * between screen pixels and logical units on the way. setContainer must come first: without a
 * container create returns null and the size is empty.
 */
#include "platform/desktop/NativeLayer.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>

namespace {
QPointer<QQuickItem>& slot()
{
    // The QPointer turns null when the item is destroyed, so later calls see no container rather
    // than a dangling one.
    static QPointer<QQuickItem> container;
    return container;
}

double ratio()
{
    QQuickItem* item = slot();
    return item && item->window() ? item->window()->devicePixelRatio() : 1.0;
}
}

void NativeLayer::setContainer(QQuickItem* container) { slot() = container; }
QQuickItem* NativeLayer::container() { return slot(); }

QSize NativeLayer::surfacePixels()
{
    QQuickItem* item = slot();
    if (!item || !item->window())
        return {};
    return item->window()->size() * ratio();
}

QRectF NativeLayer::toLogical(const QRect& pixels)
{
    // At a ratio of 1.5, 540 pixels become 360 units; the result stays fractional, unrounded.
    const double r = ratio();
    return QRectF(pixels.x() / r, pixels.y() / r, pixels.width() / r, pixels.height() / r);
}

QQuickItem* NativeLayer::create(const QUrl& url, QObject* bridge, QVariantMap properties)
{
    QQuickItem* parent = slot();
    QQmlEngine* engine = parent ? qmlEngine(parent) : nullptr;
    if (!engine) {
        std::fprintf(stderr, "tarvel-app: no window for %s\n", qPrintable(url.toString()));
        return nullptr;
    }
    QQmlComponent component(engine, url);
    // Replaces an entry named "bridge" that the caller may have passed.
    properties.insert("bridge", QVariant::fromValue(bridge));
    QObject* object = component.createWithInitialProperties(properties, qmlContext(parent));
    auto* item = qobject_cast<QQuickItem*>(object);
    // Also null when the root object is not a visual item; that object is then deleted here.
    if (!item) {
        std::fprintf(stderr, "tarvel-app: %s\n", qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    item->setParentItem(parent);
    // Owned by the container too, so it goes with the window while its QML engine still stands:
    // a web view that outlives its engine crashes on its next navigation report.
    item->setParent(parent);
    return item;
}
