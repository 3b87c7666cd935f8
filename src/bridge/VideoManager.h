#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// Plays the pages' local videos in the native player, across the screen's width at 16:9.
class VideoManager {
public:
    static VideoManager& instance();

    // The player's rectangle on a screen of that many pixels (width first), centred vertically.
    static QRect playerRect(const QSize& screen);

    // file: relative to the storage folder "html"; a file outside it is not played.
    void play(const QString& file);
    void stop();
};
