/*
 * Records what it is asked to play and counts the stops; playing follows the latest call, and a
 * stop counts even when nothing was playing.
 */
#pragma once

#include "platform/VideoPlayer.h"

#include <QList>

class RecordingVideoPlayer : public VideoPlayer {
    Q_OBJECT
public:
    struct Play {
        QString path;
        QRect rect;
        bool withControls = false;
    };

    void play(const QString& path, const QRect& pixels, bool withControls) override
    {
        plays.append({path, pixels, withControls});
        playing = true;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }

    QList<Play> plays;
    int stops = 0;
    bool playing = false;
};
