#include "platform/desktop/QtVideoPlayer.h"

#include "platform/desktop/NativeLayer.h"

QtVideoPlayer::QtVideoPlayer(QUrl component) : component_(std::move(component)) {}

QtVideoPlayer::~QtVideoPlayer() { stop(); }

void QtVideoPlayer::play(const QString& path, const QRect& pixels, bool withControls)
{
    stop();
    source_ = QUrl::fromLocalFile(path);
    withControls_ = withControls;
    item_ = NativeLayer::create(component_, this);
    if (!item_) {
        emit failed("no window to play in");
        return;
    }
    const QRectF logical = NativeLayer::toLogical(pixels);
    item_->setPosition(logical.topLeft());
    item_->setSize(logical.size());
    item_->setZ(1); // above the web views of the same layer
}

void QtVideoPlayer::stop()
{
    if (!item_)
        return;
    item_->setVisible(false);
    item_->deleteLater();
    item_ = nullptr;
}

void QtVideoPlayer::reportEnded() { emit ended(); }
void QtVideoPlayer::reportError(const QString& error) { emit failed(error); }
