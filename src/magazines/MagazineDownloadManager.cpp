#include "magazines/MagazineDownloadManager.h"

#include "bridge/WebViewManager.h"
#include "core/AtomicFile.h"
#include "core/BuildSettings.h"
#include "core/DialogCodes.h"
#include "core/ErrorHandler.h"
#include "core/LanguageManager.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "core/TarvelConstants.h"
#include "magazines/FileExtractor.h"
#include "magazines/FileLoaderJob.h"
#include "magazines/IssueFolderTidier.h"
#include "magazines/LocalMagazineManager.h"
#include "magazines/ProgressDisplay.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Scheduler.h"
#include "platform/SystemServices.h"
#include "templates/PackageSignature.h"

#include <QDir>
#include <QFileInfo>

MagazineDownloadManager::MagazineDownloadManager()
{
    if (QDir().mkpath(folder()))
        SystemServices::instance().excludeFromBackup(folder());
    FileExtractor& extractor = FileExtractor::instance();
    connect(&extractor, &FileExtractor::startZipExtraction, this, &MagazineDownloadManager::onExtractionStarted);
    connect(&extractor, &FileExtractor::completed, this, &MagazineDownloadManager::onExtracted);
    connect(&extractor, &FileExtractor::failed, this, &MagazineDownloadManager::onExtractionFailed);
}

MagazineDownloadManager::~MagazineDownloadManager()
{
    delete current_.job;
    for (const Queued& q : queue_)
        delete q.job;
}

MagazineDownloadManager& MagazineDownloadManager::instance() { return AppContext::current().get<MagazineDownloadManager>(); }

QString MagazineDownloadManager::folder() { return Folders::instance().storage() + "/magazines"; }

