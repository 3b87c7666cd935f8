#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "FaultChecks.h"
#include "StoredFiles.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/Json.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

// The real app against the demo server while the server misbehaves: after every fault the app
// quits at the end of its run, every stored file it left is whole, and a run without faults
// brings back whatever the fault kept from being stored.
namespace {

constexpr const char* APPLICATION = "/data/live/2/api/applications/com.tarvel.mobile.demo.json";
constexpr const char* PACKAGE_LIST = "/package/package.json";
constexpr const char* PACKAGE_FILES = "/package/files/";
constexpr const char* ARTICLES = "/data/live/2/api/articles/";
constexpr const char* GALLERIES = "/data/live/2/api/galleries/";
constexpr const char* SOCIAL = "/data/live/2/api/feeds/";
constexpr const char* BEACON = "/data/live/2/beacon.json";
constexpr const char* ASSETS = "/data/live/2/app/";
constexpr const char* NEWSSTAND = "/data/leafdeck/api/newsstands/";
constexpr const char* ISSUE_DETAILS = "/data/leafdeck/api/issues/";
constexpr const char* ISSUE_ARCHIVE = "/data/magazines/issues/TV02/TV02.zip";
constexpr const char* LOGIN = "/data/live/2/subscribers/login.json";
constexpr const char* REGISTER = "/data/live/2/api/subscribers.json";
constexpr const char* TOPICS = "/data/live/2/proxy/topiclistfordevicetoken/";
constexpr const char* PUSH_REGISTER = "/fcm/register";
constexpr const char* PUSH_POLL = "/fcm/poll";

// Long enough for a page to load, ask and have its issue downloaded and extracted.
constexpr double PAGE_RUN_SECONDS = 8;
// Past the 30 s every request is limited to (the app has no setting to shorten it).
constexpr double PAST_THE_LIMIT_SECONDS = 36;

const Json ASK_FOR_AN_ISSUE = Json::array({{{"action", "downloadMagazine"}, {"name", "Tarvel Magazine #2"},
    {"issueid", "TV02"}, {"payload", {{"issueid", "TV02"}, {"name", "Tarvel Magazine #2"}, {"format", "pdf"}}}}});
const Json LOG_IN = Json::array({{{"action", "login"}, {"email", "demo@tarvel.example"}, {"password", "tarvel-demo"}}});
const Json REGISTER_AN_ACCOUNT = Json::array({{{"action", "userRegister"}, {"email", "new@tarvel.example"},
    {"password", "a-new-secret"}, {"username", "newcomer"}, {"hasnewsletter", 0}}});

Json stall(const char* path, bool prefix = false) { return {{"path", path}, {"prefix", prefix}, {"delayMs", 60000}}; }
Json status500(const char* path, bool prefix = false) { return {{"path", path}, {"prefix", prefix}, {"status", 500}}; }
Json truncated(const char* path, bool prefix = false) { return {{"path", path}, {"prefix", prefix}, {"truncate", true}}; }
Json brokenJson(const char* path, bool prefix = false) { return {{"path", path}, {"prefix", prefix}, {"brokenJson", true}}; }

struct ServerFault {
    const char* name;
    Json fault;                  // as the admin API takes it
    Json pageCalls = nullptr;    // app-calls the entry page sends, for answers only a page asks for
    const char* file = nullptr;  // a stored file, relative ...
    const char* member = nullptr; // ... and a member of it that the fault keeps out and a clean run brings
    const char* says = nullptr;  // the title of the alert the app must show
    double runFor = AppRun::RUN_SECONDS;
};

// An object member that holds something; false for a missing or unreadable file.
bool holds(const QString& file, const char* member)
{
    const Json json = JsonText::parse(TestFiles::read(file)).value_or(Json());
    if (!json.is_object() || !json.contains(member))
        return false;
    const Json& value = json[member];
    return !value.is_null() && !(value.is_string() && value.get<std::string>().empty());
}

class ServerFaults : public ::testing::TestWithParam<ServerFault> {};

}

TEST(FaultBaseline, ARunWithoutFaultsStoresWholeFiles)
{
    const auto& files = FaultChecks::cleanRunFiles();
    StoredFiles::expectWhole(files, "after a clean run");
    for (const char* name : {"application.json", "packages.tvk", "data.tvk", "user.json"})
        EXPECT_TRUE(files.count(name)) << name;
}

