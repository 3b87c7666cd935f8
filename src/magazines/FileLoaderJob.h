#pragma once

#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>

#include <memory>

class QNetworkReply;

// One issue archive, streamed into the issue's temporary folder as it arrives, so memory stays
// flat whatever the archive's size. The file only takes its name once every byte is in, so a
// broken-off attempt never leaves a partial archive for a later one to append to.
class FileLoaderJob : public QObject {
    Q_OBJECT
public:
    // An issue archive is a PDF or an HTML issue with its media: far below 2 GiB, and an hour is
    // enough for that over a slow mobile link.
    static constexpr qint64 ArchiveBytes = 2LL << 30;
    static constexpr int ArchiveDeadlineMs = 60 * 60 * 1000;

    // issueId: one safe path element, checked by the maker.
    FileLoaderJob(const QString& issueId, const QString& address, QObject* parent = nullptr);
    ~FileLoaderJob() override;

    void startDownload();
    // The archive file once downloaded; empty when the issue folder was there already.
    QString localZip() const { return localZip_; }
    QString issueFolder() const { return issueFolder_; }
    QString temporaryFolder() const { return temporaryFolder_; }
    QString address() const { return address_; }

signals:
    void progress(qint64 loaded, qint64 total);
    void completed();
    void failed();

private:
    void onReadyRead();
    void onFinished();
    void fail();

    QString issueFolder_;
    QString temporaryFolder_;
    QString address_;
    QString localZip_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> file_;
};
