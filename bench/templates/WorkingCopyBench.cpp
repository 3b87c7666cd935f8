// The working copy is built on the UI thread during start-up, before any page shows: how long
// it takes for a template folder of a realistic size.
#include "TestFiles.h"
#include "TestPlatform.h"

#include "templates/HTMLManager.h"
#include "templates/PackageManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

// folders × filesPerFolder files of 8 KB, and a package list of nine of them.
void makeTemplates(const QString& html, int folders, int filesPerFolder)
{
    const QByteArray body(8 * 1024, 'x');
    Json files = Json::array();
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < filesPerFolder; ++i) {
            const QString name = QStringLiteral("file%1-%2.js").arg(f).arg(i);
            TestFiles::write(html + QStringLiteral("/dir%1/").arg(f) + name, body);
            if (files.size() < 9)
                files.push_back({{"name", JsonText::utf8(name)}, {"version", 1}, {"type", "js"},
                    {"path", JsonText::utf8(QStringLiteral("/dir%1/").arg(f))}});
        }
    TestFiles::write(html + "/package.json", JsonText::dump({{"files", files}}));
}

void BM_WorkingCopy(benchmark::State& state)
{
    TestPlatform platform(false);
    makeTemplates(platform.folders.install() + "/html", 10, int(state.range(0)) / 10);
    PackageManager::instance().init();
    spinUntil([] { return PackageManager::instance().isComplete(); });
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLManager::instance().init());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}

// The first launch: nothing in the working folder yet, every file is written.
void BM_WorkingCopyFirstLaunch(benchmark::State& state)
{
    TestPlatform platform(false);
    makeTemplates(platform.folders.install() + "/html", 10, int(state.range(0)) / 10);
    PackageManager::instance().init();
    spinUntil([] { return PackageManager::instance().isComplete(); });
    for (auto _ : state) {
        state.PauseTiming();
        QDir(HTMLManager::instance().working()).removeRecursively();
        state.ResumeTiming();
        benchmark::DoNotOptimize(HTMLManager::instance().init());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baseline of both: cp -r of the same folder into an empty one.
void BM_WorkingCopyFirstLaunch_Baseline(benchmark::State& state)
{
    TestPlatform platform(false);
    const QString html = platform.folders.install() + "/html";
    makeTemplates(html, 10, int(state.range(0)) / 10);
    const QString target = platform.folders.storage() + "/cp-html";
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        QProcess::execute("cp", {"-r", html, target});
    }
    state.SetLabel("cp -r");
}

BENCHMARK(BM_WorkingCopyFirstLaunch_Baseline)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkingCopyFirstLaunch_Baseline)->Name("BM_WorkingCopy_Baseline")->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkingCopyFirstLaunch)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
// Every later launch: the working folder holds the same files already.
BENCHMARK(BM_WorkingCopy)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
