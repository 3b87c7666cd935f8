#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QUrl>

// The item of the app window that the native views (web views, the video player) float in,
// in window coordinates. The window registers it once it is loaded.
class NativeLayer {
public:
    static void setContainer(QQuickItem* container);
    static QQuickItem* container();

    // The window's size in screen pixels; empty before there is a window.
    static QSize surfacePixels();
    // A pixel rectangle in the window's logical units (by the window's device pixel ratio).
    static QRectF toLogical(const QRect& pixels);
    // An instance of the QML component at url, a child of the container (item and object, so it
    // is deleted with the window), with "bridge" and any further initial properties; null when
    // it fails.
    static QQuickItem* create(const QUrl& url, QObject* bridge, QVariantMap properties = {});
};
