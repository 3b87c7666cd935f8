/*
 * Checks that a page's file lies inside the working folder, then starts the native player on it in
 * a centred rectangle.
 */
#include "bridge/VideoManager.h"

#include "platform/AppContext.h"
#include "core/SafePath.h"
#include "platform/NativeWebViewFactory.h"
#include "platform/SystemServices.h"
#include "platform/VideoPlayer.h"
#include "templates/HTMLManager.h"

#include <QDir>

VideoManager& VideoManager::instance() { return AppContext::current().get<VideoManager>(); }

QRect VideoManager::playerRect(const QSize& screen)
{
    // Whole numbers, rounded down: 1080 x 1920 gives a height of 607 and a top of 656.
    const int height = screen.width() * 9 / 16;
    return QRect(0, (screen.height() - height) / 2, screen.width(), height);
}

void VideoManager::play(const QString& file)
{
    const QString folder = HTMLManager::instance().working();
    const QString path = QDir::cleanPath(folder + "/" + file);
    // The path is cleaned first, so ".." pieces are resolved before the folder test. A name such
    // as "." resolves to the folder itself and is turned away too.
    if (file.isEmpty() || QDir::isAbsolutePath(file) || !SafePath::isInside(folder, path) || path == QDir::cleanPath(folder))
        return;
    SystemServices::instance().excludeFromBackup(path);
    // The screen the app fills: the window on the desktop, where it stands for the phone's screen.
    QSize screen = NativeWebViewFactory::instance().surfaceSize();
    if (screen.isEmpty())
        screen = SystemServices::instance().screenSize();
    VideoPlayer::instance().play(path, playerRect(screen), true);
}

void VideoManager::stop() { VideoPlayer::instance().stop(); }
