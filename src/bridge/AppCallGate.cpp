/*
 * Decides from addresses alone what a page may ask for or load. originOf sorts a page into an
 * origin and allows then tests the action against it, so a caller needs both steps. No result is
 * stored between calls.
 */
#include "bridge/AppCallGate.h"

#include "core/SafePath.h"
#include "core/TarvelConstants.h"
#include "platform/Folders.h"
#include "templates/HTMLManager.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
// Same origin and the same path; the query and fragment may differ.
bool samePage(const QUrl& a, const QUrl& b)
{
    // An explicit port differs from a missing one, even when it is the scheme's default. The host
    // test also rules out local files, which have none.
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1)
        && a.path(QUrl::FullyDecoded) == b.path(QUrl::FullyDecoded);
}
}

AppCallGate::Origin AppCallGate::originOf(const QString& page, bool mainFrame, bool redirect)
{
    if (!mainFrame || redirect)
        return Origin::Refused;
    const QUrl url(page);
    if (url.isLocalFile() && SafePath::isInside(HTMLManager::instance().working(), url.toLocalFile()))
        return Origin::Local;
    if (samePage(url, QUrl(TarvelConstants::instance().TWITTERAUTH)))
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

bool AppCallGate::allowsFrame(const QString& page, const QString& frame)
{
    // The frame is passed as if it were a main frame, because originOf would refuse it outright
    // otherwise. Only a Local page restricts its frames.
    return originOf(page, true) != Origin::Local || originOf(frame, true) == Origin::Local;
}

bool AppCallGate::isServed(const QString& page)
{
    const QUrl url(page);
    return url.isLocalFile() && !SafePath::isInside(HTMLManager::instance().working(), url.toLocalFile());
}

QString AppCallGate::servedFolder(const QString& page)
{
    const QString file = QDir::cleanPath(QUrl(page).toLocalFile());
    const QString storage = Folders::instance().storage();
    const QString magazines = QDir::cleanPath(storage + "/magazines");
    // For "magazines/12/a/b.html" inner is "12/a/b.html" and the result ends in "magazines/12". A
    // file directly in magazines has no further slash and falls through to itself alone. On a
    // shorter path mid just gives an empty text.
    const QString inner = file.mid(magazines.size() + 1);
    if (file.startsWith(magazines + '/') && inner.contains('/'))
        return magazines + '/' + inner.section('/', 0, 0);
    const QString downloads = QDir::cleanPath(storage + "/downloads");
    if (file.startsWith(downloads + '/'))
        return downloads;
    return file; // anywhere else the page alone
}
