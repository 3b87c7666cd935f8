#pragma once

#include "core/HttpClient.h"
#include "downloads/DownloadTarget.h"

#include <QObject>
#include <QString>

class DownloadWorker;
class FileTransfer;

// One remote file fetched into a fixed place under the content folder: its target (the request,
// the local file and the page path, settled when it is made) and the transfer a queue runs.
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
    explicit DownloadJob(DownloadTarget target, QObject* parent = nullptr);
    ~DownloadJob() override;

    const DownloadTarget& target() const { return target_; }
    QString type() const { return target_.type(); }
    QString id() const { return target_.id(); }
    bool hasRequest() const { return target_.hasRequest(); }
    const HttpRequest& remotePath() const { return target_.request(); }
    QString requestAddress() const { return target_.requestAddress(); }
    QString local() const { return target_.local(); }
    QString localpath() const { return target_.localpath(); }
    qint64 timestamp() const { return target_.timestamp(); }
    void setTimestamp(qint64 stamp) { target_.setTimestamp(stamp); }
    bool cancelled() const { return cancelled_; }
    bool fallenBack() const { return fallenBack_; }
    bool running() const { return transfer_ != nullptr; }

    void setAuthData(const QString& user, const QString& password, const QString& domain)
    {
        target_.setAuthData(user, password, domain);
    }
    void setTimeoutMs(int ms) { target_.setTimeoutMs(ms); }

    // Starts the transfer on the worker (one of the queue's), which must outlive the job.
    void load(DownloadWorker& worker);
    void cancel();
    void reset() { cancelled_ = false; }

signals:
    void downloadComplete(DownloadJob* job);
    void downloadError(DownloadJob* job);

private:
    void startTransfer();
    void onTransferEnded(bool ok, bool written);
    void endTransfer();
    void copyLocalSource();
    void fail();

    DownloadTarget target_;
    bool cancelled_ = false;
    bool fallenBack_ = false;
    DownloadWorker* worker_ = nullptr;
    FileTransfer* transfer_ = nullptr; // on the worker's thread, deleted there
    int transferSerial_ = 0;           // tells the current transfer's end from an earlier one's
};
