#pragma once

#include "core/HttpClient.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class DownloadJob;
class DownloadWorker;

// The queue design both download queues share: up to maxSync transfers at once, waiting jobs
// newest stamp first, present files skipped, failed jobs not retried, one completion step
// between two flushes. A queue owns the jobs it accepted and deletes them when they end.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSync = 10;
    // Each worker's client parses the answers of its transfers on one thread of its own; with
    // more than two transfers a worker that thread is saturated in a large data run.
    static constexpr int TransfersPerWorker = 2;

    ~DownloadManager() override;

    // Takes the job; false (and the job deleted) when it is refused: no request, an address of
    // five characters or fewer, no safe local file, or a waiting job with the same page path.
    bool add(DownloadJob* job);
    // Starts waiting jobs while slots are free, or runs the completion step when idle.
    void checkQueue();

    unsigned done() const { return done_; }
    unsigned total() const { return total_; }
    // The share of the batch done, 0 to 1, as the progress dialog shows it.
    virtual double progress() const;
    void setTotal(unsigned total) { total_ = total; }
    bool working() const { return working_; }
    void setWorking(bool working) { working_ = working; }
    bool completed() const { return completed_; }
    int waiting() const { return int(queue_.size()); }
    int running() const { return int(active_.size()); }
    // Time limit of every transfer this queue starts; a stalled one ends and frees its slot.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    // Resets the batch: waiting jobs dropped, done and total 0, completed cleared.
    void flush();

protected:
    DownloadManager();

    // What the queue does after each job, transferred, failed or skipped as present.
    virtual void itemStep(DownloadJob* job) = 0;
    virtual void complete();
    // Work of the queue's own that must end before the completion step may run.
    virtual bool holdsCompletion() const { return false; }
    // True when a running job has the owner id.
    bool checkActive(const QString& id) const;

private:
    void startJobs();
    void startJob(DownloadJob* job);
    void dropUnstarted(DownloadJob* job);
    void onJobEnded(DownloadJob* job);
    void checkJob(DownloadJob* job);
    void completeIfIdle();
    DownloadWorker& freeWorker();

    // Waiting jobs by stamp, highest first; equal stamps keep their order of arrival.
    std::multimap<qint64, DownloadJob*, std::greater<>> queue_;
    QHash<QString, int> waitingPaths_;
    QList<DownloadJob*> active_;
    QHash<DownloadJob*, DownloadWorker*> workerOf_;
    std::vector<std::unique_ptr<DownloadWorker>> workers_;
    bool working_ = false;
    bool completed_ = false;
    unsigned done_ = 0;
    unsigned total_ = 0;
    int timeoutMs_ = HttpRequest::DefaultTimeoutMs;
    Scheduler::TimerId flushTimer_ = 0;
    bool starting_ = false;
};
