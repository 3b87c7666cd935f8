/*
 * Plays one video at a time in a QML item made in the native layer, and keeps that item in
 * proportion as the layer is resized. Playing stores the source and rectangle, follow places the
 * item, and stop releases it; reports from QML go out as signals.
 */
#include "platform/desktop/QtVideoPlayer.h"

#include "platform/desktop/NativeLayer.h"

QtVideoPlayer::QtVideoPlayer(QUrl component) : component_(std::move(component)) {}

QtVideoPlayer::~QtVideoPlayer() { stop(); }

void QtVideoPlayer::play(const QString& path, const QRect& pixels, bool withControls)
{
    stop();
    // Set before the item is created: the properties are CONSTANT, so QML gets no notice of a
    // later change.
    source_ = QUrl::fromLocalFile(path);
    withControls_ = withControls;
    item_ = NativeLayer::create(component_, this);
    if (!item_) {
        emit failed("no window to play in");
        return;
    }
    pixels_ = pixels;
    surface_ = NativeLayer::surfacePixels();
    item_->setZ(1); // above the web views of the same layer
    follow();
    QQuickItem* layer = NativeLayer::container();
    widthWatch_ = connect(layer, &QQuickItem::widthChanged, this, &QtVideoPlayer::follow);
    heightWatch_ = connect(layer, &QQuickItem::heightChanged, this, &QtVideoPlayer::follow);
}

void QtVideoPlayer::follow()
{
    if (!item_)
        return;
    const QSize now = NativeLayer::surfacePixels();
    // With a surface 1000 wide at the start and 1500 now, sx is 1.5 and x 100 becomes 150.
    const double sx = surface_.width() > 0 ? double(now.width()) / surface_.width() : 1;
    const double sy = surface_.height() > 0 ? double(now.height()) / surface_.height() : 1;
    const QRect scaled(qRound(pixels_.x() * sx), qRound(pixels_.y() * sy), qRound(pixels_.width() * sx),
        qRound(pixels_.height() * sy));
    const QRectF logical = NativeLayer::toLogical(scaled);
    item_->setPosition(logical.topLeft());
    item_->setSize(logical.size());
}

void QtVideoPlayer::stop()
{
    disconnect(widthWatch_);
    disconnect(heightWatch_);
    if (!item_)
        return;
    item_->setVisible(false);
    item_->deleteLater();
    item_ = nullptr;
}

void QtVideoPlayer::reportEnded() { emit ended(); }
void QtVideoPlayer::reportError(const QString& error) { emit failed(error); }
