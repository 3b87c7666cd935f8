/*
 * Adds item and first-run signals to the general queue. The base class calls itemStep after each
 * file and complete when the queue runs dry; firstRun_ makes firstCompleted come once, from
 * whichever of complete and completeFirstRunNow is first.
 */
#include "downloads/ContentDownloadManager.h"

#include "platform/AppContext.h"
#include "downloads/DownloadJob.h"

ContentDownloadManager& ContentDownloadManager::instance() { return AppContext::current().get<ContentDownloadManager>(); }

void ContentDownloadManager::itemStep(const DownloadTarget& target)
{
    const QString type = target.type();
    const QString id = target.id();
    // The ended job has already left the active list, so a match means another file of this item
    // is still running.
    if (checkActive(id))
        return;
    // These two types are reported only with an id; videos and feed items may come without one.
    const bool needsId = type == DownloadJob::ARTICLE || type == DownloadJob::GALERYIMAGE;
    const bool owned = needsId || type == DownloadJob::VIDEO || type == DownloadJob::FEEDITEM;
    if (!owned || (needsId && id.isEmpty()))
        return;
    emit itemComplete(type, id);
}

void ContentDownloadManager::completeFirstRunNow()
{
    if (!firstRun_)
        return;
    firstRun_ = false;
    emit queueCompleted();
    emit firstCompleted();
}

void ContentDownloadManager::complete()
{
    emit queueCompleted();
    if (firstRun_) {
        // Cleared before the signal, so a listener that calls completeFirstRunNow does not cause a
        // second one.
        firstRun_ = false;
        emit firstCompleted();
    }
    DownloadManager::complete();
}
