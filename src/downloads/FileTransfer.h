#pragma once

#include "core/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QDateTime;
class QTemporaryFile;

// One GET streamed into a temporary file beside its target and moved into place once every
// byte has arrived. It lives on a DownloadWorker's thread, so the request, the writes and the
// rename cost the UI thread nothing; the job there only hears how it ended. The file keeps the
// server's time of it (Last-Modified) when the answer names one: a template folder takes its
// archive's time, which the next template check sends back to the server.
class FileTransfer : public QObject {
    Q_OBJECT
public:
    FileTransfer(const HttpRequest& request, const QString& target);
    // Aborts a transfer still running; a temporary file not moved into place goes with it.
    ~FileTransfer() override;

    // On the worker's thread.
    void start(HttpClient& client);

signals:
    // ok: no transport error and a 2xx status. written: the target now holds the whole body
    // (false when the file could not be written, which still counts as a finished transfer).
    void finished(bool ok, bool written);

private:
    void onReadyRead();
    void onFinished();
    bool moveIntoPlace(const QDateTime& serverTime);

    HttpRequest request_;
    QString target_;
    QPointer<QNetworkReply> reply_; // the client deletes its replies when it goes first
    std::unique_ptr<QTemporaryFile> file_;
    bool writable_ = false;
};
