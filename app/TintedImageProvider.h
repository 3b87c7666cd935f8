#pragma once

#include <QQuickImageProvider>

// "image://tinted/RRGGBB/<file address>": the picture in one colour, its transparency kept.
// The selected tab's icon is drawn through it.
class TintedImageProvider : public QQuickImageProvider {
public:
    TintedImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
