// Whole-run timings of both download queues against the demo server on loopback, each beside a
// floor measured in the same round: 500 small files against curl fetching them ten at a time, as
// the queues do; one large file just under a job's cap against the slower of its two steps done
// raw (the same bytes over loopback to /dev/null, the same bytes written to a file), and the
// memory the large one needs. curl's own process start is measured apart and taken off its
// times, since the queues are timed in process.
#include "ProcessMemory.h"
#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "downloads/ContentDownloadManager.h"
#include "downloads/DownloadJob.h"
#include "downloads/SystemDownloadManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Assets = 500;
constexpr int AssetBytes = 20 * 1024;
// Two batch sizes of present files: a job's share of the pass must not grow with the batch (a
// child list that each job leaves in time linear in its length made it quadratic).
constexpr int PresentJobs[] = {2000, 20000};
constexpr double PresentGrowthGoal = 1.5;
// A job's cap ends a larger transfer; the file stays large enough to show the streaming.
constexpr qint64 BigBytes = DownloadJob::FileBytes - (4LL << 20);
constexpr int LimitMs = 120000;

const QString BigPath = "/data/live/2/app/big/big.bin";
QString assetPath(int i) { return QString("/data/live/2/app/bench/%1.bin").arg(i, 3, 10, QChar('0')); }

void makeData(const QString& data)
{
    QRandomGenerator random(7);
    for (int i = 0; i < Assets; ++i) {
        QByteArray bytes(AssetBytes, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), AssetBytes / 4);
        TestFiles::write(data + "/app/assets/bench/" + QString("%1.bin").arg(i, 3, 10, QChar('0')), bytes);
    }
    const QString big = data + "/app/assets/big/big.bin";
    QDir().mkpath(QFileInfo(big).absolutePath());
    QFile file(big);
    file.open(QIODevice::WriteOnly);
    file.resize(BigBytes);
}

// Runs the event loop as the app does, woken by each event, until done(): the tests' spinUntil
// sleeps a millisecond between passes, which would add to every transfer's end.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer heartbeat; // bounds each wait, so the time limit is seen
    heartbeat.start(50);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

enum class Queue { System, Content };
const char* nameOf(Queue q) { return q == Queue::System ? "system queue" : "content queue"; }

DownloadManager& queueOf(Queue q)
{
    if (q == Queue::System)
        return SystemDownloadManager::instance();
    return ContentDownloadManager::instance();
}

struct Batch {
    double ms = -1;
    double peakMb = 0; // resident size above the level before the batch
};

// One queue fetching paths into a fresh storage folder; ms stays -1 unless every file arrived whole.
Batch runBatch(const DemoServerProcess& server, Queue q, const QStringList& paths, qint64 bytesEach)
{
    TestPlatform platform(false);
    platform.useServer(server.origin());
    DownloadManager& queue = queueOf(q);
    const char* type = q == Queue::System ? DownloadJob::SYSTEM : DownloadJob::DOWNLOADS;
    QStringList locals;
    for (const QString& path : paths) {
        auto* job = new DownloadJob(server.origin() + path, type);
        locals << job->local();
        queue.add(job);
    }
    const qint64 before = ProcessMemory::kilobytes("VmRSS");
    ProcessMemory::resetPeak();
    QElapsedTimer timer;
    timer.start();
    queue.checkQueue();
    waitUntil([&] { return queue.completed(); }, LimitMs);
    Batch batch;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    batch.peakMb = double(ProcessMemory::kilobytes("VmHWM") - before) / 1024;
    const bool whole = std::all_of(locals.begin(), locals.end(), [&](const QString& f) { return QFileInfo(f).size() == bytesEach; });
    if (whole)
        batch.ms = ms;
    return batch;
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// curl with these arguments, from its process start to its end; -1 when it fails.
double curlMs(const QStringList& arguments)
{
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start("curl", arguments);
    const bool ok = curl.waitForFinished(LimitMs) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    return ok ? msSince(timer) : -1;
}

// curl's own start and end without a transfer over the network (a local file), the median of a few.
double curlStartMs()
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(curlMs({"--silent", "--output", "/dev/null", "file:///dev/null"}));
    return median(runs);
}

