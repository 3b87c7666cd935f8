#pragma once

#include "platform/VideoPlayer.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

// The video player on Qt Multimedia: an instance of VideoPlayerHost.qml in the native layer.
class QtVideoPlayer : public VideoPlayer {
    Q_OBJECT
    Q_PROPERTY(QUrl source MEMBER source_ CONSTANT)
    Q_PROPERTY(bool withControls MEMBER withControls_ CONSTANT)
public:
    explicit QtVideoPlayer(QUrl component = QUrl("qrc:/qml/VideoPlayerHost.qml"));
    ~QtVideoPlayer() override;

    void play(const QString& path, const QRect& pixels, bool withControls) override;
    void stop() override;

    // Called by the QML player.
    Q_INVOKABLE void reportEnded();
    Q_INVOKABLE void reportError(const QString& error);

private:
    // The player keeps its place relative to the window when the window is resized.
    void follow();

    QUrl component_;
    QRect pixels_;
    QSize surface_;
    QMetaObject::Connection widthWatch_, heightWatch_;
    QUrl source_;
    bool withControls_ = false;
    QPointer<QQuickItem> item_;
};
