// An issue archive of 300 MB from the demo server: how fast the app streams it to its file
// next to curl fetching the same file, and how much memory the app needs above its idle level.
#include "ProcessMemory.h"
#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "magazines/FileLoaderJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void BM_IssueArchiveCurl(benchmark::State& state)
{
    QTemporaryDir out;
    for (auto _ : state) {
        const int code = QProcess::execute("curl", {"-s", "-f", "-o", out.path() + "/BENCH.zip", archiveAddress()});
        if (code != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * data().size());
    state.SetLabel("curl -o");
}

}

// Side by side on the same file and server, curl as the app's baseline; real time, as the
// transfer is the process's waiting.
BENCHMARK(BM_IssueArchiveApp)->Name("IssueArchive")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IssueArchiveCurl)->Name("IssueArchive_Baseline")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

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
