#include "downloads/DownloadJob.h"

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "downloads/DownloadWorker.h"
#include "downloads/FileTransfer.h"
#include "platform/SystemServices.h"

#include <QFile>
#include <QFileInfo>

DownloadJob::DownloadJob(const QString& address, const QString& type, const QString& id, const QString& fileName,
    QObject* parent)
    : DownloadJob(DownloadTarget(address, type, id, fileName), parent)
{
}

DownloadJob::DownloadJob(DownloadTarget target, QObject* parent) : QObject(parent), target_(std::move(target)) {}

DownloadJob::~DownloadJob() { endTransfer(); }

void DownloadJob::load(DownloadWorker& worker)
{
    worker_ = &worker;
    if (!target_.localSource().isEmpty()) {
        // Reported on the next event-loop pass, like a transfer, so a queue never re-enters itself.
        QMetaObject::invokeMethod(this, &DownloadJob::copyLocalSource, Qt::QueuedConnection);
        return;
    }
    startTransfer();
}

void DownloadJob::cancel()
{
    cancelled_ = true;
    endTransfer();
}

void DownloadJob::startTransfer()
{
    if (!target_.remote() || !worker_) {
        QMetaObject::invokeMethod(this, &DownloadJob::fail, Qt::QueuedConnection);
        return;
    }
    transfer_ = new FileTransfer(target_.request(), target_.local());
    const int serial = ++transferSerial_;
    // An end that was already on its way when its transfer was dropped (cancelled, or replaced
    // by the fallback) comes anyway: it is not the running transfer's.
    connect(transfer_, &FileTransfer::finished, this, [this, serial](bool ok, bool written) {
        if (serial == transferSerial_ && transfer_)
            onTransferEnded(ok, written);
    });
    worker_->run(transfer_);
}

void DownloadJob::endTransfer()
{
    if (!transfer_)
        return;
    transfer_->disconnect(this);
    transfer_->deleteLater();
    transfer_ = nullptr;
}

void DownloadJob::onTransferEnded(bool ok, bool written)
{
    endTransfer();
    if (!ok) {
        if (!fallenBack_ && target_.fallBack()) {
            fallenBack_ = true;
            startTransfer();
            return;
        }
        fail();
        return;
    }
    // A file that cannot be written still completes the job; it is simply absent.
    if (written)
        SystemServices::instance().excludeFromBackup(target_.local());
    emit downloadComplete(this);
}

void DownloadJob::copyLocalSource()
{
    if (cancelled_)
        return;
    if (!QFileInfo(target_.localSource()).isFile()) {
        fail();
        return;
    }
    // The old file stays until the copy is whole, so a kill never leaves the target missing.
    if (AtomicFile::copy(target_.localSource(), target_.local()))
        SystemServices::instance().excludeFromBackup(target_.local());
    emit downloadComplete(this);
}

void DownloadJob::fail()
{
    if (cancelled_)
        return;
    if (!target_.local().isEmpty())
        QFile::remove(target_.local());
    qCDebug(lcDownloads).noquote() << "download failed:" << Log::address(requestAddress());
    emit downloadError(this);
}
