/*
 * Checks how the newsstand's list of issues is fetched, stored and repeated, and which covers it
 * queues. update() starts a chain: an answer with an issue list is stored as it came and its
 * covers wait in the content queue, and every attempt schedules the next one. The tests move the
 * fake scheduler by hand, so the delays are read and skipped rather than waited for. Derived
 * fixtures only exchange the server's data.
 */
#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/Configuration.h"
#include "downloads/ContentDownloadManager.h"
#include "magazines/NewsstandDataManager.h"

#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

namespace {

// The 7 is the id that the fixture sets in the configuration; the two must change together.
const QString Newsstand = "/data/leafdeck/api/newsstands/7.json";

class NewsstandTest : public ::testing::Test {
protected:
    explicit NewsstandTest(const QString& data = {}) : server(data)
    {
        platform.useServer(server.origin());
        Configuration::instance().setId(7);
    }

    QString stored() const { return platform.folders.storage() + "/magazines/data.json"; }
    QString cover(const char* id) const { return platform.folders.storage() + "/content/images/covers/" + id + ".jpg"; }
    size_t fetches() const { return server.requestsTo("/newsstands/").size(); }
    // The server logs a request before the app has handled its answer, so the count alone is too
    // early. A pending entry in the scheduler shows that the next attempt has been set, and only
    // then does nextDelay() mean anything.
    bool answered(size_t count) const
    {
        return spinUntil([this, count] { return fetches() >= count && platform.scheduler.pending() > 0; });
    }

    DemoServerProcess server; // outlives the platform's connections
    TestPlatform platform;
};

TEST_F(NewsstandTest, StoresTheAnswerAsItCameAndQueuesTheCoversOfActiveIssues)
{
    NewsstandDataManager::instance().update();
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(stored()); }));
    EXPECT_EQ(TestFiles::read(stored()), server.call("GET", Newsstand).second);
    // Entry 0 is the app's own request, as the call in the line above was made after it.
    const Json request = server.requestsTo("/newsstands/")[0];
    EXPECT_EQ(request["query"], "test");
    EXPECT_FALSE(request["headers"].contains("Authorization"));

    // TV01 is active as "1", TV02 and TV03 as 1, TV00 is not.
    ContentDownloadManager& queue = ContentDownloadManager::instance();
    EXPECT_EQ(queue.waiting(), 3);
    // update() only queues the covers; this starts fetching them.
    queue.checkQueue();
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(cover("TV01")) && TestFiles::exists(cover("TV02")) && TestFiles::exists(cover("TV03")); }));
    EXPECT_EQ(TestFiles::read(cover("TV02")), TestFiles::read(TestFiles::sourcePath("server/data/magazines/issues/TV02/cover.jpg")));
    EXPECT_FALSE(TestFiles::exists(cover("TV00")));
}

TEST_F(NewsstandTest, RetriesEveryThirtySecondsWithoutAnAnswerThenHourly)
{
    // The first two answers fail and the third is the real one.
    server.addFault({{"path", Newsstand.toStdString()}, {"status", 503}, {"count", 2}});
    NewsstandDataManager::instance().update();
    NewsstandDataManager::instance().update(); // one chain per launch
    // Round 1 sees fetch 1 fail and skips the short delay, which brings fetch 2; round 2 does the
    // same and brings fetch 3, the one that is stored. A second chain from the extra update()
    // would push the count past 3.
    for (size_t attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(answered(attempt));
        EXPECT_EQ(platform.scheduler.nextDelay(), NewsstandDataManager::RETRY_MS);
        EXPECT_FALSE(TestFiles::exists(stored()));
        platform.scheduler.advance(NewsstandDataManager::RETRY_MS);
    }
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(stored()); }));
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(fetches(), 3u);
    EXPECT_EQ(platform.scheduler.nextDelay(), NewsstandDataManager::UPDATE_MS);
    platform.scheduler.advance(NewsstandDataManager::UPDATE_MS);
    ASSERT_TRUE(spinUntil([this] { return fetches() == 4; }));
}

