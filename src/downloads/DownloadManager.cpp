/*
 * Runs a queue of file downloads, a limited number at a time, spread over several workers. add
 * only stores a target; checkQueue starts jobs while slots are free. The end of each job comes
 * back through onJobEnded, which frees its slot, reports the item and calls checkQueue again, so
 * the queue drives itself once started. When nothing runs or waits, completeIfIdle calls complete
 * once and arms a timer for flush, which resets the counters for the next round.
 */
#include "downloads/DownloadManager.h"

#include "platform/AppContext.h"
#include "downloads/DownloadJob.h"
#include "downloads/DownloadWorker.h"
#include "downloads/ProgressDialogManager.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
constexpr int MinimumAddressLength = 6;
constexpr int FlushDelayMs = 2000;
}

DownloadManager::DownloadManager()
{
    // Rounds up, so that the workers can carry maxSync transfers: 5 at 2 per worker would need 3.
    const int workers = (maxSync + TransfersPerWorker - 1) / TransfersPerWorker;
    for (int i = 0; i < workers; ++i)
        workers_.push_back(std::make_unique<DownloadWorker>());
}

DownloadManager::~DownloadManager()
{
    // The flush callback captures this and must not fire after it is gone.
    if (AppContext::current().has<Scheduler>())
        Scheduler::instance().cancel(flushTimer_);
    if (AppContext::current().has<ProgressDialogManager>())
        ProgressDialogManager::instance().release(this);
    // Running jobs hold transfers on this queue's workers, so every job goes before them.
    qDeleteAll(std::exchange(owned_, {}));
}

void DownloadManager::own(DownloadJob* job)
{
    owned_.insert(job);
    // A job deleted by the event loop leaves the set by itself, so the destructor does not delete
    // it twice. The destructor empties the set first, so this does not change it during that
    // deletion.
    connect(job, &QObject::destroyed, this, [this, job] { owned_.remove(job); });
}

bool DownloadManager::add(DownloadJob* job)
{
    if (!job)
        return false;
    // Takes ownership even when the job is refused: only its target is copied, and the job is
    // deleted on return, so the caller must not use the pointer again. startJobs makes a new job
    // later.
    const std::unique_ptr<DownloadJob> made(job);
    return add(job->target());
}

bool DownloadManager::add(DownloadTarget target)
{
    // A remote address has a scheme and a host, so it is never that short: only an install
    // file's path is measured, sparing a URL's encoding per target.
    const bool refused = !target.hasRequest()
        || (!target.remote() && target.localSource().size() < MinimumAddressLength) || target.local().isEmpty()
        || waitingPaths_.contains(target.localpath());
    if (refused)
        return false;
    // Holds the path while the target waits, which makes add refuse a second target for the same
    // file.
    ++waitingPaths_[target.localpath()];
    const qint64 stamp = target.timestamp();
    queue_.emplace(stamp, std::move(target));
    return true;
}

void DownloadManager::checkQueue()
{
    // The total only grows until flush: with 4 waiting and 1 running it is at least 4. The 0
    // covers an empty queue, where the sum would be -1.
    total_ = std::max<qint64>({qint64(total_), qint64(queue_.size() + active_.size()) - 1, 0});
    if (!queue_.empty() && active_.size() < maxSync) {
        if (!working_)
            ProgressDialogManager::instance().setTarget(this);
        startJobs();
        return;
    }
    completeIfIdle();
}

void DownloadManager::completeIfIdle()
{
    // completed_ keeps a round from being announced twice, and holdsCompletion can put the end
    // off.
    if (!active_.isEmpty() || !queue_.empty() || completed_ || holdsCompletion())
        return;
    // Set before the call, because complete may reach code that calls checkQueue again.
    completed_ = true;
    complete();
    // Leaves at most one flush pending.
    Scheduler::instance().cancel(flushTimer_);
    flushTimer_ = Scheduler::instance().after(FlushDelayMs, [this] {
        flushTimer_ = 0;
        flush();
    });
}

