/*
 * Keeps a stored copy of the newsstand answer current and queues covers for its active issues. An
 * answer goes from fetch to onAnswer, which lets queueCovers check it before the file is replaced,
 * then planNext arms the one timer that leads back to fetch. Each answer arms just one timer, so a
 * single chain of requests runs.
 */
#include "magazines/NewsstandDataManager.h"

#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/PageFiles.h"
#include "core/Configuration.h"
#include "core/ErrorHandler.h"
#include "core/Json.h"
#include "core/SafePath.h"
#include "core/TarvelConstants.h"
#include "downloads/ContentDownloadManager.h"
#include "downloads/DownloadJob.h"
#include "magazines/MagazineDownloadManager.h"
#include "platform/SystemServices.h"

NewsstandDataManager& NewsstandDataManager::instance() { return AppContext::current().get<NewsstandDataManager>(); }

QString NewsstandDataManager::file() { return MagazineDownloadManager::folder() + "/data.json"; }

void NewsstandDataManager::update()
{
    if (started_)
        return;
    // Set before the request goes out, so a second call cannot start a parallel chain.
    started_ = true;
    fetch();
}

void NewsstandDataManager::fetch()
{
    const QUrl address(TarvelConstants::instance().NEWSSTAND_INFOS + QString::number(Configuration::instance().id()) + ".json?test");
    HttpClient::instance().send(HttpRequest::get(address), [this](const HttpResponse& r) { onAnswer(r); });
}

void NewsstandDataManager::onAnswer(const HttpResponse& response)
{
    // A failed request leaves the stored file alone and tries again after 30 seconds, not an hour.
    if (!response.ok) {
        planNext(RETRY_MS);
        return;
    }
    // Covers are queued before the write, so they load even if storing fails; an answer without an
    // issue list never replaces the stored one.
    if (queueCovers(response.body)) {
        if (AtomicFile::write(file(), response.body)) {
            SystemServices::instance().excludeFromBackup(file());
            PageFiles::instance().changed(file());
        }
    } else {
        ErrorHandler::handle("newsstand answer without newsstand.issues", ErrorHandler::NEWSSTAND);
    }
    planNext(UPDATE_MS);
}

bool NewsstandDataManager::queueCovers(const QByteArray& answer)
{
    const auto json = JsonText::parse(answer);
    if (!json || !json->is_object() || !json->contains("newsstand") || !(*json)["newsstand"].is_object())
        return false;
    const Json& newsstand = (*json)["newsstand"];
    if (!newsstand.contains("issues") || !newsstand["issues"].is_array())
        return false;
    for (const Json& issue : newsstand["issues"]) {
        if (!issue.is_object())
            continue;
        // A missing flag reads as null, which matches neither 1 nor "1", so the issue is skipped.
        const Json active = issue.value("isactive", Json());
        if (active != 1 && active != "1")
            continue;
        // The cover is named by the issue id, so an id that is not one file name gets no cover.
        const QString id = MagazineDownloadManager::idText(issue.value("issueid", Json()));
        if (!SafePath::isSafeElement(id))
            continue;
        // No slash is added after path: "covers/", id "12" and "a.jpg" give "covers/12/a.jpg".
        const QString address = JsonText::string(issue, "path") + id + '/' + JsonText::string(issue, "cover");
        ContentDownloadManager::instance().add(new DownloadJob(address, DownloadJob::COVER, QString(), id));
    }
    // An empty issue list also counts as valid and gets stored.
    return true;
}

void NewsstandDataManager::planNext(int ms)
{
    Scheduler::instance().after(ms, [this] { fetch(); });
}
