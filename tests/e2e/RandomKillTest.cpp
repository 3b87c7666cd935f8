#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "FaultChecks.h"
#include "StoredFiles.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "ZipBuilder.h"

#include "core/Json.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <random>

// SIGKILL at random moments of a data run, a system batch and an issue's extraction, then a
// run without faults. The delays come from a seeded generator: the seed is printed, and
// TARVEL_KILL_SEED=N replays a failure; TARVEL_KILLS=N sets the kills per moment (`./run soak`).
namespace {

constexpr const char* ARTICLES = "/data/live/2/api/articles/";
constexpr const char* ASSETS = "/data/live/2/app/";
// Enough small files that writing them takes a while: the kill can land among them.
constexpr int BIG_ISSUE_FILES = 3000;
constexpr int BIG_ISSUE_FILE_BYTES = 8 * 1024;
constexpr double ISSUE_RUN_SECONDS = 15;

int environmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok ? value : fallback;
}

unsigned killSeed()
{
    static const unsigned seed = [] {
        bool ok = false;
        const unsigned given = qEnvironmentVariable("TARVEL_KILL_SEED").toUInt(&ok);
        const unsigned seed = ok ? given : std::random_device{}();
        std::cout << "[ kills    ] TARVEL_KILL_SEED=" << seed << " replays these kills" << std::endl;
        return seed;
    }();
    return seed;
}

// The sample data with TV02's archive replaced by one of many files.
QString bigIssueData()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        TestFiles::copyTree(TestFiles::sourcePath("server/data"), folder.path());
        ZipBuilder zip;
        std::mt19937 bytes(7);
        for (int i = 0; i < BIG_ISSUE_FILES; ++i) {
            QByteArray page(BIG_ISSUE_FILE_BYTES, Qt::Uninitialized);
            for (char& b : page)
                b = char('a' + bytes() % 26);
            zip.file(QStringLiteral("pages/page-%1.txt").arg(i), page);
        }
        zip.file("tarvel-02.pdf", "%PDF-1.4 a large issue");
        return zip.write(folder.path() + "/magazines/issues/TV02/TV02.zip");
    }();
    EXPECT_TRUE(made);
    return folder.path();
}

const Json ASK_FOR_AN_ISSUE = Json::array({{{"action", "downloadMagazine"}, {"name", "Tarvel Magazine #2"},
    {"issueid", "TV02"}, {"payload", {{"issueid", "TV02"}, {"name", "Tarvel Magazine #2"}, {"format", "pdf"}}}}});

struct KillMoment {
    const char* name;
    const char* request;     // the window opens once the server has answered this request ...
    const char* progress;    // ... or once the app shows a progress dialog with this title
    int windowMs;            // the kill lands at a uniform delay within the window
    bool freshStorage;       // every kill on a new storage folder: the work is not met twice
    bool bigIssue;           // the page asks for a large issue
};

class RandomKills : public ::testing::TestWithParam<KillMoment> {
protected:
    bool windowOpen(const QByteArray& output, const DemoServerProcess& server) const
    {
        if (GetParam().request)
            return !server.requestsTo(GetParam().request).empty();
        for (const QByteArray& line : output.split('\n')) {
            const Json json = JsonText::parse(line).value_or(Json());
            if (json.is_object() && json.value("dialog", "") == "progress" && json.value("title", "") == GetParam().progress)
                return true;
        }
        return false;
    }

    // Starts the app, waits for the window, kills at the given delay within it.
    bool killWithin(const AppStorage& storage, const DemoServerProcess& server, int delayMs) const
    {
        server.clearRequests();
        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(TARVEL_APP, storage.arguments(120));
        QByteArray output;
        const bool opened = spinUntil(
            [&] {
                output += app.readAllStandardOutput();
                return windowOpen(output, server) || app.state() == QProcess::NotRunning;
            },
            60000);
        QThread::msleep(ulong(delayMs));
        ::kill(pid_t(app.processId()), SIGKILL);
        app.waitForFinished();
        return opened && app.exitStatus() == QProcess::CrashExit;
    }
};

}

TEST_P(RandomKills, SigkillAtARandomMomentLeavesWholeFilesAndTheNextRunRepairs)
{
    const KillMoment& moment = GetParam();
    DemoServerProcess server(moment.bigIssue ? bigIssueData() : QString());
    ASSERT_TRUE(server.started());
    FaultChecks::cleanRunFiles();
    const Json pageCalls = moment.bigIssue ? ASK_FOR_AN_ISSUE : Json();
    std::mt19937 random(killSeed() ^ unsigned(std::hash<std::string>{}(moment.name)));
    std::uniform_int_distribution<int> delay(0, moment.windowMs);
    const int kills = environmentNumber("TARVEL_KILLS", 2);

    auto repair = [&](const AppStorage& storage) {
        FaultChecks::expectRepairedBy(storage, server, moment.bigIssue ? ISSUE_RUN_SECONDS : AppRun::RUN_SECONDS);
        if (!moment.bigIssue)
            return;
        EXPECT_TRUE(TestFiles::exists(storage.path() + "/magazines/TV02/pages/page-0.txt")) << "the issue is not back";
        EXPECT_FALSE(QDir(storage.path() + "/magazines/TV02_tmp").exists()) << "an interrupted extraction stays behind";
    };
    std::unique_ptr<AppStorage> storage;
    for (int kill = 0; kill < kills; ++kill) {
        if (!storage || moment.freshStorage) {
            storage = std::make_unique<AppStorage>(server.origin(), pageCalls);
            if (!moment.freshStorage)
                ASSERT_EQ(AppRun::toEnd(*storage).exitCode, 0) << "a full run first, so the kills meet stored files";
        }
        const int ms = delay(random);
        const std::string when = "after kill " + std::to_string(kill + 1) + " at " + std::to_string(ms) + " ms";
        ASSERT_TRUE(killWithin(*storage, server, ms)) << "the window never opened or the app ended first, " << when;
        StoredFiles::expectWhole(StoredFiles::under(storage->path()), when);
        if (moment.bigIssue)
            std::cout << "[ kills    ] kill " << kill + 1 << " at " << ms << " ms: "
                      << (QDir(storage->path() + "/magazines/TV02_tmp").exists() ? "mid-extraction" : "after the extraction")
                      << std::endl;
        if (moment.freshStorage)
            repair(*storage);
        if (HasFailure())
            return;
    }
    if (!moment.freshStorage)
        repair(*storage);
}

// A data run: the content lists and the store; the system batch: the application data's
// assets on a first start; an extraction: the large issue's files landing in the issue folder.
INSTANTIATE_TEST_SUITE_P(Moments, RandomKills,
    ::testing::Values(KillMoment{"DuringADataRun", ARTICLES, nullptr, 1500, false, false},
        KillMoment{"DuringTheSystemBatch", ASSETS, nullptr, 1000, true, false},
        KillMoment{"DuringAnIssueExtraction", nullptr, "Extracting", 1500, true, true}),
    [](const auto& info) { return std::string(info.param.name); });
