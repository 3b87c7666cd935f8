#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "content/ArticleData.h"
#include "content/ArticleSourceData.h"
#include "content/ContentStore.h"
#include "content/FeedData.h"
#include "content/FeedItemData.h"
#include "content/FeedMediaItemData.h"
#include "content/GalleryData.h"
#include "content/ImageData.h"
#include "content/ObjectSerializer.h"
#include "content/VideoData.h"
#include "core/Json.h"
#include "templates/PackageFile.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// The real app against the demo server while the server misbehaves: after every fault the app
// quits at the end of its run, every stored file it left is whole, and a run without faults
// brings back whatever the fault kept from being stored.
namespace {

constexpr const char* APPLICATION = "/data/live/2/api/applications/com.tarvel.mobile.demo.json";
constexpr const char* PACKAGE_LIST = "/package/package.json";
constexpr const char* ARTICLES = "/data/live/2/api/articles/";
constexpr const char* GALLERIES = "/data/live/2/api/galleries/";
constexpr const char* SOCIAL = "/data/live/2/api/feeds/";
constexpr const char* BEACON = "/data/live/2/beacon.json";
constexpr double RUN_SECONDS = 3;
constexpr const char* PACKAGE_FILES = "/package/files/";
constexpr const char* ASSETS = "/data/live/2/app/";

class Storage {
public:
    explicit Storage(const QString& origin) : settings_(work_.path() + "/settings.json")
    {
        QByteArray settings = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
        settings.replace("http://127.0.0.1:8080", origin.toUtf8());
        TestFiles::write(settings_, settings);
    }
    QString path() const { return work_.path() + "/storage"; }
    QStringList arguments(double runFor) const
    {
        return {"--headless", "--settings", settings_, "--storage", path(), "--documents", work_.path() + "/documents",
            "--run-for", QString::number(runFor)};
    }

private:
    QTemporaryDir work_;
    QString settings_;
};

struct Outcome {
    int exitCode = -1;
    QByteArray stdoutBytes;
};

Outcome runApp(const Storage& storage, double runFor = RUN_SECONDS)
{
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, storage.arguments(runFor));
    Outcome outcome;
    if (!app.waitForFinished(int(runFor * 1000) + 60000)) {
        app.kill();
        app.waitForFinished();
        return outcome;
    }
    outcome.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -app.error();
    outcome.stdoutBytes = app.readAllStandardOutput();
    return outcome;
}

ObjectSerializer storeReader()
{
    ObjectSerializer serializer;
    serializer.registerType<ArticleData>();
    serializer.registerType<ArticleSourceData>();
    serializer.registerType<ImageData>();
    serializer.registerType<VideoData>();
    serializer.registerType<GalleryData>();
    serializer.registerType<FeedItemData>();
    serializer.registerType<FeedMediaItemData>();
    serializer.registerType<FeedData>();
    serializer.registerType<PackageFile>();
    return serializer;
}

// Why a stored file is not whole; empty when it reads back.
std::string damage(const QString& file)
{
    const QByteArray bytes = TestFiles::read(file);
    if (file.endsWith(".json"))
        return JsonText::parse(bytes) ? "" : "not JSON";
    const ObjectSerializer serializer = storeReader();
    if (file.endsWith("/data.tvk")) {
        const ContentStore::Read read = ContentStore::read(serializer, bytes);
        const bool whole = read.articles && read.galleries && read.videos && read.lastUpdate && read.feeds
            && read.feedItems && read.sources;
        return whole ? "" : "a value of the content store does not read back";
    }
    if (file.endsWith(".tvk")) {
        const auto values = serializer.read(bytes, 1);
        return !values.empty() && values.front() ? "" : "the store does not read back";
    }
    return "";
}

// Every JSON and store file under the storage folder, relative, with why it is not whole.
std::map<QString, std::string> storedFiles(const QString& root)
{
    std::map<QString, std::string> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(".json") || file.endsWith(".tvk"))
            files[file.mid(root.size() + 1)] = damage(file);
    }
    return files;
}

void expectWhole(const std::map<QString, std::string>& files, const std::string& when)
{
    for (const auto& [name, problem] : files)
        EXPECT_EQ(problem, "") << name.toStdString() << " " << when;
}

// What a run without faults stores, made once: a repaired storage holds at least these files.
const std::map<QString, std::string>& cleanRunFiles()
{
    static const std::map<QString, std::string> files = [] {
        DemoServerProcess server;
        Storage storage(server.origin());
        runApp(storage);
        return storedFiles(storage.path());
    }();
    return files;
}

void expectRepairedBy(const Storage& storage, const DemoServerProcess& server)
{
    server.clearFaults();
    const Outcome repair = runApp(storage);
    EXPECT_EQ(repair.exitCode, 0) << "the run after the fault";
    const auto files = storedFiles(storage.path());
    expectWhole(files, "after the repairing run");
    for (const auto& [name, problem] : cleanRunFiles())
        EXPECT_TRUE(files.count(name)) << name.toStdString() << " is not back after a run without faults";
}