// curl fetching the same paths ten transfers at a time into files (or all into /dev/null), its
// process start taken off; -1 when it fails.
double curlBatch(const DemoServerProcess& server, const QStringList& paths, double startMs, bool discard = false)
{
    QTemporaryDir out;
    QFile config(out.path() + "/urls.txt");
    config.open(QIODevice::WriteOnly);
    for (int i = 0; i < paths.size(); ++i) {
        const QString target = discard ? QString("/dev/null") : QString("%1/%2.bin").arg(out.path()).arg(i);
        config.write(QString("url = \"%1%2\"\noutput = \"%3\"\n").arg(server.origin(), paths[i], target).toUtf8());
    }
    config.close();
    const double ms = curlMs({"--silent", "--fail", "--parallel", "--parallel-max", "10", "-K", config.fileName()});
    return ms < 0 ? -1 : std::max(0.0, ms - startMs);
}

// The same bytes as the large file written to a new file on the storage's file system in chunks of
// 1 MB and closed, without forcing them to disk (as a job does), in process.
double rawWriteMs(qint64 bytes)
{
    QTemporaryDir folder;
    const QByteArray chunk(1 << 20, 'x');
    QElapsedTimer timer;
    timer.start();
    QFile file(folder.path() + "/raw.bin");
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    for (qint64 left = bytes; left > 0; left -= chunk.size())
        if (file.write(chunk.constData(), std::min<qint64>(left, chunk.size())) < 0)
            return -1;
    file.close();
    return msSince(timer);
}

// The most requests the server held at once while the system queue fetched every asset with
// each answer delayed: without the delay each small answer ends before the next one starts.
int peakConcurrent(const DemoServerProcess& server, const QStringList& paths)
{
    server.clearFaults();
    server.addFault({{"path", "/data/live/2/app/bench/"}, {"prefix", true}, {"delayMs", 20}});
    server.clearRequests();
    runBatch(server, Queue::System, paths, AssetBytes);
    server.clearFaults();
    return server.requests()["peakConcurrent"].get<int>();
}

// Every file present: the batch costs no transfer.
double presentBatch(int count)
{
    TestPlatform platform(false);
    ContentDownloadManager& queue = ContentDownloadManager::instance();
    std::vector<DownloadJob*> jobs;
    for (int i = 0; i < count; ++i) {
        auto* job = new DownloadJob(QString("http://127.0.0.1:9/images/%1.png").arg(i), DownloadJob::FEEDITEM,
            QString("f%1").arg(i % 100));
        TestFiles::write(job->local(), "x");
        jobs.push_back(job);
    }
    QElapsedTimer timer;
    timer.start();
    for (DownloadJob* job : jobs)
        queue.add(job);
    queue.checkQueue();
    QCoreApplication::processEvents(); // jobs deleted later go too: that is the queue's work as well
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return queue.completed() ? ms : -1;
}

void timeRow(const QString& figure, const std::vector<double>& app, const std::vector<double>& floor, const QString& baseline,
    double goal)
{
    const double ratio = median(app) / median(floor);
    std::printf("{\"bench\":\"downloads\",\"figure\":\"%s\",\"median\":%.1f,\"unit\":\"ms\",\"runs\":%zu,"
                "\"baseline\":\"%s\",\"baselineMedian\":%.1f,\"ratio\":%.3f,\"goal\":\"≤ %.1f× the baseline\",\"met\":%s}\n",
        qPrintable(figure), median(app), app.size(), qPrintable(baseline), median(floor), ratio, goal,
        ratio <= goal ? "true" : "false");
}

