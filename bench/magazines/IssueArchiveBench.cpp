// An issue archive of 300 MB from the demo server: how fast the app streams it to its file
// next to the floor of the same bytes over loopback and onto disk, and how much memory the app
// needs above its idle level.
#include "ProcessMemory.h"
#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "magazines/FileLoaderJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

constexpr qint64 ArchiveMegabytes = 300;

// A data folder with the sample magazines and an issue "BENCH" whose archive is made here
// (stored, not compressed, so its size is what goes over the wire).
class BenchData {
public:
    BenchData()
    {
        TestFiles::copyTree(TestFiles::sourcePath("server/data/magazines"), dir_.path() + "/magazines");
        const QString issue = dir_.path() + "/magazines/issues/BENCH";
        QDir().mkpath(issue);
        QFile pdf(issue + "/bench.pdf");
        pdf.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (qint64 i = 0; i < ArchiveMegabytes; ++i) {
            random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            pdf.write(block);
        }
        pdf.close();
        QProcess::execute("zip", {"-0", "-q", "-j", issue + "/BENCH.zip", issue + "/bench.pdf"});
        QFile::remove(issue + "/bench.pdf");
        size_ = QFileInfo(issue + "/BENCH.zip").size();
    }
    QString path() const { return dir_.path(); }
    qint64 size() const { return size_; }

private:
    QTemporaryDir dir_;
    qint64 size_ = 0;
};

BenchData& data()
{
    static BenchData d;
    return d;
}

DemoServerProcess& server()
{
    static DemoServerProcess s(data().path());
    return s;
}

QString archiveAddress() { return server().origin() + "/data/magazines/issues/BENCH/BENCH.zip"; }

void BM_IssueArchiveApp(benchmark::State& state)
{
    TestPlatform platform(false);
    platform.useServer(server().origin());
    double peakAboveIdleMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(platform.folders.storage() + "/magazines").removeRecursively();
        const qint64 idle = ProcessMemory::kilobytes("VmRSS");
        ProcessMemory::resetPeak();
        state.ResumeTiming();
        FileLoaderJob job("BENCH", archiveAddress());
        bool done = false;
        QObject::connect(&job, &FileLoaderJob::completed, [&done] { done = true; });
        QObject::connect(&job, &FileLoaderJob::failed, [&state] { state.SkipWithError("transfer failed"); });
        job.startDownload();
        spinUntil([&done] { return done; }, 600000);
        state.PauseTiming();
        peakAboveIdleMb = std::max(peakAboveIdleMb, double(ProcessMemory::kilobytes("VmHWM") - idle) / 1024);
        if (QFileInfo(job.localZip()).size() != data().size())
            state.SkipWithError("archive incomplete");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * data().size());
    state.counters["peak_above_idle_MB"] = peakAboveIdleMb;
}

double secondsOf(const std::function<bool()>& work)
{
    QElapsedTimer timer;
    timer.start();
    return work() ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

bool curl(const QStringList& arguments) { return QProcess::execute("curl", arguments) == 0; }

// The same bytes written to a new file in chunks of 1 MB and closed, not forced to disk (as the job).
bool rawWrite(const QString& file, qint64 bytes)
{
    const QByteArray chunk(1 << 20, 'x');
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (qint64 left = bytes; left > 0; left -= chunk.size())
        if (out.write(chunk.constData(), std::min<qint64>(left, chunk.size())) < 0)
            return false;
    return true;
}

// The floor of the transfer's two steps, each done raw in the same round: the archive over
// loopback to /dev/null (curl, its own process start taken off) and the same bytes written to a
// file. The job reads on Qt's network thread while its thread writes, so the slower of the two
// is what it cannot beat. curl -o into a file is shown beside it.
void BM_IssueArchiveFloor(benchmark::State& state)
{
    QTemporaryDir out;
    const double start = secondsOf([] { return curl({"-s", "-o", "/dev/null", "file:///dev/null"}); });
    double curlFile = 0;
    for (auto _ : state) {
        const double loopback = secondsOf([] { return curl({"-s", "-f", "-o", "/dev/null", archiveAddress()}); }) - start;
        const double write = secondsOf([&out] { return rawWrite(out.path() + "/raw.bin", data().size()); });
        curlFile = secondsOf([&out] { return curl({"-s", "-f", "-o", out.path() + "/BENCH.zip", archiveAddress()}); }) - start;
        if (loopback < 0 || write < 0 || curlFile < 0)
            state.SkipWithError("a floor failed");
        state.SetIterationTime(std::max(loopback, write));
        QFile::remove(out.path() + "/raw.bin");
    }
    state.SetBytesProcessed(state.iterations() * data().size());
    state.counters["curl_o_file_ms"] = curlFile * 1e3;
    state.SetLabel("the slower of loopback to /dev/null and a raw write");
}

}

// Side by side on the same file and server; real time, as the transfer is the process's waiting.
BENCHMARK(BM_IssueArchiveApp)->Name("IssueArchive")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssueArchiveFloor)->Name("IssueArchive_Baseline")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    data();
    if (!server().started() || data().size() < ArchiveMegabytes * 1024 * 1024) {
        fprintf(stderr, "bench-magazines: cannot make the archive or start the demo server\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
