#pragma once

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantMap>

#include <memory>

Q_IMPORT_QML_PLUGIN(TarvelCorePlugin) // the module Tarvel.Core, which the QML files import

// One of the window's QML files drawn in a phone-sized window, and taps at the centre of what
// is drawn, as a finger would.
class QmlWindow {
public:
    explicit QmlWindow(QSize size = {360, 640}) { window.resize(size); }

    // The file, from app/qml, as a child of the window's content; null (and error) when it fails.
    QQuickItem* load(const QString& file, const QVariantMap& properties, QString& error)
    {
        QQmlComponent component(&engine, QUrl::fromLocalFile(TARVEL_SOURCE_DIR "/app/qml/" + file));
        QObject* object = component.beginCreate(engine.rootContext());
        item.reset(qobject_cast<QQuickItem*>(object));
        if (!item) {
            error = component.errorString();
            delete object;
            return nullptr;
        }
        for (auto it = properties.begin(); it != properties.end(); ++it)
            item->setProperty(it.key().toUtf8(), it.value());
        item->setParentItem(window.contentItem());
        component.completeCreate();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            error = "the window was never shown";
            return nullptr;
        }
        return item.get();
    }

    // Lays out and draws a frame, so items stand where a person would see them.
    void draw() { window.grabWindow(); }

    // A visible item of that name drawn with a size; null when none.
    QQuickItem* shown(const QString& name) const { return find(window.contentItem(), name); }
    static QRectF onScreen(QQuickItem* item) { return item->mapRectToScene({0, 0, item->width(), item->height()}); }
    void tap(QQuickItem* target)
    {
        draw();
        tapAt(onScreen(target).center().toPoint());
    }
    void tapAt(QPoint point)
    {
        QTest::mouseClick(&window, Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;

private:
    static QQuickItem* find(QQuickItem* parent, const QString& name)
    {
        for (QQuickItem* child : parent->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == name && child->width() > 0 && child->height() > 0)
                return child;
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
};
