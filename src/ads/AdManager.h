#pragma once

#include "core/Json.h"

#include <QList>
#include <QObject>
#include <QPointer>

class AdItem;
class TarvelAdvertisement;

// The build's start advertisements and the choice of the one shown.
class AdManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* randomAdvert READ randomAdvertObject NOTIFY randomAdvertChanged)
public:
    static AdManager& instance();

    // One advertisement per entry of the "fullpage" list, appended in order.
    void init(const Json& fullpage);
    const QList<AdItem*>& adverts() const { return adverts_; }

    // The first advertisement is always the one shown; without any, the start phase ends.
    void randomAd();
    AdItem* randomAdvert() const { return randomAdvert_; }

    TarvelAdvertisement* startad() const { return startad_; }
    void setStartad(TarvelAdvertisement* component) { startad_ = component; }

signals:
    void randomAdvertChanged();
    void advertsChanged();

private:
    QObject* randomAdvertObject() const;

    QList<AdItem*> adverts_;
    AdItem* randomAdvert_ = nullptr;
    QPointer<TarvelAdvertisement> startad_;
};
