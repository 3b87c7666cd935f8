/*
 * Plays back a stored status and body as a network reply. The constructor sets everything but
 * queues deliver, so the caller can connect its signals first. Both deliver and abort stop once
 * the reply is finished, so finished is emitted just once.
 */
#include "MemoryReply.h"

#include <cstring>

MemoryReply::MemoryReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, int status, QByteArray body, QObject* parent)
    : QNetworkReply(parent), body_(std::move(body))
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    if (status >= 400)
        setError(status == 404 ? ContentNotFoundError : UnknownContentError, QStringLiteral("status %1").arg(status));
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QMetaObject::invokeMethod(this, &MemoryReply::deliver, Qt::QueuedConnection);
}

void MemoryReply::deliver()
{
    if (isFinished())
        return;
    emit metaDataChanged();
    if (error() == NoError && !body_.isEmpty()) {
        emit readyRead();
        emit downloadProgress(body_.size(), body_.size());
    }
    // A slot connected to readyRead or downloadProgress may call abort, which has by then emitted
    // the closing signals itself.
    if (isFinished())
        return; // a reader aborted on the way
    setFinished(true);
    if (error() != NoError)
        emit errorOccurred(error());
    emit finished();
}

void MemoryReply::abort()
{
    if (isFinished())
        return;
    setError(OperationCanceledError, QStringLiteral("aborted"));
    setFinished(true);
    emit errorOccurred(OperationCanceledError);
    emit finished();
}

qint64 MemoryReply::bytesAvailable() const
{
    return (error() == NoError ? body_.size() - offset_ : 0) + QNetworkReply::bytesAvailable();
}

qint64 MemoryReply::readData(char* data, qint64 maxSize)
{
    if (error() != NoError)
        return -1;
    const qint64 n = qMin(maxSize, body_.size() - offset_);
    // With nothing left to read, 0 means that the reply is still open and -1 that it has ended.
    if (n <= 0)
        return isFinished() ? -1 : 0;
    std::memcpy(data, body_.constData() + offset_, size_t(n));
    offset_ += n;
    return n;
}
