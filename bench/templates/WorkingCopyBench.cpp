// The working copy is built on the UI thread during start-up, before any page shows: how long
// it takes for the shipped "html" folder and for template folders of a larger size, on a first
// launch (empty working folder) and on later ones (the same files in place), beside cp -r.
#include "TestFiles.h"
#include "TestPlatform.h"

#include "templates/HTMLManager.h"
#include "templates/PackageManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <benchmark/benchmark.h>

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

// Baseline of both: cp -r of the same folder into an empty one.
void BM_WorkingCopyFirstLaunch_Baseline(benchmark::State& state, int files)
{
    TestPlatform platform(false);
    const QString html = prepareInstall(platform, files);
    const QString target = platform.folders.storage() + "/cp-html";
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        QProcess::execute("cp", {"-r", html, target});
    }
    state.SetLabel("cp -r");
}

}

// Each case once per function: NAME/shipped_html, NAME/files_100, NAME/files_500. A fixed count
// of iterations: the untimed removal between them would otherwise make a run last minutes.
#define WORKING_COPY_CASE(function, name, label, files) \
    BENCHMARK_CAPTURE(function, label, files)->Name(name "/" #label)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond)
#define WORKING_COPY_CASES(function, name)                \
    WORKING_COPY_CASE(function, name, shipped_html, Shipped); \
    WORKING_COPY_CASE(function, name, files_100, 100);        \
    WORKING_COPY_CASE(function, name, files_500, 500)

WORKING_COPY_CASES(BM_WorkingCopyFirstLaunch_Baseline, "BM_WorkingCopyFirstLaunch_Baseline");
WORKING_COPY_CASES(BM_WorkingCopyFirstLaunch_Baseline, "BM_WorkingCopyLaterLaunch_Baseline");
WORKING_COPY_CASES(BM_WorkingCopyFirstLaunch, "BM_WorkingCopyFirstLaunch");
WORKING_COPY_CASES(BM_WorkingCopyLaterLaunch, "BM_WorkingCopyLaterLaunch");

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
