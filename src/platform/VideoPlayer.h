#pragma once

#include <QObject>
#include <QRect>
#include <QString>

// The native video player: one local file at a rectangle of screen pixels, above the web view.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    static VideoPlayer& instance();

    // Replaces what is playing. withControls: the player's own play/pause/seek controls.
    virtual void play(const QString& path, const QRect& pixels, bool withControls) = 0;
    // Stops and removes the player; nothing when none is showing.
    virtual void stop() = 0;

signals:
    void ended();
    void failed(const QString& error);
};
