#include "downloads/DownloadWorker.h"

#include "core/HttpClient.h"
#include "downloads/FileTransfer.h"

DownloadWorker::DownloadWorker()
{
    thread_.setObjectName("DownloadWorker");
    // Both run on the thread itself: the client is made there before any transfer starts, and
    // its deletion is posted after every transfer's, so the client goes last.
    QObject::connect(&thread_, &QThread::started, [this] {
        client_ = new HttpClient;
        QObject::connect(&thread_, &QThread::finished, client_, &QObject::deleteLater);
    });
    thread_.start();
}

DownloadWorker::~DownloadWorker()
{
    thread_.quit();
    thread_.wait();
}

void DownloadWorker::run(FileTransfer* transfer)
{
    transfer->moveToThread(&thread_);
    QMetaObject::invokeMethod(transfer, [this, transfer] { transfer->start(*client_); }, Qt::QueuedConnection);
}