QString MagazineDownloadManager::idText(const Json& value)
{
    if (value.is_string())
        return JsonText::qt(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return {};
}

void MagazineDownloadManager::downloadIssue(const QString& issueId)
{
    if (!SafePath::isSafeElement(issueId))
        return;
    const QUrl address(TarvelConstants::instance().ISSUE_DETAILS + issueId + ".json");
    Json record = LocalMagazineManager::instance().takeWaiting();
    waitForFirstByte();
    HttpClient::instance().send(HttpRequest::get(address),
        [this, issueId, record = std::move(record)](const HttpResponse& r) mutable { onDetails(issueId, std::move(record), r); });
}

void MagazineDownloadManager::onDetails(const QString& issueId, Json record, const HttpResponse& response)
{
    // Details that cannot be read end the request; the user is told and may ask again.
    if (!response.ok)
        qCWarning(lcMagazines).noquote() << "issue" << issueId << "details not loaded:" << Log::outcome(response);
    const auto answer = response.ok ? JsonText::parse(response.body) : std::nullopt;
    if (!answer || !answer->is_object() || !answer->contains("issue") || !(*answer)["issue"].is_array()
        || (*answer)["issue"].empty() || !(*answer)["issue"].back().is_object()) {
        endWaiting();
        return;
    }
    const Json& details = (*answer)["issue"].back();
    const QString serverId = idText(details.value("issueid", Json()));
    const QString path = JsonText::string(details, "path");
    const QString zip = JsonText::string(details, "zip");
    if (!SafePath::isSafeElement(serverId) || path.isEmpty() || zip.isEmpty()) {
        endWaiting();
        return;
    }
    auto* job = new FileLoaderJob(issueId, path + serverId + '/' + zip, this);
    connect(job, &FileLoaderJob::progress, this, &MagazineDownloadManager::onJobProgress);
    connect(job, &FileLoaderJob::completed, this, &MagazineDownloadManager::onJobCompleted);
    connect(job, &FileLoaderJob::failed, this, &MagazineDownloadManager::onJobFailed);
    queue_.push_back({job, {issueId, details, std::move(record)}});
    runQueue();
}

void MagazineDownloadManager::runQueue()
{
    if (current_.job || queue_.empty())
        return;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    waitForFirstByte();
    current_.job->startDownload();
}

// From the confirming tap to the archive's first byte (details, connection, a slow server) a
// spinner shows that the download is under way.
void MagazineDownloadManager::waitForFirstByte()
{
    ProgressDisplay& display = ProgressDisplay::instance();
    if (display.isOpen())
        return;
    display.setType(Dialogs::ProgressStyle::Spinner);
    display.setTotal(0);
    display.setTitle(ProgressDisplay::DOWNLOAD);
    display.setMessage("Downloading issue\nDo not exit until complete");
    display.setCurrent(0);
}

// A request that ends before its archive: its spinner goes, unless another issue is at work.
void MagazineDownloadManager::endWaiting()
{
    if (current_.job || !extracting_.empty())
        return;
    ProgressDisplay::instance().complete();
    showError();
}

void MagazineDownloadManager::onJobProgress(qint64 loaded, qint64 total)
{
    ProgressDisplay& display = ProgressDisplay::instance();
    // The first bytes: the spinner gives way to the dialog that shows how far it has come.
    if (display.isOpen() && display.openType() == Dialogs::ProgressStyle::Spinner && loaded > 0)
        display.complete();
    display.setType(Dialogs::ProgressStyle::Determinate);
    display.setTotal(double(total));
    display.setTitle(ProgressDisplay::DOWNLOAD);
    display.setMessage("Downloading issue\nDo not exit until complete");
    display.setCurrent(double(loaded));
}

void MagazineDownloadManager::onJobCompleted()
{
    const Queued done = current_;
    ProgressDisplay::instance().complete();
    const QString archive = done.job->localZip();
    if (!archive.isEmpty())
        extracting_[archive] = done.issue;
    else
        listFinished(done.issue); // the issue folder is there already
    const QString address = done.job->address(), temporary = done.job->temporaryFolder();
    endCurrentJob();
    extractSigned(archive, address, temporary);
    runQueue();
}

void MagazineDownloadManager::extractSigned(const QString& archive, const QString& address, const QString& temporary)
{
    const QString key = BuildSettings::instance().packageKey;
    if (archive.isEmpty() || key.isEmpty()) {
        FileExtractor::instance().add(archive);
        return;
    }
    // An issue's pages run in the web view: with a signing key, only an archive signed like the
    // templates is unpacked.
    HttpClient::instance().send(HttpRequest::get(QUrl(address + ".sig")).limits(HttpRequest::SignatureBytes), [this, archive, temporary, key](const HttpResponse& signature) {
        const auto bytes = AtomicFile::read(archive);
        if (signature.ok && bytes && PackageSignature::verify(*bytes, signature.body, key)) {
            FileExtractor::instance().add(archive);
            return;
        }
        QDir(temporary).removeRecursively();
        ErrorHandler::handle("issue archive refused: no valid signature", ErrorHandler::NEWSSTAND);
        onExtractionFailed(archive);
    });
}

void MagazineDownloadManager::onJobFailed()
{
    endCurrentJob();
    Dialogs::instance().dismissAll();
    ProgressDisplay::instance().complete();
    WebViewManager::instance().back();
    Scheduler::instance().after(2, [] { showError(); });
    runQueue();
}

void MagazineDownloadManager::endCurrentJob()
{
    current_.job->disconnect(this);
    current_.job->deleteLater();
    current_ = {};
}

void MagazineDownloadManager::onExtractionStarted()
{
    ProgressDisplay& display = ProgressDisplay::instance();
    display.setType(Dialogs::ProgressStyle::Spinner);
    display.setTitle(ProgressDisplay::EXTRACT);
    display.setMessage("Extracting Issue");
    display.setCurrent(0);
}

void MagazineDownloadManager::onExtracted(const QString& archive, const QString& folder)
{
    const auto it = extracting_.find(archive);
    if (it == extracting_.end())
        return;
    const Issue issue = it->second;
    extracting_.erase(it);
    finishIssue(issue, folder);
}

void MagazineDownloadManager::onExtractionFailed(const QString& archive)
{
    if (extracting_.erase(archive) == 0)
        return;
    ProgressDisplay::instance().complete();
    showError();
}

void MagazineDownloadManager::finishIssue(const Issue& issue, const QString& folder)
{
    if (JsonText::string(issue.details, "format") == "pdf") {
        if (const QString failure = IssueFolderTidier::tidy(folder); !failure.isEmpty()) {
            abandon(issue, folder, failure);
            return;
        }
    }
    const QString details = folder + '/' + DETAILS;
    if (!AtomicFile::write(details, JsonText::dump(issue.details))) {
        abandon(issue, folder, QString("cannot write ") + DETAILS);
        return;
    }
    SystemServices::instance().excludeFromBackup(details);
    // Listed last, so a listed issue is always complete, whenever the app is killed.
    LocalMagazineManager::instance().add(issue.id, issue.record);
    fetchCover(issue, folder);
}

// An issue that cannot be finished (a full disk, a folder the tidying cannot put in order) is not
// listed: the error is reported, the folder goes, and the user may ask for it again.
void MagazineDownloadManager::abandon(const Issue& issue, const QString& folder, const QString& failure)
{
    ErrorHandler::handle("issue " + issue.id + ": " + failure, ErrorHandler::UNKNOWN);
    QDir(folder).removeRecursively();
    ProgressDisplay::instance().complete();
    showError();
}

void MagazineDownloadManager::listFinished(const Issue& issue)
{
    // Its details are written only once the issue is complete: a kill came before the listing,
    // or the list could not be written. Listing it again writes the list again.
    if (QFileInfo::exists(folder() + '/' + issue.id + '/' + DETAILS))
        LocalMagazineManager::instance().add(issue.id, issue.record);
}

void MagazineDownloadManager::fetchCover(const Issue& issue, const QString& folder)
{
    const QString cover = JsonText::string(issue.details, "cover");
    if (!SafePath::isSafeElement(cover)) {
        closeAndGoBack();
        return;
    }
    const QUrl address(JsonText::string(issue.details, "path") + idText(issue.details.value("issueid", Json())) + '/' + cover);
    const QString file = folder + '/' + cover;
    HttpClient::instance().send(HttpRequest::get(address).limits(CoverBytes), [this, file](const HttpResponse& r) {
        // A cover that cannot be fetched leaves the issue readable: the dialog closes all the same.
        if (r.ok && AtomicFile::write(file, r.body))
            SystemServices::instance().excludeFromBackup(file);
        closeAndGoBack();
    });
}

void MagazineDownloadManager::closeAndGoBack()
{
    ProgressDisplay::instance().complete();
    // One step back in the page's history, where the page finds the issue on the device.
    WebViewManager::instance().back();
}

void MagazineDownloadManager::showError()
{
    Dialogs::instance().showAlert({DialogCodes::MAGAZINE_ERROR_DOWNLOAD, LanguageManager::key("magazineErrorTitle"),
        LanguageManager::key("magazineErrorText"), {}, false});
}

void MagazineDownloadManager::deleteIssue(const QString& issueId)
{
    if (!SafePath::isSafeElement(issueId))
        return;
    QDir(folder() + '/' + issueId).removeRecursively();
}