void DownloadManager::startJobs()
{
    // An item step may call back into checkQueue; the loop that runs already takes those jobs.
    if (starting_)
        return;
    // Must be cleared on every way out, or no job would start again; the catch below sees to that
    // for errors.
    starting_ = true;
    DownloadJob* job = nullptr;
    try {
        while (!queue_.empty() && active_.size() < maxSync) {
            // Moved out before the erase, which destroys the entry.
            DownloadTarget target = std::move(queue_.begin()->second);
            queue_.erase(queue_.begin());
            if (--waitingPaths_[target.localpath()] == 0)
                waitingPaths_.remove(target.localpath());
            // A file at the final path is whole: transfers rename into place only when complete.
            if (QFileInfo::exists(target.local())) {
                // A file already present counts as done, like a transferred one, so progress does
                // not fall short.
                ++done_;
                itemStep(target);
                continue;
            }
            // Applied at the start, so a target that waited gets the timeout in force now.
            target.setTimeoutMs(timeoutMs_);
            job = new DownloadJob(std::move(target));
            own(job);
            startJob(job);
            // From here the job is running; without this, an error over a later target would make
            // the catch drop it.
            job = nullptr;
        }
    } catch (...) {
        // An error ends the loop quietly and drops the job it met; the rest start at the next check.
        dropUnstarted(job);
    }
    starting_ = false;
    // When all the files were present, no job will end later to bring the completion, so it is
    // checked here.
    if (active_.isEmpty())
        completeIfIdle();
}

void DownloadManager::dropUnstarted(DownloadJob* job)
{
    if (!job)
        return;
    // True when the error came after startJob had listed the job, so its slot and worker are given
    // back too.
    if (active_.removeOne(job)) {
        workerOf_.remove(job);
        working_ = false;
        job->cancel();
    }
    job->deleteLater();
}

void DownloadManager::startJob(DownloadJob* job)
{
    // Listed and connected before load, since onJobEnded ignores a job that is not active.
    active_.append(job);
    working_ = true;
    connect(job, &DownloadJob::downloadComplete, this, &DownloadManager::onJobEnded);
    connect(job, &DownloadJob::downloadError, this, &DownloadManager::onJobEnded);
    // Chosen before the job is entered in workerOf_, so it does not count towards any worker's
    // load.
    DownloadWorker& worker = freeWorker();
    workerOf_.insert(job, &worker);
    job->load(worker);
    ProgressDialogManager::instance().update();
}

DownloadWorker& DownloadManager::freeWorker()
{
    DownloadWorker* best = workers_.front().get();
    int fewest = INT_MAX;
    for (const auto& worker : workers_) {
        const int n = int(std::count(workerOf_.cbegin(), workerOf_.cend(), worker.get()));
        // The strict test keeps the first worker on a tie: loads of 2, 1 and 1 give the second.
        if (n < fewest) {
            fewest = n;
            best = worker.get();
        }
    }
    return *best;
}

void DownloadManager::onJobEnded(DownloadJob* job)
{
    // A late signal from a cancelled or dropped job must not free a slot twice.
    if (job->cancelled() || !active_.contains(job))
        return;
    // Done before checkJob, so that checkActive sees only the other jobs and checkQueue finds the
    // slot free.
    active_.removeOne(job);
    workerOf_.remove(job);
    working_ = false;
    ++done_;
    checkJob(job);
    // Not deleted at once, because this runs inside the job's own signal.
    job->deleteLater();
}

void DownloadManager::checkJob(DownloadJob* job)
{
    // Reported before the queue is checked, so the last item is complete before the queue is.
    itemStep(job->target());
    checkQueue();
    ProgressDialogManager::instance().update();
}

bool DownloadManager::checkActive(const QString& id) const
{
    // An empty id matches running jobs that have none.
    return std::any_of(active_.cbegin(), active_.cend(), [&](const DownloadJob* j) { return j->id() == id; });
}

void DownloadManager::complete() { ProgressDialogManager::instance().setTarget(nullptr); }

double DownloadManager::progress() const { return ProgressDialogManager::fraction(done_, total_); }

void DownloadManager::flush()
{
    queue_.clear();
    // Cleared together with the queue; a path left here would be refused by add from then on.
    waitingPaths_.clear();
    done_ = 0;
    total_ = 0;
    // Lets the next round announce its completion.
    completed_ = false;
}
