/*
 * Whole refresh runs are driven through the shared ArticleManager with a local HTTP server and a
 * scheduler moved by hand. A test sets the answers with serve(), moves time on to make a refresh
 * due, and calls run(), which waits for the run's end, completes the downloads and has the page
 * files written. The checks then read those page files and the since value of the requests the
 * server recorded. The answers must be set before time moves, as the requests go out while it
 * does.
 */
#include "CannedHttpServer.h"
#include "PageFilesWait.h"
#include "RecordedJobs.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "content/ArticleManager.h"
#include "core/Configuration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QUrlQuery>


// An hour of refreshes against recorded answers of a server that honours the since-time: after
// the first run it sends only what changed, mostly nothing. No list may lose what it showed.
namespace {

// The date grows with the id, so article 2 (1002) is newer than article 1 (1001) and the news list
// is expected as "two", "one".
Json article(int id, const std::string& headline)
{
    return {{"id", id}, {"articlesource_id", 1}, {"date", 1000 + id}, {"headline", headline},
        {"images", {{"main", "http://h/a" + std::to_string(id) + ".jpg"}}}};
}

// Even an answer with no articles names source 1 and the inactive 9. Nothing in these tests has
// the number 9, so no entry should go because of it.
Json articles(Json list)
{
    return {{"articles", std::move(list)}, {"activesources", {1}},
        {"articlesources", {{{"id", 1}, {"name", "News"}}}}, {"inactive", {9}}};
}

// Here ordering equals the id, and the videos are expected in rising order, unlike the news.
Json video(int id, const std::string& title) { return {{"id", id}, {"videoid", "V" + std::to_string(id)}, {"title", title}, {"ordering", id}}; }

Json gallery(int id) { return {{"id", id}, {"title", "G"}, {"galleryimages", {{{"file", "http://h/g.jpg"}, {"gallery_id", id}}}}}; }

// The social list is always asked for whole.
const Json SOCIAL{{"feed", {{{"id", 1}, {"name", "Feed"}}}},
    {"feeditems", {{{"id", 1}, {"itemid", "a"}, {"posted", 30}, {"text", "t"}, {"feeditemmedias", Json::array()}},
                      {{"id", 2}, {"itemid", "b"}, {"posted", 20}, {"text", "t"}, {"feeditemmedias", Json::array()}},
                      {{"id", 3}, {"itemid", "c"}, {"posted", 10}, {"text", "t"}, {"feeditemmedias", Json::array()}}}}};

// The three lists that vary between runs; the social answer is set once in the fixture and stays.
struct Answers {
    Json articles, videos, galleries;
};

const Answers FULL{articles({article(1, "one"), article(2, "two")}), {{"videos", {video(1, "one"), video(2, "two")}}},
    {{"galleries", {gallery(1)}}}};
const Answers NOTHING{articles(Json::array()), {{"videos", Json::array()}}, {{"galleries", Json::array()}}};
// Article 2 and video 1 are left out because they did not change: being absent from such an answer
// must not remove them.
const Answers CHANGED{articles({article(1, "one, corrected")}), {{"videos", {video(2, "two, renamed"), video(3, "three")}}},
    {{"galleries", Json::array()}}};

class DatarunHour : public ::testing::Test {
protected:
    DatarunHour()
    {
        platform.useServer(server.origin());
        // The same number as in the 7.json paths the server answers.
        Configuration::instance().setId(7);
        server.answer("feeds/7.json", SOCIAL);
    }

    // An answer stays until the same path is given another, so a test can call this and then
    // replace a single list.
    void serve(const Answers& a)
    {
        server.answer("articles/7.json", a.articles);
        server.answer("videos/7.json", a.videos);
        server.answer("galleries/7.json", a.galleries);
    }
    // One run to its end; then the content queue's jobs end, as downloads would.
    bool run(int runs)
    {
        // Each poll moves the scheduler on, so timed work goes ahead while the real network
        // answers arrive. The spy counts from the fixture's start, so runs is the total so far:
        // the first run is 1, the third refresh 4.
        const bool done = spinUntil([&] {
            platform.scheduler.advance(PageFileWriter::INTERVAL_MS);
            return finished.count() >= runs;
        });
        for (const auto& [id, a] : manager.articles())
            manager.markComplete("images/articles", QString::number(id));
        for (const auto& [key, v] : manager.videos())
            manager.markComplete("images/videos", key);
        for (const auto& [key, g] : manager.images())
            manager.markComplete("images/galeries", key);
        // Comes after the marks, so that the pages are written from the completed entries, and the
        // wait lets page() read finished files.
        manager.writePageFiles();
        waitForPageFiles(manager, platform.scheduler);
        return done;
    }
    // A page that cannot be parsed comes back as a null value.
    Json page(const QString& name) { return JsonText::parse(TestFiles::read(manager.contentFolder() + "/" + name)).value_or(Json()); }
    // Counts requests to one path from 0, so 1 is the first refresh. The marker text makes a
    // request that never came readable in the failure message.
    QString since(const std::string& list, int n)
    {
        const auto asked = server.receivedTo(list);
        if (int(asked.size()) <= n)
            return "<not asked>";
        return QUrlQuery(QUrl(QString::fromStdString(asked[size_t(n)].target)).query()).queryItemValue("since");
    }

