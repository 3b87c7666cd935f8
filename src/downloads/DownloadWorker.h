#pragma once

#include <QThread>

class FileTransfer;
class HttpClient;

// A thread with an HTTP client of its own, where a queue's file transfers run: their requests,
// writes and renames would otherwise take most of the UI thread's time in a large data run.
// It must outlive the transfers it runs (a queue deletes its jobs before its workers).
class DownloadWorker {
public:
    DownloadWorker();
    // Ends the thread once the transfers deleted before it are gone.
    ~DownloadWorker();
    DownloadWorker(const DownloadWorker&) = delete;
    DownloadWorker& operator=(const DownloadWorker&) = delete;

    // Moves the transfer to the thread and starts it there. The caller keeps it and deletes it
    // with deleteLater(), which runs on the thread.
    void run(FileTransfer* transfer);

private:
    QThread thread_;
    HttpClient* client_ = nullptr; // made, used and deleted on the thread
};
