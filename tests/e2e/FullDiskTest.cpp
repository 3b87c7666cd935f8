#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "FaultChecks.h"
#include "SmallDisk.h"
#include "StoredFiles.h"
#include "TestPlatform.h"

#include <QProcess>

#include <gtest/gtest.h>

// The storage folder on a small tmpfs that fills up while the app is at work: the app holds
// a request, the disk is filled to a few bytes, the request is let go, and every write after it
// meets a full disk. The app must not crash nor leave a broken file, and once space is free
// again the next run repairs.
namespace {

constexpr const char* APPLICATION = "/data/live/2/api/applications/com.tarvel.mobile.demo.json";
constexpr const char* ARTICLES = "/data/live/2/api/articles/";
// Above the 50 MB the start's disk check asks for.
constexpr qint64 DISK_BYTES = 64 * 1024 * 1024;
constexpr double RUN_SECONDS = 5;

struct FullDisk {
    const char* name;
    const char* heldPath; // the request during which the disk fills
    bool afterAFullRun;   // stored files of an earlier run that the failing writes must not harm
    qint64 bytesLeft;
};

class FullDisks : public ::testing::TestWithParam<FullDisk> {};

}

TEST_P(FullDisks, WritesFailingPartWayLeaveWholeFilesAndTheNextRunRepairs)
{
    const FullDisk& c = GetParam();
    SmallDisk disk(DISK_BYTES);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.error().toStdString()
                     << "): it needs root or CAP_SYS_ADMIN, which CI has";
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    FaultChecks::cleanRunFiles();
    AppStorage storage(server.origin(), nullptr, disk.path() + "/storage");
    if (c.afterAFullRun)
        ASSERT_EQ(AppRun::toEnd(storage).exitCode, 0);

    server.addFault({{"path", c.heldPath}, {"prefix", true}, {"delayMs", 60000}});
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, storage.arguments(RUN_SECONDS));
    ASSERT_TRUE(spinUntil([&] { return FaultChecks::faultHits(server) > 0; }, 30000)) << "the app never asked for " << c.heldPath;
    ASSERT_TRUE(disk.fillLeaving(c.bytesLeft));
    EXPECT_LE(disk.freeBytes(), c.bytesLeft + 4096) << "the disk is not full";
    server.clearFaults();
    ASSERT_TRUE(app.waitForFinished(int(RUN_SECONDS * 1000) + 60000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "the app crashed on a full disk";
    EXPECT_EQ(app.exitCode(), 0);
    StoredFiles::expectWhole(StoredFiles::under(storage.path()), "on the full disk");

    disk.freeSpace();
    FaultChecks::expectRepairedBy(storage, server);
}

// A first start fills up in its system batch, an earlier storage during its data run.
INSTANTIATE_TEST_SUITE_P(Moments, FullDisks,
    ::testing::Values(FullDisk{"SystemBatchNoByteLeft", APPLICATION, false, 0},
        FullDisk{"SystemBatch16KiBLeft", APPLICATION, false, 16 * 1024},
        FullDisk{"SystemBatch256KiBLeft", APPLICATION, false, 256 * 1024},
        FullDisk{"DataRunNoByteLeft", ARTICLES, true, 0},
        FullDisk{"DataRun16KiBLeft", ARTICLES, true, 16 * 1024},
        FullDisk{"DataRun256KiBLeft", ARTICLES, true, 256 * 1024}),
    [](const auto& info) { return std::string(info.param.name); });

// Too little space at the first launch: the chain waits with one alert on screen; the launch's
// own activation must not stack a second one on it.
TEST(FullDiskAtStart, ABlockedFirstLaunchShowsTheDiskFullAlertOnce)
{
    SmallDisk disk(16 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.error().toStdString() << ")";
    AppStorage storage(QStringLiteral("http://127.0.0.1:9"), nullptr, disk.path() + "/storage");
    const AppRun::Outcome run = AppRun::toEnd(storage);
    EXPECT_EQ(run.exitCode, 0);
    int alerts = 0;
    bool started = false;
    for (const Json& line : run.lines()) {
        alerts += line.value("dialog", "") == "alert" && line.value("id", 0) == 2200;
        started |= line.value("event", "") == "startupComplete";
    }
    EXPECT_EQ(alerts, 1) << run.output.toStdString();
    EXPECT_FALSE(started);
}
