#include "bridge/AppCallGate.h"

#include "core/SafePath.h"
#include "core/TarvelConstants.h"
#include "templates/HTMLManager.h"

#include <QUrl>

namespace {
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}
}

AppCallGate::Origin AppCallGate::originOf(const QString& page, bool mainFrame)
{
    if (!mainFrame)
        return Origin::Refused;
    const QUrl url(page);
    if (url.isLocalFile() && SafePath::isInside(HTMLManager::instance().working(), url.toLocalFile()))
        return Origin::Local;
    if (sameOrigin(url, QUrl(TarvelConstants::instance().TWITTERAUTH)))
        return Origin::TwitterSignIn;
    return Origin::Refused;
}

bool AppCallGate::allows(Origin origin, const QString& action)
{
    switch (origin) {
    case Origin::Local:
        return true;
    case Origin::TwitterSignIn:
        return action == "twitterauthed";
    case Origin::Refused:
        break;
    }
    return false;
}
