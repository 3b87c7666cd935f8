// Whole-run timings of the download queues against the demo server, side by side with curl.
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

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int Assets = 500;
constexpr int AssetBytes = 20 * 1024;
constexpr int PresentJobs = 10000;
constexpr qint64 BigBytes = 200LL * 1024 * 1024;
constexpr int Rounds = 3;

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The system queue fetching every asset; milliseconds, and the most requests the server saw at once.
// With a delay on every answer the server sees how many transfers the queue really keeps open.
std::pair<double, int> systemBatch(const DemoServerProcess& server, int delayMs = 0)
{
    server.clearFaults();
    if (delayMs > 0)
        server.addFault({{"path", "/data/live/2/app/bench/"}, {"prefix", true}, {"delayMs", delayMs}});
    TestPlatform platform(false);
    platform.useServer(server.origin());
    server.clearRequests();
    SystemDownloadManager& queue = SystemDownloadManager::instance();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Assets; ++i)
        queue.add(new DownloadJob(server.origin() + assetPath(i), DownloadJob::SYSTEM));
    queue.checkQueue();
    spinUntil([&] { return queue.completed(); }, 120000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    server.clearFaults();
    return {ms, int(server.requests()["peakConcurrent"].get<int>())};
}

double curlBatch(const DemoServerProcess& server)
{
    QTemporaryDir out;
    QFile config(out.path() + "/urls.txt");
    config.open(QIODevice::WriteOnly);
    for (int i = 0; i < Assets; ++i)
        config.write(QString("url = \"%1%2\"\noutput = \"%3/%4.bin\"\n").arg(server.origin(), assetPath(i), out.path()).arg(i).toUtf8());
    config.close();
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start("curl", {"--silent", "--fail", "--parallel", "--parallel-max", "10", "-K", config.fileName()});
    curl.waitForFinished(120000);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every file present: the batch costs no transfer.
double presentBatch()
{
    TestPlatform platform(false);
    ContentDownloadManager& queue = ContentDownloadManager::instance();
    std::vector<DownloadJob*> jobs;
    for (int i = 0; i < PresentJobs; ++i) {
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
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents(); // the deleted jobs go
    return queue.completed() ? ms : -1;
}

qint64 statusKb(const char* field)
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Peak memory growth while one 200 MB file streams to disk, in megabytes.
double bigDownload(const DemoServerProcess& server)
{
    TestPlatform platform(false);
    platform.useServer(server.origin());
    ContentDownloadManager& queue = ContentDownloadManager::instance();
    queue.add(new DownloadJob(server.origin() + "/data/live/2/app/big/big.bin", DownloadJob::DOWNLOADS));
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak to the current size
    clear.close();
    const qint64 before = statusKb("VmRSS:");
    queue.checkQueue();
    spinUntil([&] { return queue.completed(); }, 120000);
    const qint64 peak = statusKb("VmHWM:");
    const bool whole = QFileInfo(platform.folders.storage() + "/content/images/downloads/big.bin").size() == BigBytes;
    return whole ? double(peak - before) / 1024 : -1;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    makeData(data.path());
    DemoServerProcess server(data.path());
    if (!server.started()) {
        std::fprintf(stderr, "bench-downloads: the demo server did not start\n");
        return 1;
    }
    std::vector<double> queueMs, curlMs, presentMs;
    const int peak = systemBatch(server, 20).second;
    int peakFast = 0;
    for (int round = 0; round < Rounds; ++round) {
        const auto [ms, concurrent] = systemBatch(server);
        queueMs.push_back(ms);
        peakFast = std::max(peakFast, concurrent);
        curlMs.push_back(curlBatch(server));
        presentMs.push_back(presentBatch());
    }
    const double memory = bigDownload(server);
    const double ratio = median(queueMs) / median(curlMs);
    std::printf("| downloads | measure | value | goal |\n|---|---|---|---|\n");
    std::printf("| system queue, %d assets, 20 ms server delay | peak requests at the server | %d | 10 |\n", Assets, peak);
    std::printf("| system queue, %d assets of 20 KB | peak requests at the server | %d | at most 10 |\n", Assets, peakFast);
    std::printf("| system queue, %d assets of 20 KB | median of %d runs | %.0f ms | |\n", Assets, Rounds, median(queueMs));
    std::printf("| curl --parallel-max 10, same files | median of %d runs | %.0f ms | |\n", Rounds, median(curlMs));
    std::printf("| queue / curl | ratio | %.2f | at most 1.5 |\n", ratio);
    std::printf("| %d jobs, all files present | median of %d runs | %.0f ms | under 1000 ms |\n", PresentJobs, Rounds,
        median(presentMs));
    std::printf("| one 200 MB download | peak memory growth | %.1f MB | under 50 MB |\n", memory);
    // The same figures as rows of the bench table (scripts/bench.sh).
    std::printf("{\"bench\":\"downloads\",\"figure\":\"system queue, %d assets of 20 KB\",\"median\":%.1f,\"unit\":\"ms\","
                "\"runs\":%d,\"baseline\":\"curl ×10\",\"baselineMedian\":%.1f,\"ratio\":%.3f,\"goal\":\"≤ 1.5× curl\",\"met\":%s}\n",
        Assets, median(queueMs), Rounds, median(curlMs), ratio, ratio <= 1.5 ? "true" : "false");
    std::printf("{\"bench\":\"downloads\",\"figure\":\"%d jobs, all files present\",\"median\":%.1f,\"unit\":\"ms\",\"runs\":%d,"
                "\"goal\":\"< 1000 ms\",\"met\":%s}\n",
        PresentJobs, median(presentMs), Rounds, median(presentMs) < 1000 ? "true" : "false");
    std::printf("{\"bench\":\"downloads\",\"figure\":\"one 200 MB download: peak memory growth\",\"median\":%.1f,\"unit\":\"MB\","
                "\"runs\":1,\"goal\":\"< 50 MB\",\"met\":%s}\n", memory, memory < 50 ? "true" : "false");
    return 0;
}
