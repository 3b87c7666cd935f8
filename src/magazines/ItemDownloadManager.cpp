/*
 * Takes item addresses from a queue and handles them one by one: a file already stored goes
 * straight to finish(), another is fetched, written and then finished. A non-empty file_ means a
 * transfer is running; it holds back next() until onFinished clears it. Each item ends in one
 * alert, for success or for failure.
 */
#include "magazines/ItemDownloadManager.h"

#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/DialogCodes.h"
#include "core/ErrorHandler.h"
#include "core/HttpClient.h"
#include "core/LanguageManager.h"
#include "core/SafePath.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/SystemServices.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>

namespace {
}

ItemDownloadManager::ItemDownloadManager()
{
    // mkpath also succeeds when the folder exists, so the backup exclusion is set again at each
    // construction.
    if (QDir().mkpath(folder()))
        SystemServices::instance().excludeFromBackup(folder());
}

ItemDownloadManager& ItemDownloadManager::instance() { return AppContext::current().get<ItemDownloadManager>(); }

QString ItemDownloadManager::folder() { return Folders::instance().storage() + "/downloads"; }

QString ItemDownloadManager::messageKey(const QString& fileName)
{
    if (fileName.endsWith(".mp3"))
        return "downloadMusic";
    if (fileName.endsWith(".ogg"))
        return "downloadRingtone";
    if (fileName.endsWith(".jpg") || fileName.endsWith(".png"))
        return "downloadImage";
    return {};
}

QString ItemDownloadManager::sharedFolder(const QString& fileName)
{
    if (fileName.endsWith(".mp3"))
        return "Music";
    if (fileName.endsWith(".ogg"))
        return "Ringtones";
    return {};
}

void ItemDownloadManager::downloadItem(const QString& address)
{
    waiting_.push_back(address);
    if (file_.isEmpty())
        next();
}

void ItemDownloadManager::next()
{
    // Refused names and files already stored finish within the loop; it stops once fetch() has set
    // file_ or the queue is empty.
    while (file_.isEmpty() && !waiting_.empty()) {
        const QString address = waiting_.front();
        waiting_.pop_front();
        // Without a slash lastIndexOf gives -1, so mid(0) takes the whole address as the name.
        const QString name = address.mid(address.lastIndexOf('/') + 1);
        if (!SafePath::isSafeElement(name)) {
            Dialogs::instance().showAlert({DialogCodes::DOWNLOAD_COMPLETE, LanguageManager::key("downloadFailed"),
                LanguageManager::key("downloadRefused"), {}, false});
            continue;
        }
        const QString file = folder() + '/' + name;
        // A stored file is not fetched again, but finish() still copies it to the shared folder,
        // which brings back a copy that was deleted there.
        if (QFileInfo(file).isFile())
            finish(file);
        else
            fetch(address, file);
    }
}

void ItemDownloadManager::fetch(const QString& address, const QString& file)
{
    file_ = file;
    Dialogs::instance().showProgress(DialogCodes::DOWNLOAD, QString(), LanguageManager::key("downloading"), Dialogs::ProgressStyle::Determinate);
    reply_ = HttpClient::instance().start(HttpRequest::get(QUrl(address)).limits(ItemBytes, ItemDeadlineMs));
    connect(reply_, &QNetworkReply::downloadProgress, this, [](qint64 loaded, qint64 total) {
        // The total is -1 when the server gives no length, and the bar then stays at 0; 16 MB of
        // 64 MB shows as 0.25.
        Dialogs::instance().updateProgress(DialogCodes::DOWNLOAD, total > 0 ? double(loaded) / double(total) : 0);
    });
    connect(reply_, &QNetworkReply::finished, this, &ItemDownloadManager::onFinished);
}

void ItemDownloadManager::onFinished()
{
    const HttpResponse response = HttpClient::responseOf(reply_);
    // This runs inside the reply's own signal, so the reply may only be deleted later, from the
    // event loop.
    reply_->deleteLater();
    reply_ = nullptr;
    const QString file = file_;
    // Must be empty before next() is called below, or the waiting items would never start.
    file_.clear();
    Dialogs::instance().dismiss(DialogCodes::DOWNLOAD);
    // Nothing is written after a failed transfer, so a later request finds no file under this name
    // and fetches it again.
    if (!response.ok)
        fail(LanguageManager::key("itemNoConnection"));
    else if (!AtomicFile::write(file, response.body)) {
        ErrorHandler::handle("cannot write " + file, ErrorHandler::UNKNOWN);
        fail(LanguageManager::key("itemNotStored"));
    } else {
        SystemServices::instance().excludeFromBackup(file);
        finish(file);
    }
    next();
}

void ItemDownloadManager::finish(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    const QString shared = sharedFolder(name);
    if (!shared.isEmpty()) {
        const auto bytes = AtomicFile::read(file);
        // When the copy fails the file in the downloads folder stays, so asking again repeats only
        // the copy and not the transfer.
        if (!bytes || !AtomicFile::write(Folders::instance().sharedDocuments() + '/' + shared + '/' + name, *bytes)) {
            ErrorHandler::handle("cannot copy " + name + " to " + shared, ErrorHandler::UNKNOWN);
            fail(LanguageManager::key("itemNotStored"));
            return;
        }
    }
    // A file type without a text of its own still gets the closing alert, with the title alone.
    const QString key = messageKey(name);
    Dialogs::instance().showAlert(
        {DialogCodes::DOWNLOAD_COMPLETE, LanguageManager::key("downloadComplete"), key.isEmpty() ? QString() : LanguageManager::key(key), {}, false});
}

void ItemDownloadManager::fail(const QString& message)
{
    Dialogs::instance().showAlert({DialogCodes::DOWNLOAD_COMPLETE, LanguageManager::key("downloadFailed"), message, {}, false});
}
