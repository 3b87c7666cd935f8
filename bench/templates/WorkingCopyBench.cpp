// The working copy is built on the UI thread during start-up, before any page shows: how long
// it takes for the shipped "html" folder and for template folders of a larger size, on a first
// launch (empty working folder) beside cp -r into an empty folder, and on later ones (the same
// files in place) beside diff -r against the same copy, with cp -r over it as a figure of its own.
#include "TestFiles.h"
#include "TestPlatform.h"

#include "templates/HTMLManager.h"
#include "templates/PackageManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Shipped = 0; // the argument that stands for the bundle's own "html"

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

// The install folder's "html" for the case: the bundle's, or files of 8 KB.
QString prepareInstall(TestPlatform& platform, int files)
{
    const QString html = platform.folders.install() + "/html";
    if (files == Shipped)
        TestFiles::copyTree(QString(TARVEL_BUNDLE_DIR) + "/html", html);
    else
        makeTemplates(html, 10, files / 10);
    return html;
}

void readPackage()
{
    PackageManager::instance().init();
    spinUntil([] { return PackageManager::instance().isComplete(); });
}

void BM_WorkingCopyFirstLaunch(benchmark::State& state, int files)
{
    TestPlatform platform(false);
    prepareInstall(platform, files);
    readPackage();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(HTMLManager::instance().working()).removeRecursively();
        state.ResumeTiming();
        benchmark::DoNotOptimize(HTMLManager::instance().init());
    }
}

// Every later launch: the working folder holds the same files already.
void BM_WorkingCopyLaterLaunch(benchmark::State& state, int files)
{
    TestPlatform platform(false);
    prepareInstall(platform, files);
    readPackage();
    HTMLManager::instance().init();
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLManager::instance().init());
}

// A tool's own start and end (two empty folders), taken off its times: the copy is timed in process.
double startSeconds(const char* tool, const QString& scratch)
{
    QDir().mkpath(scratch + "/a");
    QDir().mkpath(scratch + "/b");
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(tool, {"-r", scratch + "/a", scratch + "/b"});
        runs.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    QDir(scratch).removeRecursively();
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void timeTool(benchmark::State& state, const char* tool, const QStringList& arguments, double startSeconds)
{
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(tool, arguments);
    state.SetIterationTime(std::max(0.0, double(timer.nsecsElapsed()) / 1e9 - startSeconds));
}

// Baseline of a first launch: cp -r of the same folder into an empty one.
void BM_WorkingCopyFirstLaunch_Baseline(benchmark::State& state, int files)
{
    TestPlatform platform(false);
    const QString html = prepareInstall(platform, files);
    const QString target = platform.folders.storage() + "/cp-html";
    const double start = startSeconds("cp", platform.folders.storage() + "/start");
    for (auto _ : state) {
        QDir(target).removeRecursively();
        timeTool(state, "cp", {"-r", html, target}, start);
    }
    state.SetLabel("cp -r into an empty folder");
}

// Baselines of a later launch, beside a copy already in place: cp -r over it (every file written
// again) and diff -r against it (every byte read and compared, nothing written: what the working
// copy does when nothing changed).
void laterLaunchBaseline(benchmark::State& state, int files, const char* tool, const QStringList& options)
{
    TestPlatform platform(false);
    const QString html = prepareInstall(platform, files);
    const QString target = platform.folders.storage() + "/cp-html";
    const double start = startSeconds(tool, platform.folders.storage() + "/start");
    QProcess::execute("cp", {"-r", html, target});
    for (auto _ : state)
        timeTool(state, tool, options + QStringList{html, target}, start);
}

void BM_WorkingCopyLaterLaunch_Baseline(benchmark::State& state, int files)
{
    laterLaunchBaseline(state, files, "diff", {"-r", "-q"});
    state.SetLabel("diff -r against the same copy");
}

void BM_WorkingCopyLaterLaunch_CpOver(benchmark::State& state, int files)
{
    laterLaunchBaseline(state, files, "cp", {"-r", "-T"});
    state.SetLabel("cp -r over the same copy");
}

}

// Each case once per function: NAME/shipped_html, NAME/files_100, NAME/files_500. A fixed count
// of iterations: the untimed removal between them would otherwise make a run last minutes.
// The baselines time themselves (cp's start taken off).
#define WORKING_COPY_CASE(function, name, label, files, timing) \
    BENCHMARK_CAPTURE(function, label, files)->Name(name "/" #label)->Iterations(10)->timing()->Unit(benchmark::kMillisecond)
#define WORKING_COPY_CASES(function, name, timing)                \
    WORKING_COPY_CASE(function, name, shipped_html, Shipped, timing); \
    WORKING_COPY_CASE(function, name, files_100, 100, timing);        \
    WORKING_COPY_CASE(function, name, files_500, 500, timing)

WORKING_COPY_CASES(BM_WorkingCopyFirstLaunch_Baseline, "BM_WorkingCopyFirstLaunch_Baseline", UseManualTime);
WORKING_COPY_CASES(BM_WorkingCopyLaterLaunch_Baseline, "BM_WorkingCopyLaterLaunch_Baseline", UseManualTime);
WORKING_COPY_CASES(BM_WorkingCopyLaterLaunch_CpOver, "BM_WorkingCopyLaterLaunchCpOver", UseManualTime);
WORKING_COPY_CASES(BM_WorkingCopyFirstLaunch, "BM_WorkingCopyFirstLaunch", UseRealTime);
WORKING_COPY_CASES(BM_WorkingCopyLaterLaunch, "BM_WorkingCopyLaterLaunch", UseRealTime);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
