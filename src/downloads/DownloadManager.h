#pragma once

#include "core/HttpClient.h"
#include "downloads/DownloadTarget.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class DownloadJob;
class DownloadWorker;

// The queue design both download queues share: up to maxSync transfers at once, waiting targets
// newest stamp first, present files skipped, failed jobs not retried, one completion step
// between two flushes. A queue makes a job only for a file that is missing, owns it and deletes
// it when it ends.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSync = 10;
    // Each worker's client parses the answers of its transfers on one thread of its own; with
    // more than two transfers a worker that thread is saturated in a large data run.
    static constexpr int TransfersPerWorker = 2;

    ~DownloadManager() override;

    // Queues the target; false when it is refused: no request, an address of five characters or
    // fewer, no safe local file, or a waiting target with the same page path. A job for it is
    // made only when its file is missing as the queue reaches it.
    bool add(DownloadTarget target);
    // The same for a job made by its caller: the queue keeps its target, the job goes.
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

    // What the queue does after each target, transferred, failed or skipped as present.
    virtual void itemStep(const DownloadTarget& target) = 0;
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
    void own(DownloadJob* job);

    // Waiting targets by stamp, highest first; equal stamps keep their order of arrival.
    std::multimap<qint64, DownloadTarget, std::greater<>> queue_;
    QHash<QString, int> waitingPaths_;
    QList<DownloadJob*> active_;
    // Every job started and not yet destroyed. Not a parent's child list: jobs end in any order,
    // and taking one out of that list costs its length.
    QSet<DownloadJob*> owned_;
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