// A figure without a baseline; goal null: none.
void plainRow(const QString& figure, double value, const char* unit, int runs, const char* goal, bool met)
{
    std::printf("{\"bench\":\"downloads\",\"figure\":\"%s\",\"median\":%.2f,\"unit\":\"%s\",\"runs\":%d",
        qPrintable(figure), value, unit, runs);
    if (goal)
        std::printf(",\"goal\":\"%s\",\"met\":%s", goal, met ? "true" : "false");
    std::printf("}\n");
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, qEnvironmentVariableIntValue("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 3);
    QTemporaryDir data;
    makeData(data.path());
    DemoServerProcess server(data.path());
    if (!server.started()) {
        std::fprintf(stderr, "bench-downloads: the demo server did not start\n");
        return 1;
    }
    QStringList small;
    for (int i = 0; i < Assets; ++i)
        small << assetPath(i);
    const QStringList big{BigPath};

    const int peak = peakConcurrent(server, small);
    const double curlStart = curlStartMs();
    struct Series {
        std::vector<double> smallMs, bigMs, bigPeakMb;
    } series[2];
    std::vector<double> curlSmall, loopbackBig, writeBig, floorBig, curlFileBig, presentSmall, presentLarge;
    // Rounds interleave the clients, so load from elsewhere falls on all of them alike.
    for (int round = 0; round < rounds; ++round) {
        for (Queue q : {Queue::System, Queue::Content}) {
            Series& s = series[int(q)];
            s.smallMs.push_back(runBatch(server, q, small, AssetBytes).ms);
            const Batch b = runBatch(server, q, big, BigBytes);
            s.bigMs.push_back(b.ms);
            s.bigPeakMb.push_back(b.peakMb);
        }
        curlSmall.push_back(curlBatch(server, small, curlStart));
        loopbackBig.push_back(curlBatch(server, big, curlStart, true));
        writeBig.push_back(rawWriteMs(BigBytes));
        floorBig.push_back(std::max(loopbackBig.back(), writeBig.back()));
        curlFileBig.push_back(curlBatch(server, big, curlStart));
        presentSmall.push_back(presentBatch(PresentJobs[0]));
        presentLarge.push_back(presentBatch(PresentJobs[1]));
    }
    const auto failed = [](const std::vector<double>& v) { return std::any_of(v.begin(), v.end(), [](double x) { return x < 0; }); };
    for (const auto* v : {&series[0].smallMs, &series[0].bigMs, &series[1].smallMs, &series[1].bigMs, &curlSmall,
             &loopbackBig, &writeBig, &curlFileBig})
        if (failed(*v)) {
            std::fprintf(stderr, "bench-downloads: a transfer failed or a file arrived incomplete\n");
            return 1;
        }

    plainRow(QString("system queue, %1 files, every answer 20 ms late: peak requests at the server").arg(Assets), peak,
        "requests", 1, "10 (ten per queue)", peak == 10);
    for (Queue q : {Queue::System, Queue::Content}) {
        const Series& s = series[int(q)];
        timeRow(QString("%1, %2 files of 20 KB").arg(nameOf(q)).arg(Assets), s.smallMs, curlSmall,
            QString("curl ×10, its start (%1 ms) taken off").arg(curlStart, 0, 'f', 1), 1.5);
        // The job reads on Qt's network thread and writes on its worker's, so the two overlap.
        timeRow(QString("%1, one %2 MB file").arg(nameOf(q)).arg(BigBytes >> 20), s.bigMs, floorBig,
            QString("the slower of loopback to /dev/null (%1 ms) and a raw write of the same bytes (%2 ms); curl -o a file %3 ms")
                .arg(median(loopbackBig), 0, 'f', 0)
                .arg(median(writeBig), 0, 'f', 0)
                .arg(median(curlFileBig), 0, 'f', 0),
            1.3);
        const double memory = median(s.bigPeakMb);
        plainRow(QString("%1, one %2 MB file: peak memory growth").arg(nameOf(q)).arg(BigBytes >> 20), memory, "MB", rounds, "< 50 MB", memory < 50);
    }
    for (const auto& [count, times] : {std::pair{PresentJobs[0], &presentSmall}, std::pair{PresentJobs[1], &presentLarge}})
        plainRow(QString("%1 jobs, all files present").arg(count), median(*times), "ms", rounds, nullptr, false);
    const double growth = (median(presentLarge) / PresentJobs[1]) / (median(presentSmall) / PresentJobs[0]);
    const bool ok = !failed(presentSmall) && !failed(presentLarge);
    plainRow(QString("all files present: time a job, %1 vs %2 jobs").arg(PresentJobs[1]).arg(PresentJobs[0]), growth, "×",
        rounds, "≤ 1.5× (linear)", ok && growth <= PresentGrowthGoal);
    return 0;
}
