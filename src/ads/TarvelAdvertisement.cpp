/*
 * Runs the start phase from the chosen advertisement to its end. AdManager's change signal leads
 * to setAdvert, which waits for the picture to load, starts the video or ends the phase at once.
 * Timer, tap, failure and video end all meet in clean(), which clears the environment's ad flag
 * and hides this object. Visibility starts true and only ever turns false, so callbacks arriving
 * late test it or repeat harmless setters.
 */
#include "ads/TarvelAdvertisement.h"

#include "ads/AdItem.h"
#include "ads/AdManager.h"
#include "platform/AppContext.h"
#include "core/EnvironmentData.h"
#include "core/LanguageManager.h"
#include "core/TVKTools.h"
#include "platform/NativeWebViewFactory.h"
#include "platform/Scheduler.h"
#include "platform/SystemServices.h"
#include "platform/VideoPlayer.h"
#include "shell/TarvelAppTabbedNavigator.h"
#include "shell/ViewManager.h"

#include <QFileInfo>
#include <QUrl>

TarvelAdvertisement::TarvelAdvertisement() : state_(AdItem::IMAGE)
{
    // Only the change signal is followed, so this object must exist before AdManager::randomAd()
    // makes its choice.
    connect(&AdManager::instance(), &AdManager::randomAdvertChanged, this,
        [this] { setAdvert(AdManager::instance().randomAdvert()); });
    connect(&AdManager::instance(), &AdManager::advertsChanged, this, &TarvelAdvertisement::comingImageSourceChanged);
    connect(this, &TarvelAdvertisement::visibleChanged, this, &TarvelAdvertisement::comingImageSourceChanged);
}

TarvelAdvertisement& TarvelAdvertisement::instance() { return AppContext::current().get<TarvelAdvertisement>(); }

QObject* TarvelAdvertisement::advertObject() const { return advert_; }

QString TarvelAdvertisement::skipText() const { return LanguageManager::key("skipAd"); }

QString TarvelAdvertisement::imageSource() const
{
    if (!advert_ || state_ != AdItem::IMAGE || advert_->image().isEmpty())
        return {};
    return TVKTools::fileURL(advert_->image());
}

QString TarvelAdvertisement::comingImageSource() const
{
    // Reads the first entry of the list, the same one randomAd() will choose, so the picture
    // decoded ahead is the one shown later.
    const QList<AdItem*>& adverts = AdManager::instance().adverts();
    const AdItem* coming = adverts.isEmpty() ? nullptr : adverts.first();
    if (!visible_ || !coming || coming->type() != AdItem::IMAGE || !QFileInfo(coming->image()).isFile())
        return {};
    return TVKTools::fileURL(coming->image());
}

void TarvelAdvertisement::setAdvert(AdItem* advert)
{
    if (advert == advert_)
        return;
    advert_ = advert;
    if (!advert) {
        emit advertChanged();
        return;
    }
    // The state is set before advertChanged goes out, because imageSource() is read again on that
    // signal and checks the state.
    setState(advert->type());
    if (state_ == AdItem::IMAGE) {
        // Without a picture there is nothing that could load.
        if (advert->image().isEmpty())
            imageFailed();
    } else if (state_ == AdItem::VIDEO) {
        playVideo();
    } else {
        // A kind of advertisement this app cannot show ends the start phase.
        clean();
    }
    emit advertChanged();
}

void TarvelAdvertisement::setState(const QString& state)
{
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged();
}

void TarvelAdvertisement::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void TarvelAdvertisement::setSkipVisible(bool visible)
{
    if (visible == skipVisible_)
        return;
    skipVisible_ = visible;
    emit skipVisibleChanged();
}

void TarvelAdvertisement::imageLoaded()
{
    // A picture that finishes loading after the phase has ended must not bring up the skip control
    // or start a timer.
    if (!advert_ || state_ != AdItem::IMAGE || !visible_)
        return;
    setSkipVisible(true);
    // Not cancelled by a tap: when it fires after one, the start tab is selected again.
    Scheduler::instance().after(int(advert_->time()), [this] { remove(); });
}

void TarvelAdvertisement::imageFailed()
{
    if (visible_)
        clean();
}

void TarvelAdvertisement::playVideo()
{
    // An empty path, a missing file and a folder all end the phase here, before any player
    // connection is made.
    const QFileInfo file(advert_->video());
    if (advert_->video().isEmpty() || !file.exists() || file.isDir()) {
        clean();
        return;
    }
    auto& player = VideoPlayer::instance();
    video_ = {
        connect(&player, &VideoPlayer::ended, this, &TarvelAdvertisement::videoEnded),
        // A video that cannot play ends the start phase as a missing file does.
        connect(&player, &VideoPlayer::failed, this, [this] {
            // The connections go before stop(), so no signal raised while stopping can come back
            // into these handlers.
            stopListeningToVideo();
            VideoPlayer::instance().stop();
            clean();
        }),
    };
    // The whole screen: on the desktop the app's window is the phone's screen.
    QSize screen = NativeWebViewFactory::instance().surfaceSize();
    // An empty size means a width or height of zero or less; the system's screen size then stands
    // in.
    if (screen.isEmpty())
        screen = SystemServices::instance().screenSize();
    player.play(file.absoluteFilePath(), QRect(QPoint(0, 0), screen), false);
}

void TarvelAdvertisement::videoEnded()
{
    stopListeningToVideo();
    clean();
    // The advertisement is hidden first and the player stopped only after the delay.
    Scheduler::instance().after(PLAYER_REMOVAL_MS, [] { VideoPlayer::instance().stop(); });
}

void TarvelAdvertisement::stopListeningToVideo()
{
    for (const auto& connection : std::as_const(video_))
        disconnect(connection);
    video_.clear();
}

void TarvelAdvertisement::noAd() { remove(); }

void TarvelAdvertisement::remove()
{
    setSkipVisible(false);
    clean();
}

void TarvelAdvertisement::clean()
{
    EnvironmentData::instance().setAdVisible(false);
    setVisible(false);
}

void TarvelAdvertisement::click(bool onSkip)
{
    // Only a shown picture takes taps, and only the first one counts.
    if (!skipVisible_ || !listeningToTaps_ || !advert_)
        return;
    // Cleared for good, so a second tap cannot open the destination again.
    listeningToTaps_ = false;
    remove();
    // Skipping a picture just closes it; a tap elsewhere on it goes on to the destination.
    if (onSkip && advert_->type() == AdItem::IMAGE)
        return;
    openDestination();
}

void TarvelAdvertisement::openDestination()
{
    const Json& data = advert_->data();
    if (data.is_object()) {
        auto* tabs = qobject_cast<TarvelAppTabbedNavigator*>(EnvironmentData::instance().tabbedNavigator());
        const Json id = data.contains("id") ? data["id"] : Json();
        // A numeric id becomes text so both branches below can use it: 3 gives "3" and then tab 3,
        // while 2.5 gives "2.5", which toInt rejects, leaving -1.
        const QString idText = id.is_string() ? JsonText::qt(id.get<std::string>())
                                              : id.is_number() ? QString::number(id.get<double>()) : QString();
        int tab = -1;
        if (JsonText::string(data, "action") == "maintabnavigationid") {
            tab = ViewManager::instance().searchMaintabIndexByData(idText);
        } else {
            bool ok = false;
            tab = idText.toInt(&ok);
            if (!ok)
                tab = -1;
        }
        if (tabs)
            tabs->select(tab); // no such tab: ignored
        // A data object takes precedence: the external target is not opened even when no tab
        // matched.
        return;
    }
    SystemServices::instance().openExternal(advert_->target());
}
