#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ads/AdItem.h"

// The start advertisement over the window: the launch image until an advertisement is chosen,
// then a picture for its time (with the skip control) or a video across the screen. Its end
// hides the main view's "ad" state and completes the start-up.
class TarvelAdvertisement : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* advert READ advertObject NOTIFY advertChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool skipVisible READ skipVisible NOTIFY skipVisibleChanged)
    Q_PROPERTY(QString skipText READ skipText CONSTANT)
    // The picture's file address while a picture advertisement is up; empty otherwise.
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY advertChanged)
    // The picture of the advertisement to come, while the launch image shows and its file is
    // there (a later launch): decoded ahead, it is on screen the moment it is due, before the
    // work that moment starts. Empty once the start phase has ended.
    Q_PROPERTY(QString comingImageSource READ comingImageSource NOTIFY comingImageSourceChanged)
public:
    // The video player is taken down this long after the video has ended.
    static constexpr int PLAYER_REMOVAL_MS = 500;

    TarvelAdvertisement(); // follows AdManager's randomAdvert
    static TarvelAdvertisement& instance();

    void setAdvert(AdItem* advert);
    AdItem* advert() const { return advert_; }
    QString state() const { return state_; }
    bool visible() const { return visible_; }
    bool skipVisible() const { return skipVisible_; }
    QString skipText() const;
    QString imageSource() const;
    QString comingImageSource() const;

    // The picture has loaded: the skip control shows and the picture's time starts.
    Q_INVOKABLE void imageLoaded();
    // The picture cannot be shown: the start phase ends as without an advertisement.
    Q_INVOKABLE void imageFailed();
    // A tap on the advertisement; onSkip when it hit the skip control.
    Q_INVOKABLE void click(bool onSkip);

    void noAd();
    void clean();
    void remove();

signals:
    void advertChanged();
    void stateChanged();
    void visibleChanged();
    void skipVisibleChanged();
    void comingImageSourceChanged();

private:
    QObject* advertObject() const;
    void setState(const QString& state);
    void setVisible(bool visible);
    void setSkipVisible(bool visible);
    void playVideo();
    void videoEnded();
    void stopListeningToVideo();
    void openDestination();

    QPointer<AdItem> advert_;
    QString state_;
    bool visible_ = true;
    bool skipVisible_ = false;
    bool listeningToTaps_ = true;
    QList<QMetaObject::Connection> video_;
};