TEST_F(NewsstandTest, AnAnswerWithoutIssuesIsReportedAndNotStored)
{
    // An earlier list, which a useless answer must not overwrite.
    TestFiles::write(stored(), "previous");
    server.addFault({{"path", Newsstand.toStdString()}, {"brokenJson", true}});
    NewsstandDataManager::instance().update();
    ASSERT_TRUE(spinUntil([this] { return !server.requestsTo("applogs").empty(); }));
    EXPECT_EQ(server.requestsTo("applogs")[0]["params"]["source"], "6");
    EXPECT_EQ(TestFiles::read(stored()), "previous");
    ASSERT_TRUE(answered(1));
    // An answer did come, so the long interval applies, not the short one for a server that fails.
    EXPECT_EQ(platform.scheduler.nextDelay(), NewsstandDataManager::UPDATE_MS);
}

// A list with no issues in it is still a complete answer, unlike one without a list: it is stored,
// not reported.
QString emptyNewsstandData()
{
    static QTemporaryDir dir;
    TestFiles::write(dir.path() + "/magazines/newsstand.json", R"({"newsstand":{"id":7,"issues":[]}})");
    return dir.path();
}

class EmptyNewsstandTest : public NewsstandTest {
protected:
    EmptyNewsstandTest() : NewsstandTest(emptyNewsstandData()) {}
};

TEST_F(EmptyNewsstandTest, AnEmptyIssueListIsStoredWithNoCoverQueued)
{
    NewsstandDataManager::instance().update();
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(stored()); }));
    EXPECT_EQ(TestFiles::read(stored()), R"({"newsstand":{"id":7,"issues":[]}})");
    EXPECT_EQ(ContentDownloadManager::instance().waiting(), 0);
}

// Covers are stored under their issue's id: only an id that is one safe path element gets one.
QString newsstandWithUnsafeIds()
{
    static QTemporaryDir dir;
    Json issues = Json::array();
    // Of the six ids only the number 7 and "TV09" can serve as a file name; the number is used as
    // the text "7". The others climb out, name a subfolder or are empty.
    for (const Json& id : {Json(".."), Json("../x"), Json("a/b"), Json(""), Json(7), Json("TV09")})
        issues.push_back({{"issueid", id}, {"isactive", 1}, {"path", "{origin}/data/magazines/issues/"}, {"cover", "cover.jpg"}});
    TestFiles::write(dir.path() + "/magazines/newsstand.json", QByteArray::fromStdString(Json{{"newsstand", {{"id", 7}, {"issues", issues}}}}.dump()));
    return dir.path();
}

class UnsafeIdNewsstandTest : public NewsstandTest {
protected:
    UnsafeIdNewsstandTest() : NewsstandTest(newsstandWithUnsafeIds()) {}
};

TEST_F(UnsafeIdNewsstandTest, AnIssueWhoseIdIsNotOneFileNameGetsNoCover)
{
    NewsstandDataManager::instance().update();
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(stored()); }));
    ContentDownloadManager& queue = ContentDownloadManager::instance();
    EXPECT_EQ(queue.waiting(), 2) << "the number and TV09";
    queue.checkQueue();
    // The data folder holds no cover files, so the test looks at what is asked for, not at what is
    // stored.
    ASSERT_TRUE(spinUntil([this] { return server.requestsTo("/cover.jpg").size() == 2; }));
    spinFor(200);
    // A set, because the order of the two requests does not matter.
    std::set<std::string> asked;
    for (const Json& r : server.requestsTo("/cover.jpg"))
        asked.insert(r.value("path", ""));
    EXPECT_EQ(asked, (std::set<std::string>{"/data/magazines/issues/7/cover.jpg", "/data/magazines/issues/TV09/cover.jpg"}));
}

}