// Requests the faults in force have met; a stalled request counts on arrival.
int faultHits(const DemoServerProcess& server)
{
    const auto [status, body] = server.call("GET", "/admin/faults");
    int hits = 0;
    if (const auto json = JsonText::parse(body); json && status == 200)
        for (const Json& fault : (*json)["faults"])
            hits += fault.value("hits", 0);
    return hits;
}

struct ServerFault {
    const char* name;
    Json fault; // as the admin API takes it
};

class ServerFaults : public ::testing::TestWithParam<ServerFault> {};

}

TEST(FaultBaseline, ARunWithoutFaultsStoresWholeFiles)
{
    const auto& files = cleanRunFiles();
    expectWhole(files, "after a clean run");
    for (const char* name : {"application.json", "packages.tvk"})
        EXPECT_TRUE(files.count(name)) << name;
}

TEST_P(ServerFaults, TheAppQuitsCleanlyKeepsWholeFilesAndTheNextRunRepairs)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    cleanRunFiles();
    server.addFault(GetParam().fault);
    Storage storage(server.origin());
    const Outcome faulty = runApp(storage);
    EXPECT_EQ(faulty.exitCode, 0) << faulty.stdoutBytes.right(2000).toStdString();
    EXPECT_GT(faultHits(server), 0) << "the fault was never met";
    expectWhole(storedFiles(storage.path()), "after the fault");
    expectRepairedBy(storage, server);
}

// Stalls last longer than the run, so the app must quit with a request still open.
INSTANTIATE_TEST_SUITE_P(Endpoints, ServerFaults,
    ::testing::Values(ServerFault{"ApplicationData500", {{"path", APPLICATION}, {"status", 500}}},
        ServerFault{"ApplicationDataTruncated", {{"path", APPLICATION}, {"truncate", true}}},
        ServerFault{"ApplicationDataBrokenJson", {{"path", APPLICATION}, {"brokenJson", true}}},
        ServerFault{"ApplicationDataStall", {{"path", APPLICATION}, {"delayMs", 60000}}},
        ServerFault{"PackageList500", {{"path", PACKAGE_LIST}, {"status", 500}}},
        ServerFault{"PackageListBrokenJson", {{"path", PACKAGE_LIST}, {"brokenJson", true}}},
        ServerFault{"PackageListStall", {{"path", PACKAGE_LIST}, {"delayMs", 60000}}},
        ServerFault{"Articles500", {{"path", ARTICLES}, {"prefix", true}, {"status", 500}}},
        ServerFault{"ArticlesTruncated", {{"path", ARTICLES}, {"prefix", true}, {"truncate", true}}},
        ServerFault{"GalleriesBrokenJson", {{"path", GALLERIES}, {"prefix", true}, {"brokenJson", true}}},
        ServerFault{"SocialStall", {{"path", SOCIAL}, {"prefix", true}, {"delayMs", 60000}}},
        ServerFault{"BeaconBrokenJson", {{"path", BEACON}, {"brokenJson", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultInjection, TheServerDownAtStartThenUpAgain)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    cleanRunFiles();
    Storage down(QStringLiteral("http://127.0.0.1:9"));
    const Outcome offline = runApp(down);
    EXPECT_EQ(offline.exitCode, 0);
    expectWhole(storedFiles(down.path()), "after a run without a server");
    // The same storage, now with a server.
    Storage up(server.origin());
    QDir().rename(down.path(), up.path());
    expectRepairedBy(up, server);
}

namespace {

struct KillPoint {
    const char* name;
    const char* heldPath; // a request held open while the app is killed, so the kill lands mid-run
    bool afterAFullRun;   // a full run first, so the kill meets stored files; assets load only once
};

class Kills : public ::testing::TestWithParam<KillPoint> {};

}

TEST_P(Kills, SigkillMidRunLeavesWholeFilesAndTheNextRunRepairs)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    cleanRunFiles();
    Storage storage(server.origin());
    if (GetParam().afterAFullRun)
        ASSERT_EQ(runApp(storage).exitCode, 0);
    server.clearRequests();
    server.addFault({{"path", GetParam().heldPath}, {"prefix", true}, {"delayMs", 60000}});
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, storage.arguments(120));
    ASSERT_TRUE(app.waitForStarted());
    const bool reached = spinUntil([&] { return faultHits(server) > 0; }, 60000);
    ::kill(pid_t(app.processId()), SIGKILL);
    app.waitForFinished();
    ASSERT_TRUE(reached) << "the app never asked for " << GetParam().heldPath;
    expectWhole(storedFiles(storage.path()), "after SIGKILL");
    expectRepairedBy(storage, server);
}

// The content lists are a data run, the application data's assets the system batch.
INSTANTIATE_TEST_SUITE_P(Moments, Kills,
    ::testing::Values(KillPoint{"DuringADataRun", SOCIAL, true}, KillPoint{"DuringTheSystemBatch", ASSETS, false},
        KillPoint{"DuringThePackageFiles", PACKAGE_FILES, true},
        KillPoint{"WhileTheApplicationDataLoads", APPLICATION, true}),
    [](const auto& info) { return std::string(info.param.name); });
