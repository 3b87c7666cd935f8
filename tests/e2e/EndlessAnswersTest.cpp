#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "FaultChecks.h"
#include "ProcessMemory.h"
#include "StoredFiles.h"
#include "TestPlatform.h"

#include "core/Json.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

// The real app while the server sends answers without end: it gives each up at its size cap,
// stays within a memory bound, keeps nothing partial and starts on what it has.
namespace {

constexpr const char* APPLICATION = "/data/live/2/api/applications/com.tarvel.mobile.demo.json";
constexpr const char* IMAGES = "/data/live/2/images/";
constexpr const char* PACKAGE_LIST = "/package/package.json";
// Past the 60 s deadline of a request, with time to start up after it (the app has no setting
// that shortens the deadline).
constexpr double PAST_THE_DEADLINE_SECONDS = 70;

// The app's peak is about 90 MB here when it gives an endless answer up; held whole, the endless
// application data grew it to 630 MB within these 3 s (and past 1.6 GB over a longer run).
constexpr qint64 PEAK_BOUND_KB = 300 * 1024;
constexpr qint64 FILE_CAP_BYTES = 64LL << 20;

struct EndlessCase {
    const char* name;
    Json fault;
    double runFor = AppRun::RUN_SECONDS;
};

class EndlessAnswers : public ::testing::TestWithParam<EndlessCase> {};

bool brokenOff(const DemoServerProcess& server)
{
    const Json faults = JsonText::parse(server.call("GET", "/admin/faults").second).value_or(Json());
    for (const Json& f : faults.value("faults", Json::array()))
        if (f.value("abandoned", 0) > 0)
            return true;
    return false;
}

bool startedUp(const AppRun::Outcome& run)
{
    for (const Json& line : run.lines())
        if (line.is_object() && line.value("event", "") == "startupComplete")
            return true;
    return false;
}

// Files a transfer left beside its target, and any file past the cap of a download.
QStringList partialFiles(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.fileName().endsWith(".part") || file.size() > FILE_CAP_BYTES)
            out << file.filePath();
    }
    return out;
}

}

TEST_P(EndlessAnswers, TheAppGivesItUpWithinAMemoryBoundAndKeepsNothingOfIt)
{
    const EndlessCase& c = GetParam();
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    FaultChecks::cleanRunFiles();
    server.addFault(c.fault);
    AppStorage storage(server.origin());
    bool gaveUp = false;
    qint64 peakKb = -1;
    const AppRun::Outcome faulty = AppRun::toEnd(storage, c.runFor, [&](const QProcess& app) {
        gaveUp = spinUntil([&] { return brokenOff(server); }, int(c.runFor * 1000));
        peakKb = ProcessMemory::kilobytes(app.processId(), "VmHWM");
    });
    RecordProperty("peakKb", int(peakKb));
    EXPECT_TRUE(gaveUp) << "the app read on until its run ended";
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, PEAK_BOUND_KB) << "peak resident size in KB";
    EXPECT_EQ(faulty.exitCode, 0) << faulty.output.right(2000).toStdString();
    EXPECT_TRUE(startedUp(faulty)) << "the app starts on the files it has";
    StoredFiles::expectWhole(StoredFiles::under(storage.path()), "after the endless answer");
    EXPECT_EQ(partialFiles(storage.path()), QStringList());
    FaultChecks::expectRepairedBy(storage, server);
}

INSTANTIATE_TEST_SUITE_P(Answers, EndlessAnswers,
    ::testing::Values(EndlessCase{"ApplicationData", {{"path", APPLICATION}, {"endless", true}}},
        // One image only: each endless one writes up to its cap before it is dropped.
        EndlessCase{"ArticleImage", {{"path", IMAGES}, {"prefix", true}, {"endless", true}, {"count", 1}}},
        // A byte every half second never meets the 30 s silence limit: the launch waited on it
        // for as long as the app ran. Now it waits out the deadline and starts on the shipped files.
        EndlessCase{"PackageListTrickled", {{"path", PACKAGE_LIST}, {"endless", true}, {"trickleMs", 500}},
            PAST_THE_DEADLINE_SECONDS}),
    [](const auto& info) { return std::string(info.param.name); });
