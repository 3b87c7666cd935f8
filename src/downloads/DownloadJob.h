#pragma once

#include "core/HttpClient.h"

#include <QObject>
#include <QString>

class DownloadWorker;
class FileTransfer;

// One remote file fetched into a fixed place under the content folder. The request, the local
// file and the page path are settled when the job is made; a queue runs the transfer later.
class DownloadJob : public QObject {
    Q_OBJECT
public:
    // Folder of each kind of file, relative to the content folder.
    static constexpr const char* ARTICLE = "images/articles";
    static constexpr const char* GALERYIMAGE = "images/galeries";
    static constexpr const char* VIDEO = "images/videos";
    static constexpr const char* FEEDITEM = "images/feeditems";
    static constexpr const char* COVER = "images/covers";
    static constexpr const char* DOWNLOADS = "images/downloads";
    static constexpr const char* ADVERTISEMENT = "images/adverts";
    static constexpr const char* ICONS = "images/icon";
    static constexpr const char* SYSTEM = "images/system";
    static constexpr const char* DEFAULT = "images";
    static constexpr const char* TEMPLATE = "../templates"; // beside the content folder

    // A file past its cap or its deadline ends as failed and is not kept: images, thumbnails
    // and assets are far below 64 MiB, a template archive (text and images) below 256 MiB.
    static constexpr qint64 FileBytes = 64LL << 20;
    static constexpr int FileDeadlineMs = 15 * 60 * 1000;
    static constexpr qint64 TemplateArchiveBytes = 256LL << 20;
    static constexpr int TemplateArchiveDeadlineMs = 30 * 60 * 1000;

    static constexpr const char* EVENT_COMPLETE = "downloadComplete";
    static constexpr const char* EVENT_ERROR = "downloadError";

    // address: a server address, or a file of the install folder (copied, not fetched).
    // fileName: when given, the local name is fileName + ".jpg".
    DownloadJob(const QString& address, const QString& type, const QString& id = {}, const QString& fileName = {},
        QObject* parent = nullptr);
    ~DownloadJob() override;

    QString type() const { return type_; }
    QString id() const { return id_; }
    // A request to send, or a local file to copy.
    bool hasRequest() const { return hasRequest_ || !localSource_.isEmpty(); }
    const HttpRequest& remotePath() const { return request_; }
    // The address the transfer reads: the request's address, or the install file's path.
    QString requestAddress() const;
    // Empty when the address gave no safe file name or the owner id would leave its folder.
    QString local() const { return local_; }
    QString localpath() const { return localpath_; }
    qint64 timestamp() const { return timestamp_; }
    void setTimestamp(qint64 stamp) { timestamp_ = stamp; }
    bool cancelled() const { return cancelled_; }
    bool fallenBack() const { return fallenBack_; }
    bool running() const { return transfer_ != nullptr; }

    // Basic authentication when user is not empty and the address contains domain.
    void setAuthData(const QString& user, const QString& password, const QString& domain);
    void setTimeoutMs(int ms) { request_.timeoutMs = ms; }

    // Starts the transfer on the worker (one of the queue's), which must outlive the job.
    void load(DownloadWorker& worker);
    void cancel();
    void reset() { cancelled_ = false; }

    // Character references (&amp; &#38; &#x26; ...) as their characters; a bare "&" stays.
    static QString decodeReferences(const QString& text);

signals:
    void downloadComplete(DownloadJob* job);
    void downloadError(DownloadJob* job);

private:
    void prepareRequest(const QString& address);
    bool prepareLocalSource(const QString& address);
    void prepareLocalFile(const QString& address, const QString& fileName);
    void setRequestAddress(const QString& address);
    void startTransfer();
    void onTransferEnded(bool ok, bool written);
    void endTransfer();
    void copyLocalSource();
    void fail();

    QString type_;
    QString id_;
    QString address_; // the request address, without its query
    QString query_;   // the GET variables, encoded
    HttpRequest request_;
    bool hasRequest_ = false;
    QString localSource_;
    QString local_;
    QString localpath_;
    qint64 timestamp_ = 0;
    bool cancelled_ = false;
    bool fallenBack_ = false;
    DownloadWorker* worker_ = nullptr;
    FileTransfer* transfer_ = nullptr; // on the worker's thread, deleted there
    int transferSerial_ = 0;           // tells the current transfer's end from an earlier one's
};