TEST_P(ServerFaults, TheAppQuitsCleanlyKeepsWholeFilesAndTheNextRunRepairs)
{
    const ServerFault& c = GetParam();
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    FaultChecks::cleanRunFiles();
    server.addFault(c.fault);
    AppStorage storage(server.origin(), c.pageCalls);
    const AppRun::Outcome faulty = AppRun::toEnd(storage, c.runFor);
    EXPECT_EQ(faulty.exitCode, 0) << faulty.output.right(2000).toStdString();
    EXPECT_GT(FaultChecks::faultHits(server), 0) << "the fault was never met";
    if (c.says)
        EXPECT_TRUE(faulty.printed("alert", c.says)) << "no alert \"" << c.says << "\"\n" << faulty.output.toStdString();
    StoredFiles::expectWhole(StoredFiles::under(storage.path()), "after the fault");
    if (c.file)
        EXPECT_FALSE(holds(storage.path() + '/' + c.file, c.member)) << c.file << " has " << c.member << " despite the fault";

    FaultChecks::expectRepairedBy(storage, server, c.pageCalls.is_null() ? AppRun::RUN_SECONDS : PAGE_RUN_SECONDS);
    if (c.file)
        EXPECT_TRUE(holds(storage.path() + '/' + c.file, c.member)) << c.file << " lacks " << c.member << " after a clean run";
}