    CannedHttpServer server;
    TestPlatform platform;
    RecordedJobs& jobs
        = static_cast<RecordedJobs&>(platform.context.provide<ContentJobs>(std::make_unique<RecordedJobs>()));
    ArticleManager& manager = ArticleManager::instance();
    // Needs manager, so it is declared after it; being last, it is also destroyed first.
    QSignalSpy finished{&manager, &ArticleManager::datarunFinished};
};

// An entry without the key adds an empty text, so it shows up in the comparison instead of
// shortening the list.
QStringList texts(const Json& list, const char* key)
{
    QStringList out;
    for (const Json& entry : list)
        out << QString::fromStdString(entry.value(key, std::string()));
    return out;
}

} // namespace

TEST_F(DatarunHour, RefreshesThatBringNothingOrOnlyChangesKeepEveryList)
{
    serve(FULL);
    platform.scheduler.advance(600); // the first run likely ends in the later half of a second
    manager.init();
    ASSERT_TRUE(run(1));
    // Never after the run's end, or a change in that second would be missed.
    const QString firstSince = QString::number(manager.lastUpdate().value_or(0) / 1000);

    constexpr int REFRESHES = 12; // an hour
    constexpr int CHANGE_AT = 6;
    for (int refresh = 1; refresh <= REFRESHES; ++refresh) {
        // Only the sixth refresh brings changes. Refreshes 1 to 5 must show the first lists, and 7
        // to 12 must keep the changed ones although their answers are empty again.
        serve(refresh == CHANGE_AT ? CHANGED : NOTHING);
        platform.scheduler.advance(ArticleManager::REFRESH_MS);
        ASSERT_TRUE(run(1 + refresh)) << "refresh " << refresh;
        const bool changed = refresh >= CHANGE_AT;
        const Json data = page("articles.json")["data"];
        // The corrected article keeps its date of 1001, so it stays behind "two".
        EXPECT_EQ(texts(data["news"], "headline"), changed ? QStringList({"two", "one, corrected"}) : QStringList({"two", "one"}))
            << "refresh " << refresh;
        EXPECT_EQ(texts(data["videos"], "title"),
            changed ? QStringList({"one", "two, renamed", "three"}) : QStringList({"one", "two"}))
            << "refresh " << refresh;
        // The gallery came with the first answer only, so each refresh checks that an empty list
        // does not remove it.
        EXPECT_EQ(data["images"].size(), 1u) << "refresh " << refresh;
        const Json social = page("social.json");
        EXPECT_EQ(social["feeds"].size(), 1u) << "refresh " << refresh;
        EXPECT_EQ(social["items"].size(), 5u) << "three posts and the two articles, refresh " << refresh;
    }
    for (const char* list : {"articles/7.json", "videos/7.json", "galleries/7.json"}) {
        EXPECT_EQ(since(list, 0), "0") << list;
        EXPECT_EQ(since(list, 1), firstSince) << list << ": the refresh asks only for changes";
    }
}

TEST_F(DatarunHour, AFailedVideoListIsAskedForWholeAgainBeforeChangesCount)
{
    serve(FULL);
    // Replaces the video answer that serve() has just set; the run must still finish without that
    // list.
    server.answer("videos/7.json", "not JSON");
    manager.init();
    ASSERT_TRUE(run(1));
    serve(CHANGED);
    platform.scheduler.advance(ArticleManager::REFRESH_MS);
    ASSERT_TRUE(run(2));
    EXPECT_EQ(since("videos/7.json", 1), "0") << "no full video list yet: changes alone cannot retire anything";
    // The since-time is kept for each list: the articles arrived in the first run, so they move on
    // while the videos start over.
    EXPECT_NE(since("articles/7.json", 1), "0");
    // The first video was never received, and the answer now taken as the full list does not have
    // it, so two entries are right.
    EXPECT_EQ(texts(page("articles.json")["data"]["videos"], "title"), QStringList({"two, renamed", "three"}));
    serve(NOTHING);
    platform.scheduler.advance(ArticleManager::REFRESH_MS);
    ASSERT_TRUE(run(3));
    // With a full list received, the videos too ask for changes only, and the empty answer leaves
    // both in place.
    EXPECT_NE(since("videos/7.json", 2), "0");
    EXPECT_EQ(texts(page("articles.json")["data"]["videos"], "title"), QStringList({"two, renamed", "three"}));
}
