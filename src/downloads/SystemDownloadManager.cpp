#include "downloads/SystemDownloadManager.h"

#include "platform/AppContext.h"
#include "core/AtomicFile.h"
#include "core/BuildSettings.h"
#include "core/Configuration.h"
#include "core/ErrorHandler.h"
#include "core/FolderMerge.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "downloads/DownloadJob.h"
#include "downloads/ProgressDialogManager.h"
#include "platform/Scheduler.h"
#include "platform/ZipExtractor.h"
#include "templates/DataManager.h"
#include "templates/HTMLManager.h"
#include "templates/PackageSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

SystemDownloadManager::SystemDownloadManager() = default;

SystemDownloadManager& SystemDownloadManager::instance() { return AppContext::current().get<SystemDownloadManager>(); }

void SystemDownloadManager::itemStep(const DownloadTarget& target)
{
    // After a failed archive download there is no file, and the template folder stays as it was.
    if (target.type() == DownloadJob::TEMPLATE && QFileInfo::exists(target.local()))
        unpack(target.local(), target.request().url);
}

void SystemDownloadManager::complete()
{
    DownloadManager::complete();
    Configuration::instance().loadStyle();
    DataManager::instance().dataCompleted();
}

void SystemDownloadManager::unpack(const QString& archive, const QUrl& address)
{
    ++pending_;
    const QString key = BuildSettings::instance().packageKey;
    if (key.isEmpty()) {
        extract(archive);
        return;
    }
    // Template code runs in the pages: only an archive signed like the package list is unpacked.
    QUrl signature = address;
    signature.setPath(address.path() + ".sig");
    HttpRequest request = HttpRequest::get(signature).limits(HttpRequest::SignatureBytes);
    signatures_.send(request, [this, archive, address, key](const HttpResponse& response) {
        const auto bytes = AtomicFile::read(archive);
        if (response.ok && bytes && PackageSignature::verify(*bytes, response.body, key)) {
            extract(archive);
            return;
        }
        qCWarning(lcPackage).noquote() << "template archive refused: no valid signature:" << Log::address(address.toString());
        ErrorHandler::handle("template archive refused: no valid signature", ErrorHandler::DATAMANAGER);
        finishUnpack(archive, false, 0);
    });
}

void SystemDownloadManager::extract(const QString& archive)
{
    const QString name = Configuration::instance().templateName();
    if (!SafePath::isSafeElement(name)) {
        // Reported on the next pass, as an extraction would be, so the queue never re-enters itself.
        QMetaObject::invokeMethod(this, [this, archive] { finishUnpack(archive, false, 0); }, Qt::QueuedConnection);
        return;
    }
    ZipExtractor& extractor = ZipExtractor::instance();
    if (!listening_) {
        connect(&extractor, &ZipExtractor::finished, this, &SystemDownloadManager::onExtracted);
        connect(&extractor, &ZipExtractor::progress, this, &SystemDownloadManager::onUnpackProgress);
        listening_ = true;
    }
    // Never straight into the template's folder: an unpacking cut off by a full disk or a kill
    // would leave cut files there, and the folder's new time would keep the check from
    // fetching the archive again.
    const HTMLManager& html = HTMLManager::instance();
    const Unpacking unpacking{archive, html.templateStaging(name), html.templates() + '/' + name};
    QDir(unpacking.staging).removeRecursively(); // what a cut-off unpacking left
    extractions_.insert(extractor.extract(archive, unpacking.staging, ZipExtractor::TEMPLATE), unpacking);
}

void SystemDownloadManager::onUnpackProgress(int ticket, double fraction)
{
    const auto it = extractions_.find(ticket);
    if (it == extractions_.end())
        return;
    it->done = fraction;
    if (ProgressDialogManager::instance().target() == this)
        ProgressDialogManager::instance().update();
}

double SystemDownloadManager::progress() const
{
    if (extractions_.isEmpty())
        return DownloadManager::progress();
    double unpacked = 0;
    for (const Unpacking& u : extractions_)
        unpacked += u.done;
    // Counted from the jobs themselves: done, still to run, and the unpackings.
    const double steps = double(done()) + waiting() + running() + extractions_.size();
    return std::min(1.0, (done() + unpacked) / steps);
}

void SystemDownloadManager::onExtracted(int ticket, bool ok, const QString&, int refused)
{
    const auto it = extractions_.find(ticket);
    if (it == extractions_.end())
        return;
    const Unpacking unpacking = it.value();
    extractions_.erase(it);
    // The folder takes the archive's time only once the merge is whole (the template check
    // sends it); a kill before that leaves the staging folder, which makes the check ask anew.
    if (ok)
        ok = FolderMerge::moveInto(unpacking.staging, unpacking.target, QFileInfo(unpacking.archive).lastModified());
    else
        QDir(unpacking.staging).removeRecursively();
    finishUnpack(unpacking.archive, ok, refused);
}

void SystemDownloadManager::finishUnpack(const QString& archive, bool ok, int refused)
{
    if (ok && refused == 0) {
        Scheduler::instance().after(ArchiveDeleteDelayMs, [archive] { QFile::remove(archive); });
    } else {
        // A damaged archive, or one with entries that tried to leave the folder, is not kept.
        QFile::remove(archive);
    }
    --pending_;
    emit templateUnpacked(ok, refused);
    checkQueue();
}
