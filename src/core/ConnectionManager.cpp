/*
 * Polls a beacon address and turns each answer into one online flag. A check sends the request,
 * its answer sets the flag and arms a timer, and the timer starts the next check, so the polling
 * keeps itself going after the first call to check().
 */
#include "core/ConnectionManager.h"

#include "core/AppContext.h"
#include "core/DialogCodes.h"
#include "core/LanguageManager.h"
#include "core/HttpClient.h"
#include "core/Log.h"
#include "core/TarvelConstants.h"
#include "platform/Dialogs.h"

ConnectionManager& ConnectionManager::instance() { return AppContext::current().get<ConnectionManager>(); }

void ConnectionManager::check()
{
    Scheduler::instance().cancel(recheck_);
    recheck_ = 0;
    // One beacon at a time: the answer under way re-arms the next check itself.
    if (inFlight_)
        return;
    inFlight_ = true;
    HttpRequest request = HttpRequest::get(QUrl(TarvelConstants::instance().IMAGEBASE + "beacon.json"));
    // With ten seconds of silence the transfer ends and counts as unreachable; the next check then
    // comes about twenty seconds after this one.
    request.timeoutMs = RECHECK_MS;
    HttpClient::instance().send(request, [this](const HttpResponse& response) { checkHandler(response.ok); });
}

void ConnectionManager::checkHandler(bool reachable)
{
    inFlight_ = false;
    setOnline(reachable);
    Scheduler::instance().cancel(recheck_);
    recheck_ = Scheduler::instance().after(RECHECK_MS, [this] {
        recheck_ = 0;
        check();
    });
}

void ConnectionManager::setOnline(bool online)
{
    // The flag starts as true, so a first beacon that succeeds signals nothing.
    if (online == online_)
        return;
    online_ = online;
    if (!online)
        qCWarning(lcStartup).noquote() << "server unreachable:" << TarvelConstants::instance().IMAGEBASE + "beacon.json";
    emit onlineChanged();
}

void ConnectionManager::alert()
{
    Dialogs::instance().showAlert({DialogCodes::NO_CONNECTION, LanguageManager::key("noConnectionTitle"),
        LanguageManager::key("noConnectionText"), {}, false});
}