// Stalls last longer than the run, so the app must quit with a request still open, except
// where the request's own time limit is what is tried.
INSTANTIATE_TEST_SUITE_P(Endpoints, ServerFaults,
    ::testing::Values(ServerFault{"ApplicationData500", status500(APPLICATION)},
        ServerFault{"ApplicationDataTruncated", truncated(APPLICATION)},
        ServerFault{"ApplicationDataBrokenJson", brokenJson(APPLICATION)},
        ServerFault{"ApplicationDataStall", stall(APPLICATION)},
        ServerFault{"PackageList500", status500(PACKAGE_LIST)},
        ServerFault{"PackageListBrokenJson", brokenJson(PACKAGE_LIST)},
        ServerFault{"PackageListStall", stall(PACKAGE_LIST)},
        ServerFault{"PackageFilesTruncated", truncated(PACKAGE_FILES, true)},
        ServerFault{"PackageFiles500", status500(PACKAGE_FILES, true)},
        ServerFault{"Articles500", status500(ARTICLES, true)},
        ServerFault{"ArticlesTruncated", truncated(ARTICLES, true)},
        ServerFault{"GalleriesBrokenJson", brokenJson(GALLERIES, true)},
        ServerFault{"SocialStall", stall(SOCIAL, true)},
        ServerFault{"AssetsTruncated", truncated(ASSETS, true)},
        ServerFault{"BeaconBrokenJson", brokenJson(BEACON)},
        ServerFault{"Newsstand500", status500(NEWSSTAND, true), nullptr, "magazines/data.json", "newsstand"},
        ServerFault{"NewsstandTruncated", truncated(NEWSSTAND, true), nullptr, "magazines/data.json", "newsstand"},
        ServerFault{"NewsstandBrokenJson", brokenJson(NEWSSTAND, true), nullptr, "magazines/data.json", "newsstand"},
        ServerFault{"NewsstandStall", stall(NEWSSTAND, true), nullptr, "magazines/data.json", "newsstand"},
        ServerFault{"IssueDetails500", status500(ISSUE_DETAILS, true), ASK_FOR_AN_ISSUE, "magazines/local.json", "TV02",
            nullptr, PAGE_RUN_SECONDS},
        ServerFault{"IssueDetailsTruncated", truncated(ISSUE_DETAILS, true), ASK_FOR_AN_ISSUE, "magazines/local.json",
            "TV02", nullptr, PAGE_RUN_SECONDS},
        ServerFault{"IssueDetailsBrokenJson", brokenJson(ISSUE_DETAILS, true), ASK_FOR_AN_ISSUE, "magazines/local.json",
            "TV02", nullptr, PAGE_RUN_SECONDS},
        ServerFault{"IssueDetailsStall", stall(ISSUE_DETAILS, true), ASK_FOR_AN_ISSUE, "magazines/local.json", "TV02",
            nullptr, PAGE_RUN_SECONDS},
        ServerFault{"IssueArchive500", status500(ISSUE_ARCHIVE), ASK_FOR_AN_ISSUE, "magazines/local.json", "TV02",
            "Error downloading issue!", PAGE_RUN_SECONDS},
        ServerFault{"IssueArchiveTruncated", truncated(ISSUE_ARCHIVE), ASK_FOR_AN_ISSUE, "magazines/local.json", "TV02",
            "Error downloading issue!", PAGE_RUN_SECONDS},
        ServerFault{"Login500", status500(LOGIN), LOG_IN, "user.json", "email", "Sorry", PAGE_RUN_SECONDS},
        ServerFault{"LoginTruncated", truncated(LOGIN), LOG_IN, "user.json", "email", "Sorry", PAGE_RUN_SECONDS},
        ServerFault{"LoginBrokenJson", brokenJson(LOGIN), LOG_IN, "user.json", "email", "Sorry", PAGE_RUN_SECONDS},
        ServerFault{"LoginStall", stall(LOGIN), LOG_IN, "user.json", "email", nullptr, PAGE_RUN_SECONDS},
        ServerFault{"LoginStallPastTheLimit", stall(LOGIN), LOG_IN, "user.json", "email", "Sorry", PAST_THE_LIMIT_SECONDS},
        ServerFault{"Register500", status500(REGISTER), REGISTER_AN_ACCOUNT, "user.json", "email", "Sorry",
            PAGE_RUN_SECONDS},
        // The server made the account before its answer was damaged: the next registration is
        // refused as taken, so only the stored files are compared.
        ServerFault{"RegisterTruncated", truncated(REGISTER), REGISTER_AN_ACCOUNT, nullptr, nullptr, "Sorry",
            PAGE_RUN_SECONDS},
        ServerFault{"RegisterBrokenJson", brokenJson(REGISTER), REGISTER_AN_ACCOUNT, nullptr, nullptr, "Sorry",
            PAGE_RUN_SECONDS},
        ServerFault{"TopicList500", status500(TOPICS, true)},
        ServerFault{"TopicListTruncated", truncated(TOPICS, true)},
        ServerFault{"TopicListBrokenJson", brokenJson(TOPICS, true)},
        ServerFault{"TopicListStall", stall(TOPICS, true)},
        ServerFault{"PushRegistration500", status500(PUSH_REGISTER)},
        ServerFault{"PushRegistrationBrokenJson", brokenJson(PUSH_REGISTER)},
        ServerFault{"PushPollTruncated", truncated(PUSH_POLL, true)},
        ServerFault{"PushPollBrokenJson", brokenJson(PUSH_POLL, true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultInjection, TheServerDownAtStartThenUpAgain)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    FaultChecks::cleanRunFiles();
    AppStorage storage(QStringLiteral("http://127.0.0.1:9"));
    const AppRun::Outcome offline = AppRun::toEnd(storage);
    EXPECT_EQ(offline.exitCode, 0);
    StoredFiles::expectWhole(StoredFiles::under(storage.path()), "after a run without a server");
    storage.pointAt(server.origin());
    FaultChecks::expectRepairedBy(storage, server);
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
    FaultChecks::cleanRunFiles();
    AppStorage storage(server.origin());
    if (GetParam().afterAFullRun)
        ASSERT_EQ(AppRun::toEnd(storage).exitCode, 0);
    server.clearRequests();
    server.addFault(stall(GetParam().heldPath, true));
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, storage.arguments(120));
    ASSERT_TRUE(app.waitForStarted());
    const bool reached = spinUntil([&] { return FaultChecks::faultHits(server) > 0; }, 60000);
    ::kill(pid_t(app.processId()), SIGKILL);
    app.waitForFinished();
    ASSERT_TRUE(reached) << "the app never asked for " << GetParam().heldPath;
    StoredFiles::expectWhole(StoredFiles::under(storage.path()), "after SIGKILL");
    FaultChecks::expectRepairedBy(storage, server);
}

// The content lists are a data run, the application data's assets the system batch. The package
// files load on a first start only: later launches keep the versions they accepted.
INSTANTIATE_TEST_SUITE_P(Moments, Kills,
    ::testing::Values(KillPoint{"DuringADataRun", SOCIAL, true}, KillPoint{"DuringTheSystemBatch", ASSETS, false},
        KillPoint{"DuringThePackageFiles", PACKAGE_FILES, false},
        KillPoint{"WhileTheApplicationDataLoads", APPLICATION, true}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Payloads that no notification service sends: each must be passed over without harm.
const char* const UNREADABLE_PAYLOADS[] = {
    "not JSON at all",
    R"({"data": {"action": "showTab", )",
    "[1, 2, 3]",
    R"({"data": "showTab"})",
    R"({"notification": {"title": 5, "body": ["x"]}, "data": {"action": "showArticle"}})",
    R"({"data": {"action": "showTab", "target": "99999999999"}})",
    R"({"data": {"action": "showTab", "target": "-3"}})",
    R"({"data": {"action": "showTab", "target": {"nested": [1, {"deeper": null}]}}})",
    R"({"data": {"action": "showArticle", "target": "../../../../../etc/passwd"}})",
    R"({"data": {"action": "showVideo", "target": null}})",
    R"({"data": {"action": "formatTheDisk", "target": "1"}})",
};
const char* GOOD_PAYLOAD = R"({"notification":{"title":"Patch 2.4","body":"Out now"},"data":{"action":"showTab","target":"1"}})";

Json pushBody(const std::string& payload) { return {{"payload", payload}}; }

// Starts the app for runFor seconds; once it polls, send() runs; then the app runs to its end.
AppRun::Outcome runWhilePolling(const DemoServerProcess& server, const AppStorage& storage, double runFor,
    const std::function<void()>& send)
{
    return AppRun::toEnd(storage, runFor, [&](const QProcess& app) {
        if (spinUntil([&] { return !server.requestsTo(PUSH_POLL).empty() || app.state() == QProcess::NotRunning; }, 30000))
            send();
    });
}

bool toasted(const AppRun::Outcome& outcome, const std::string& message)
{
    for (const Json& line : outcome.lines())
        if (line.is_object() && line.value("dialog", "") == "toast" && line.value("message", "") == message)
            return true;
    return false;
}

}

TEST(NotificationPayloads, UnreadableOnesArePassedOverAndTheNextOneStillShows)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    FaultChecks::cleanRunFiles();
    AppStorage storage(server.origin());
    const AppRun::Outcome run = runWhilePolling(server, storage, 8, [&] {
        for (const char* payload : UNREADABLE_PAYLOADS)
            EXPECT_EQ(server.call("POST", "/admin/push", QByteArray::fromStdString(pushBody(payload).dump())).first, 200);
        server.call("POST", "/admin/push", QByteArray::fromStdString(pushBody(GOOD_PAYLOAD).dump()));
    });
    EXPECT_EQ(run.exitCode, 0) << run.output.right(2000).toStdString();
    int tapped = 0;
    for (const Json& line : run.lines())
        tapped += line.is_object() && line.value("event", "") == "notificationTapped";
    EXPECT_EQ(tapped, int(std::size(UNREADABLE_PAYLOADS)) + 1) << "every payload reached the app";
    EXPECT_TRUE(toasted(run, "Patch 2.4: Out now"));
    StoredFiles::expectWhole(StoredFiles::under(storage.path()), "after the payloads");
    FaultChecks::expectRepairedBy(storage, server);
}

// The poll's limit is 5 s: a poll held past it is given up and the next one brings the push.
TEST(NotificationPayloads, APollStalledPastItsLimitIsGivenUpAndTheNextOneDelivers)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin());
    const AppRun::Outcome run = runWhilePolling(server, storage, 12, [&] {
        server.addFault({{"path", PUSH_POLL}, {"prefix", true}, {"delayMs", 60000}, {"count", 1}});
        // Sent once a poll is held, so only a later poll can bring it.
        EXPECT_TRUE(spinUntil([&] { return FaultChecks::faultHits(server) > 0; }, 5000));
        server.call("POST", "/admin/push", QByteArray::fromStdString(pushBody(GOOD_PAYLOAD).dump()));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(toasted(run, "Patch 2.4: Out now")) << run.output.toStdString();
}
