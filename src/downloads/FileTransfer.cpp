#include "downloads/FileTransfer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

namespace {
// Bytes the transport may hold for a reply before they are written out: keeps memory flat for
// big files.
constexpr qint64 ReadBufferBytes = 1 << 20;
}

FileTransfer::FileTransfer(const HttpRequest& request, const QString& target) : request_(request), target_(target) {}

FileTransfer::~FileTransfer()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
}

void FileTransfer::start(HttpClient& client)
{
    reply_ = client.start(request_);
    reply_->setReadBufferSize(ReadBufferBytes);
    // The temporary file is made while the request is on its way. Most targets are in a folder
    // that is there already: the folder is made only when the open fails.
    file_ = std::make_unique<QTemporaryFile>(target_ + ".XXXXXX.part");
    writable_ = !target_.isEmpty()
        && (file_->open() || (QDir().mkpath(QFileInfo(target_).absolutePath()) && file_->open()));
    connect(reply_, &QNetworkReply::readyRead, this, &FileTransfer::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &FileTransfer::onFinished);
}

void FileTransfer::onReadyRead()
{
    const QByteArray bytes = reply_->readAll();
    if (writable_ && file_->write(bytes) != bytes.size())
        writable_ = false;
}

void FileTransfer::onFinished()
{
    QNetworkReply* reply = reply_;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && !HttpClient::overLimit(reply)
        && (status == 0 || (status >= 200 && status < 300));
    if (ok)
        onReadyRead();
    reply_ = nullptr;
    reply->deleteLater();
    const bool written = ok && writable_ && moveIntoPlace(reply->header(QNetworkRequest::LastModifiedHeader).toDateTime());
    file_.reset();
    emit finished(ok, written);
}

// The target holds the old file or the whole new one. The bytes sit in a file without a name;
// linking it in as the target is one step when there is no file yet (the usual case, as present
// files are never fetched), otherwise it gets a temporary name and is renamed over the old one.
// No fsync: a downloaded file can be fetched again, and syncing every small asset costs more
// than the transfer.
bool FileTransfer::moveIntoPlace(const QDateTime& serverTime)
{
    if (!file_->flush())
        return false;
    // After the last write, which would move the time again; a rename keeps it.
    if (serverTime.isValid())
        file_->setFileTime(serverTime, QFileDevice::FileModificationTime);
    if (!QFileInfo::exists(target_) && file_->rename(target_)) {
        file_->setAutoRemove(false);
        return true;
    }
    file_->close();
    std::error_code error;
    std::filesystem::rename(file_->fileName().toStdString(), target_.toStdString(), error);
    if (error)
        return false;
    file_->setAutoRemove(false);
    return true;
}
