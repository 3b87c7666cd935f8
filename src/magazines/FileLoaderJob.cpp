#include "magazines/FileLoaderJob.h"

#include "core/HttpClient.h"
#include "core/SafePath.h"
#include "magazines/MagazineDownloadManager.h"
#include "platform/SystemServices.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QUrl>

namespace {
constexpr qint64 ReadBufferBytes = 2 * 1024 * 1024;
}

FileLoaderJob::FileLoaderJob(const QString& issueId, const QString& address, QObject* parent)
    : QObject(parent),
      issueFolder_(MagazineDownloadManager::folder() + '/' + issueId),
      temporaryFolder_(issueFolder_ + "_tmp"),
      address_(address)
{
}

FileLoaderJob::~FileLoaderJob()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void FileLoaderJob::startDownload()
{
    if (QFileInfo::exists(issueFolder_ + '/' + MagazineDownloadManager::DETAILS)) {
        emit completed();
        return;
    }
    // A folder without its details was left unfinished (a kill between putting it in place and
    // writing them): it is fetched again.
    if (QFileInfo::exists(issueFolder_) && !QDir(issueFolder_).removeRecursively()) {
        fail();
        return;
    }
    // The last element of the address's path; a query is no part of the file's name.
    const QString name = QUrl(address_).fileName();
    if (!SafePath::isSafeElement(name) || !QDir().mkpath(temporaryFolder_)) {
        fail();
        return;
    }
    SystemServices::instance().excludeFromBackup(temporaryFolder_);
    localZip_ = temporaryFolder_ + '/' + name;
    file_ = std::make_unique<QSaveFile>(localZip_);
    if (!file_->open(QIODevice::WriteOnly)) {
        fail();
        return;
    }
    reply_ = HttpClient::instance().start(HttpRequest::get(QUrl(address_)).limits(ArchiveBytes, ArchiveDeadlineMs));
    // Without a bound the network thread reads ahead of the disk and the whole archive can pile
    // up in memory; 2 MB keeps the transfer near full speed.
    reply_->setReadBufferSize(ReadBufferBytes);
    connect(reply_, &QNetworkReply::readyRead, this, &FileLoaderJob::onReadyRead);
    connect(reply_, &QNetworkReply::downloadProgress, this, &FileLoaderJob::progress);
    connect(reply_, &QNetworkReply::finished, this, &FileLoaderJob::onFinished);
}

void FileLoaderJob::onReadyRead()
{
    const QByteArray piece = reply_->readAll();
    if (file_->write(piece) != piece.size())
        fail();
}

void FileLoaderJob::onFinished()
{
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply_->error() == QNetworkReply::NoError && !HttpClient::overLimit(reply_) && status >= 200
        && status < 300;
    if (ok)
        onReadyRead();
    if (!file_)
        return; // a failed write has ended the job already
    reply_->deleteLater();
    reply_ = nullptr;
    // The flush first: on a full disk QSaveFile's commit alone reports success.
    if (!ok || !file_->flush() || !file_->commit()) {
        fail();
        return;
    }
    file_.reset();
    SystemServices::instance().excludeFromBackup(localZip_);
    emit completed();
}

void FileLoaderJob::fail()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    if (file_) {
        file_->cancelWriting();
        file_.reset();
    }
    QDir(temporaryFolder_).removeRecursively();
    localZip_.clear();
    emit failed();
}
