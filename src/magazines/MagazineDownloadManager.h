#pragma once

#include "core/Json.h"
#include "core/HttpClient.h"

#include <QObject>
#include <QString>

#include <deque>
#include <map>

class FileLoaderJob;

// The issue download: details, the archive under a progress dialog, extraction, the issue
// folder tidied and listed, details and cover stored. Each issue carries its own details and
// page record from request to finish, so two downloads never mix their data.
class MagazineDownloadManager : public QObject {
    Q_OBJECT
public:
    // The issue's details in its folder, written last: a folder without them is unfinished.
    static constexpr const char* DETAILS = "data.json";
    static constexpr qint64 CoverBytes = 16LL << 20; // a cover image, held in memory until written

    MagazineDownloadManager();
    ~MagazineDownloadManager() override;
    static MagazineDownloadManager& instance();

    // issueId must be one safe path element; anything else is refused.
    void downloadIssue(const QString& issueId);
    void deleteIssue(const QString& issueId);
    // The "magazines" folder of the storage folder.
    static QString folder();
    // The text of an id given as text or as a whole number; empty for anything else.
    static QString idText(const Json& value);

private:
    struct Issue {
        QString id;
        Json details;
        Json record; // the page's record, listed once the issue is in place
    };
    struct Queued {
        FileLoaderJob* job = nullptr;
        Issue issue;
    };

    void onDetails(const QString& issueId, Json record, const HttpResponse& response);
    void runQueue();
    void onJobProgress(qint64 loaded, qint64 total);
    void onJobCompleted();
    void onJobFailed();
    void endCurrentJob();
    void extractSigned(const QString& archive, const QString& address, const QString& temporary);
    void onExtractionStarted();
    void onExtracted(const QString& archive, const QString& folder);
    void onExtractionFailed(const QString& archive);
    void finishIssue(const Issue& issue, const QString& folder);
    void listFinished(const Issue& issue);
    void fetchCover(const Issue& issue, const QString& folder);
    void abandon(const Issue& issue, const QString& folder, const QString& failure);
    void closeAndGoBack();
    static void waitForFirstByte();
    void endWaiting();
    static void showError();

    std::deque<Queued> queue_;
    Queued current_;
    std::map<QString, Issue> extracting_; // by archive file
};
