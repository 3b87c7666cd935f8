/*
 * Turns the fullpage entries into items this object owns, then publishes the first as the choice
 * or tells the start component there is none, so init has to come before randomAd.
 */
#include "ads/AdManager.h"

#include "ads/AdItem.h"
#include "ads/TarvelAdvertisement.h"
#include "platform/AppContext.h"

AdManager& AdManager::instance() { return AppContext::current().get<AdManager>(); }

QObject* AdManager::randomAdvertObject() const { return randomAdvert_; }

void AdManager::init(const Json& fullpage)
{
    if (!fullpage.is_array())
        return;
    for (const Json& entry : fullpage)
        adverts_.append(new AdItem(entry, this));
    emit advertsChanged();
}

void AdManager::randomAd()
{
    if (adverts_.isEmpty()) {
        if (startad_)
            startad_->noAd();
        return;
    }
    // A repeated call with the same choice emits nothing.
    if (randomAdvert_ == adverts_.first())
        return;
    randomAdvert_ = adverts_.first();
    emit randomAdvertChanged();
}
