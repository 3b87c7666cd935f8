/*
 * Drives the article store with server-shaped JSON and checks the records it keeps, the download
 * jobs it queues and the page files it writes. A typical test passes a list to one of the process
 * calls, marks records complete in place of a finished download, lets the page files be written
 * and reads them back as JSON. Jobs are only recorded, so a test that needs a downloaded file
 * writes it itself. Page files and the store file are made on another thread, so reading them has
 * to follow a wait.
 */
#include "PageFilesWait.h"
#include "RecordedJobs.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "content/ArticleManager.h"
#include "core/Configuration.h"
#include "core/PageFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// The date is in seconds. The main image is named after the id, so article 1 points at a1.jpg and
// a test can create or delete exactly that file.
Json serverArticle(int id, int source, qint64 dateSeconds, const std::string& headline = "")
{
    return Json{{"id", id}, {"articlesource_id", source}, {"date", dateSeconds}, {"headline", headline},
        {"images", {{"main", "http://h/a" + std::to_string(id) + ".jpg"}}}};
}

Json articleList(Json articles, Json active, Json inactive = Json::array())
{
    return Json{{"articles", std::move(articles)}, {"activesources", std::move(active)},
        {"articlesources", Json::array({Json{{"id", 1}, {"name", "News"}}})}, {"inactive", std::move(inactive)}};
}

// Without media an item is complete as soon as it is processed; with media it stays incomplete
// until it is marked.
Json feedItem(int id, const std::string& itemid, qint64 postedSeconds, bool withMedia = false)
{
    Json media = Json::array();
    if (withMedia)
        media.push_back({{"id", id * 10}, {"feeditem_id", id}, {"type", "IMG"}, {"uri", "http://h/m.jpg"}});
    return Json{{"id", id}, {"itemid", itemid}, {"posted", postedSeconds}, {"text", "t"}, {"feeditemmedias", media}};
}

class ArticleManagerTest : public ::testing::Test {
protected:
    ArticleManagerTest() { Configuration::instance().setId(7); }

    TestPlatform platform;
    // The context takes ownership and hands the object back as ContentJobs; the downcast holds
    // because the object given on the same line is a RecordedJobs. The reference lasts only as
    // long as platform, which is therefore declared first.
    RecordedJobs& jobs
        = static_cast<RecordedJobs&>(platform.context.provide<ContentJobs>(std::make_unique<RecordedJobs>()));
    ArticleManager& manager = ArticleManager::instance();

    QString articleFolder(int id) const { return manager.contentFolder() + "/images/articles/" + QString::number(id); }
    // The page files are written on the store's thread: these wait for them.
    void writePageFiles()
    {
        manager.writePageFiles();
        waitForPageFiles(manager, platform.scheduler);
    }
    // Waits first, so a write that an earlier process call or markComplete asked for is on disk
    // before the read. Content that does not parse comes back as a null Json, so the failure shows
    // in the caller's comparison.
    Json pageFile(const QString& name)
    {
        waitForPageFiles(manager, platform.scheduler);
        return JsonText::parse(TestFiles::read(manager.contentFolder() + "/" + name)).value_or(Json());
    }
    // Plays the part of a download queue that has finished everything. The folder name tells
    // markComplete which kind of record is meant; articles are keyed by number and need
    // converting, the other maps already hold text keys such as v1.
    void completeAll()
    {
        for (const auto& [id, a] : manager.articles())
            manager.markComplete("images/articles", QString::number(id));
        for (const auto& [key, v] : manager.videos())
            manager.markComplete("images/videos", key);
        for (const auto& [key, g] : manager.images())
            manager.markComplete("images/galeries", key);
        for (const auto& [key, i] : manager.socialFeedItems())
            manager.markComplete("images/feeditems", key);
    }
};

// Numeric ids are taken as they are. A text id loses its first character before conversion, so v12
// would give 12, and text that holds no number after it gives 0.
QList<qint64> ids(const Json& list, const char* key = "id")
{
    QList<qint64> out;
    for (const Json& entry : list)
        out << (entry[key].is_number() ? entry[key].get<qint64>() : QString::fromStdString(entry[key].get<std::string>()).mid(1).toLongLong());
    return out;
}

} // namespace

TEST_F(ArticleManagerTest, ArticlesAreTakenNewestFirstFromActiveSourcesOnly)
{
    // Sorted newest first, the dates run 200, 100, 50 for the entries of source 1. Article 1 is
    // therefore stored as the newer copy and then overwritten by its entry dated 100.
    const Json list = articleList(Json::array({serverArticle(1, 1, 100, "older copy"), serverArticle(2, 9, 300),
                                      serverArticle(1, 1, 200, "newer copy"), serverArticle(3, 1, 50)}),
        Json::array({1}));
    // The process calls return an error text, and an empty one means success.
    EXPECT_EQ(manager.processArticles(JsonText::dump(list)), "");
    ASSERT_EQ(manager.articles().size(), 2u);
    EXPECT_EQ(manager.getArticleByID("1")->headline(), "older copy") << "the later one in date order replaces";
    EXPECT_FALSE(manager.getArticleByID("2")) << "a source that is not active";
    EXPECT_EQ(manager.articleSources().size(), 1u);
    // Article 1 counts twice, once for each of its entries, and article 3 once; the dropped
    // article 2 queues nothing.
    EXPECT_EQ(jobs.jobs.size(), 3u) << "one main image per taken article";
}

TEST_F(ArticleManagerTest, ArticlesAndVideosWithoutADateAreDatedByTheSchedulersClock)
{
    platform.scheduler.advance(12345);
    Json undated = serverArticle(1, 1, 0);
    undated.erase("date");
    manager.processArticles(JsonText::dump(articleList(Json::array({undated}), Json::array({1}))));
    EXPECT_EQ(manager.getArticleByID("1")->date(), platform.scheduler.nowMs());
    manager.processVideo(Json{{"videos", {{{"id", 2}, {"videoid", "B"}}}}});
    EXPECT_EQ(manager.getVideoByID("v2")->date(), platform.scheduler.nowMs());
}

TEST_F(ArticleManagerTest, RetiredArticlesLeaveWithTheirFoldersAndNothingOutside)
{
    manager.processArticles(JsonText::dump(articleList(
        Json::array({serverArticle(1, 1, 100), serverArticle(2, 2, 100), serverArticle(3, 1, 100)}), Json::array({1, 2}))));
    completeAll();
    for (int id : {1, 2, 3})
        TestFiles::write(articleFolder(id) + "/a.jpg", "x");
    // From images/articles the id .. leads to the images folder, so removing a folder by that id
    // would take this file along. The file under articles/x does the same for the id x, which
    // would be a valid folder name.
    const QString outside = manager.contentFolder() + "/images/keep.jpg";
    TestFiles::write(outside, "x");
    const QString sibling = manager.contentFolder() + "/images/articles/x/keep.jpg";
    TestFiles::write(sibling, "x");

    // Article 1 is retired, source 2 is no longer active, and ids that are no numbers name nothing.
    const Json list = articleList(Json::array(), Json::array({1}), Json::array({1, "..", "../..", "x", "1/../../images"}));
    EXPECT_EQ(manager.processArticles(JsonText::dump(list)), "");
    EXPECT_FALSE(manager.getArticleByID("1"));
    EXPECT_FALSE(manager.getArticleByID("2"));
    EXPECT_TRUE(manager.getArticleByID("3"));
    EXPECT_FALSE(QDir(articleFolder(1)).exists());
    EXPECT_FALSE(QDir(articleFolder(2)).exists());
    EXPECT_TRUE(QFileInfo::exists(articleFolder(3) + "/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(sibling));
    // No write is requested here: the call that retires articles asks for it itself, and pageFile
    // waits until it is done.
    EXPECT_EQ(ids(pageFile("articles.json")["data"]["news"]), QList<qint64>({3}));
}

TEST_F(ArticleManagerTest, InactiveIdsRewriteThePageFilesOnlyWhenAStoredArticleLeaves)
{
    manager.processArticles(JsonText::dump(articleList(Json::array({serverArticle(1, 1, 100)}), Json::array({1}))));
    int writes = 0;
    QObject::connect(&manager, &ArticleManager::pageFilesWritten, [&] { ++writes; });
    struct Case {
        const char* what;
        Json inactive;
        int writes;
    };
    // The cases build on one another: the third removes article 1, so the fourth, with the same
    // list, finds nothing to remove and must not write again.
    const Case cases[] = {{"none", Json::array(), 0}, {"one never stored", Json::array({9}), 0},
        {"the stored one", Json::array({1}), 1}, {"the same again", Json::array({1}), 0}};
    for (const Case& c : cases) {
        writes = 0;
        EXPECT_EQ(manager.processArticles(JsonText::dump(articleList(Json::array(), Json::array({1}), c.inactive))), "");
        // Called only for its wait, so that a write still under way is counted for this case and
        // not for the next.
        pageFile("articles.json");
        EXPECT_EQ(writes, c.writes) << c.what;
    }
    EXPECT_FALSE(manager.getArticleByID("1"));
}

TEST_F(ArticleManagerTest, BadListsAreReportedAndKeepWhatWasMerged)
{
    struct Case {
        const char* what;
        std::function<QString(ArticleManager&, const Json&)> process;
        Json list;
    };
    const auto articles = [](ArticleManager& m, const Json& list) { return m.processArticles(JsonText::dump(list)); };
    // The value {{"id", 1}} is a list of one pair with a text key and so becomes an object, which
    // makes it the wrong kind for videos. In the third case a valid article 5 comes before the
    // number 7, so the error is met only after something was merged.
    const Case cases[] = {
        {"articles without a list", articles, Json{{"articles", "x"}, {"activesources", {1}}}},
        {"articles without active sources", articles, Json{{"articles", Json::array()}}},
        {"an article that is no object", articles,
            Json{{"articles", {serverArticle(5, 1, 10), 7}}, {"activesources", {1}}}},
        {"videos of the wrong kind", &ArticleManager::processVideo, Json{{"videos", {{"id", 1}}}}},
        {"galleries that are no list", &ArticleManager::processGalleries, Json{{"galleries", 3}}},
        {"feed items that are no list", &ArticleManager::processSocial, Json{{"feeditems", "none"}}},
        {"a social list that is no object", &ArticleManager::processSocial, Json::array()},
    };
    manager.processArticles(JsonText::dump(articleList(Json::array({serverArticle(1, 1, 100)}), Json::array({1}))));
    for (const Case& c : cases) {
        EXPECT_NE(c.process(manager, c.list), "") << c.what;
        EXPECT_TRUE(manager.getArticleByID("1")) << c.what;
    }
    EXPECT_TRUE(manager.getArticleByID("5")) << "merged before the bad entry";
}

// A since-limited list holds only what changed: it must not retire the videos it leaves out
// (it used to replace the active list, so the first refresh emptied the Videos tab).
TEST_F(ArticleManagerTest, OnlyAFullVideoListRetiresVideosAChangedListAddsAndUpdates)
{
    // The orderings 3, 1 and, further down, 2 run against the ids, so a result sorted by ordering,
    // B then C then A, cannot be mistaken for list order or id order.
    const Json a{{"id", 1}, {"videoid", "A"}, {"ordering", 3}};
    const Json b{{"id", 2}, {"videoid", "B"}, {"ordering", 1}};
    const auto listed = [&] {
        completeAll();
        writePageFiles();
        return ids(pageFile("articles.json")["data"]["videos"]);
    };
    EXPECT_EQ(manager.processVideo(Json{{"videos", {a, b}}}), "");
    EXPECT_EQ(listed(), QList<qint64>({2, 1})) << "by ordering";

    EXPECT_EQ(manager.processChangedVideos(Json{{"videos", Json::array()}}), "");
    EXPECT_EQ(listed(), QList<qint64>({2, 1})) << "nothing changed, nothing retired";

    Json renamed = a;
    renamed["title"] = "Renamed";
    const Json c{{"id", 3}, {"videoid", "C"}, {"ordering", 2}};
    EXPECT_EQ(manager.processChangedVideos(Json{{"videos", {renamed, c}}}), "");
    EXPECT_EQ(listed(), QList<qint64>({2, 3, 1})) << "a changed list adds";
    EXPECT_EQ(manager.getVideoByID("v1")->title(), "Renamed") << "and updates";

    manager.processVideo(Json{{"videos", {b}}});
    EXPECT_EQ(listed(), QList<qint64>({2})) << "a full list retires what it leaves out";
    EXPECT_EQ(manager.videos().size(), 3u) << "videos are never removed from the store";

    EXPECT_NE(manager.processVideo(Json{{"videos", 5}}), "");
}

// The stored videos stay on screen until the first full list of the process says which are
// active (an offline launch used to show an empty Videos tab).
TEST_F(ArticleManagerTest, StoredVideosAreListedUntilTheFirstFullVideoListNotHidden)
{
    // The record is built by hand and brought in as a stored file would be, so no video list from
    // the server has been seen yet. It has to be complete, or the page file would leave it out.
    auto video = std::make_shared<VideoData>();
    video->setId("v1");
    video->setComplete(true);
    // The stored form is a list whose places have fixed meanings, with the videos in the third;
    // the two before it are left empty.
    manager.restore(ObjectSerializer::write(
        {SerialValue(), SerialValue(), SerialValue::Map{{"v1", video}}}));
    ASSERT_EQ(manager.videos().size(), 1u);
    writePageFiles();
    EXPECT_EQ(pageFile("articles.json")["data"]["videos"].size(), 1u);
    manager.processChangedVideos(Json{{"videos", {{{"id", 2}, {"videoid", "B"}}}}});
    EXPECT_FALSE(manager.activeVideos()) << "a changed list does not stand for the whole";
    // An empty full list is still an answer: no video is active from now on, so the page shows
    // none although the store keeps them.
    manager.processVideo(Json{{"videos", Json::array()}});
    writePageFiles();
    EXPECT_EQ(pageFile("articles.json")["data"]["videos"], Json::array());
}

TEST_F(ArticleManagerTest, ACompleteVideoKeepsItsLocalPreviewWhenTheServerNamesOne)
{
    manager.processVideo(Json{{"videos", {{{"id", 4}, {"videoid", "Z"}}}}});
    completeAll();
    const size_t before = jobs.jobs.size();
    // Taking over the server's preview would replace the local path with a remote one and call for
    // another download. A complete video therefore keeps its preview, while plain values such as
    // the view count are still updated.
    manager.processVideo(Json{{"videos", {{{"id", 4}, {"videoid", "Z"}, {"preview", "http://h/p.jpg"}, {"viewcount", 9}}}}});
    const auto video = manager.getVideoByID("v4");
    EXPECT_EQ(video->preview(), "../content/images/videos/v4/Z.jpg");
    EXPECT_EQ(video->views(), 9);
    EXPECT_TRUE(video->complete());
    EXPECT_EQ(jobs.jobs.size(), before);
}

TEST_F(ArticleManagerTest, GalleriesWithoutImagesAreLeftAndNoGalleryIsRemoved)
{
    manager.processGalleries(Json{{"galleries", {{{"id", 1}, {"title", "One"}, {"auth_username", "u"},
                                                  {"galleryimages", {{{"file", "http://h/x.jpg"}, {"gallery_id", 1}}}}}}}});
    completeAll();
    // Both galleries come without images and are skipped as a whole: gallery 1 keeps its old
    // title, login name and complete state, and gallery 2 is not created.
    manager.processGalleries(Json{{"galleries", {{{"id", 1}, {"title", "Renamed"}, {"galleryimages", Json::array()}},
                                                 {{"id", 2}, {"title", "Empty"}, {"galleryimages", Json::array()}}}}});
    ASSERT_EQ(manager.images().size(), 1u);
    const auto gallery = manager.getGalleryByID("g1");
    EXPECT_EQ(gallery->title(), "One");
    EXPECT_TRUE(gallery->complete());
    EXPECT_EQ(gallery->authUsername(), "u");
    writePageFiles();
    EXPECT_EQ(pageFile("articles.json")["data"]["images"].size(), 1u);
}

TEST_F(ArticleManagerTest, FeedItemsOfOnePostKeepTheLargerIdAndOnlyTheFirstHundredAreTaken)
{
    // Ids 5, 9 and 7 belong to the same post. The largest id wins, which here is neither the first
    // in the list nor the newest by posting time.
    Json items = Json::array({feedItem(5, "same", 100), feedItem(9, "same", 90), feedItem(7, "same", 80),
        feedItem(3, "other", 70)});
    EXPECT_EQ(manager.processSocial(Json{{"feed", {{{"id", 1}, {"name", "F"}}}}, {"feeditems", items}}), "");
    EXPECT_EQ(manager.socialFeedItems().size(), 2u);
    EXPECT_TRUE(manager.getFeedItemByID("f9"));
    EXPECT_TRUE(manager.getFeedItemByID("f3"));

    manager.processSocial(Json{{"feeditems", Json::array()}});
    EXPECT_EQ(manager.socialFeedItems().size(), 2u) << "an empty list keeps the stored items";

    Json many = Json::array();
    for (int i = 1; i <= 130; ++i)
        many.push_back(feedItem(i, "post-" + std::to_string(i), 1000 + i));
    // The list has 130 distinct posts, and the cut goes by place in the list, not by date: items
    // 101 to 130 are newer than the rest and are still left out.
    manager.processSocial(Json{{"feeditems", many}});
    // The earlier items f9 and f3 have ids that occur again among the first hundred, so their
    // records are replaced and the total is 100, not 102.
    EXPECT_EQ(manager.socialFeedItems().size(), size_t(ArticleManager::NUM_FEEDITEMS));
    EXPECT_TRUE(manager.getFeedItemByID("f100"));
    EXPECT_FALSE(manager.getFeedItemByID("f101"));
    EXPECT_EQ(manager.socialFeed().size(), 1u) << "feeds are never removed";
}

TEST_F(ArticleManagerTest, SocialPageMixesInArticlesOnlyAboveTwoCompleteItems)
{
    manager.processArticles(JsonText::dump(articleList(Json::array({serverArticle(1, 1, 150)}), Json::array({1}))));
    struct Case {
        int completeItems;
        QList<qint64> expectedPosted;
    };
    // The article is posted at 150 seconds, which in milliseconds falls between the items at
    // 200000 and 100000. With two complete items it stays out; the third one brings it in.
    for (const Case c : {Case{2, {200000, 100000}}, Case{3, {300000, 200000, 150000, 100000}}}) {
        // Item 4 has media and is never marked, so it neither appears on the page nor counts
        // towards the complete items.
        Json items = Json::array({feedItem(1, "a", 100), feedItem(2, "b", 200), feedItem(4, "d", 50, true)});
        if (c.completeItems == 3)
            items.push_back(feedItem(3, "c", 300));
        manager.processSocial(Json{{"feeditems", items}});
        // Marked singly, because completeAll would also complete item 4 and change the count.
        manager.markComplete("images/articles", "1");
        writePageFiles();
        const Json social = pageFile("social.json");
        QList<qint64> posted;
        for (const Json& item : social["items"])
            posted << item["posted"].get<qint64>();
        EXPECT_EQ(posted, c.expectedPosted) << c.completeItems;
    }
}

TEST_F(ArticleManagerTest, PageFilesListOnlyCompleteRecordsAndSocialWaitsForContent)
{
    writePageFiles();
    const Json empty = pageFile("articles.json");
    EXPECT_EQ(empty["data"]["news"], Json::array());
    EXPECT_EQ(empty["data"]["videos"], Json::array());
    EXPECT_FALSE(QFileInfo::exists(manager.contentFolder() + "/social.json")) << "nothing to show yet";

    // Article 3 is not marked below. By date it would stand between 2 and 1, so its absence shows
    // that incomplete records are filtered out.
    manager.processArticles(JsonText::dump(articleList(
        Json::array({serverArticle(1, 1, 100), serverArticle(2, 1, 300), serverArticle(3, 1, 200)}), Json::array({1}))));
    manager.markComplete("images/articles", "1");
    manager.markComplete("images/articles", "2");
    // Marking an article complete asks for the page files by itself, so no explicit write is
    // needed before reading.
    EXPECT_EQ(ids(pageFile("articles.json")["data"]["news"]), QList<qint64>({2, 1}));
    EXPECT_TRUE(QFileInfo::exists(manager.contentFolder() + "/social.json"));
}

TEST_F(ArticleManagerTest, CleaningKeepsTheNewestHundredDistinctPostsAndDeletesTheRestsFolders)
{
    Json many = Json::array();
    for (int i = 1; i <= 100; ++i)
        many.push_back(feedItem(i, "post-" + std::to_string(i), 1000 + i));
    manager.processSocial(Json{{"feeditems", many}});
    // Items of an older list that the store still holds: a twin of post-1 and one older post.
    Json extra = Json::array({feedItem(200, "post-1", 5000), feedItem(201, "old", 10)});
    ArticleManager other;
    other.processSocial(Json{{"feeditems", extra}});
    ArticleManager::FeedItems merged = manager.socialFeedItems();
    merged.insert(other.socialFeedItems().begin(), other.socialFeedItems().end());
    // Put them together through the store, as a restored file would.
    manager.restore(ObjectSerializer::write({SerialValue(), SerialValue(), SerialValue(), SerialValue(), SerialValue(),
        [&] {
            SerialValue::Map map;
            for (const auto& [key, item] : merged)
                map.emplace_back(key, item);
            return SerialValue(std::move(map));
        }()}));
    ASSERT_EQ(manager.socialFeedItems().size(), 102u);
    for (const QString key : {"f1", "f201", "f50"})
        TestFiles::write(manager.contentFolder() + "/images/feeditems/" + key + "/m.jpg", "x");

    // The 102 items stand for 101 distinct posts. One of the two items for post-1 goes as a
    // duplicate, and f201, posted at 10, falls beyond the limit of 100 and takes its folder with
    // it.
    manager.cleanFeedItems();
    EXPECT_EQ(manager.socialFeedItems().size(), 100u);
    EXPECT_FALSE(manager.getFeedItemByID("f201")) << "the oldest goes";
    EXPECT_FALSE(QDir(manager.contentFolder() + "/images/feeditems/f201").exists());
    EXPECT_TRUE(QDir(manager.contentFolder() + "/images/feeditems/f50").exists());
    // Comparing the two null checks for inequality demands that exactly one of the items is left,
    // without fixing which.
    EXPECT_NE(manager.getFeedItemByID("f1") == nullptr, manager.getFeedItemByID("f200") == nullptr)
        << "one of the two twins stays";
}

TEST_F(ArticleManagerTest, PageFilesAreTheCompactDumpOfWhatTheyHoldAndAreNotRewrittenUnchanged)
{
    // The headline gathers quotes, a backslash, control characters and multi-byte text, so that
    // escaping is put to the test. The negative date puts this article behind the other two.
    Json odd = serverArticle(2, 1, -5, "quote \" backslash \\ tab \t bell \x07" " del \x7f" " café 😀");
    odd["images"] = {{"main", "http://h/a2.jpg"}, {"z", {{"n", 1.25}, {"u", 18446744073709551615ULL}}}, {"a", nullptr}};
    odd["category"] = Json::array({"x", 3, Json::array()});
    odd["main"] = "<p>line\r\nbreak</p>";
    manager.processArticles(JsonText::dump(articleList(
        Json::array({serverArticle(1, 1, 100, "first"), odd, serverArticle(3, 1, 100, "same date")}), Json::array({1}))));
    manager.processVideo(Json{{"videos", {{{"id", 4}, {"videoid", "V"}, {"ordering", 2}}, {{"id", 5}, {"videoid", "W"}, {"ordering", 1}}}}});
    manager.processSocial(Json{{"feed", {{{"id", 1}, {"name", "net"}}}},
        {"feeditems", {feedItem(1, "a", 50), feedItem(2, "b", 150), feedItem(3, "c", 100)}}});
    completeAll();
    QStringList announced;
    QObject::connect(&PageFiles::instance(), &PageFiles::fileChanged, [&](const QString& path) { announced << path; });
    writePageFiles();
    const QString articles = manager.contentFolder() + "/articles.json";
    const QString social = manager.contentFolder() + "/social.json";
    EXPECT_EQ(announced, QStringList({articles, social}));
    // Parsing and dumping a file again has to reproduce it byte for byte, so the written text
    // agrees with the DOM's own dump in spacing, escaping and the form of numbers.
    for (const QString& file : {articles, social}) {
        const QByteArray bytes = TestFiles::read(file);
        const auto parsed = JsonText::parse(bytes);
        ASSERT_TRUE(parsed) << file.toStdString();
        EXPECT_EQ(JsonText::dump(*parsed), bytes) << file.toStdString() << ": compact, escaped as the DOM's dump";
    }
    const Json news = pageFile("articles.json")["data"]["news"];
    EXPECT_EQ(ids(news), QList<qint64>({1, 3, 2})) << "newest first, equal dates in the store's order";
    EXPECT_EQ(news[2]["images"]["z"]["u"], 18446744073709551615ULL);
    EXPECT_EQ(ids(pageFile("articles.json")["data"]["videos"]), QList<qint64>({5, 4}));
    // At 100 seconds feed item 3 ties with articles 1 and 3. The full order is item 2 at 150, item
    // 3 and then articles 1 and 3 at 100, item 1 at 50 and article 2 at -5.
    EXPECT_EQ(ids(pageFile("social.json")["items"]), QList<qint64>({2, 3, 1, 3, 1, 2}))
        << "feed items and articles by date, items first where dates tie";

    const auto modified = QFileInfo(articles).lastModified();
    announced.clear();
    writePageFiles();
    EXPECT_EQ(announced, QStringList()) << "nothing changed, nothing announced";
    EXPECT_EQ(QFileInfo(articles).lastModified(), modified);
}

TEST_F(ArticleManagerTest, AnUnchangedCompleteArticleWithEveryFilePresentKeepsItsRecordAndQueuesNothing)
{
    const auto server = [](const std::string& headline, const std::string& inlineImage) {
        Json a = serverArticle(1, 1, 100, headline);
        a["main"] = "<p><img src=\"http://h/" + inlineImage + "\"></p>";
        a["images"] = {{"main", "http://h/a1.jpg"}, {"thumb", "t"}};
        return articleList(Json::array({a}), Json::array({1}));
    };
    struct Case {
        const char* what;
        Json again;
        std::function<void()> change;
        bool kept;
        bool completed = true; // the content queue had brought its files
    };
    const QString folder = articleFolder(1);
    const Case cases[] = {
        {"unchanged, every file present", server("h", "in.png"), [] {}, true},
        {"its main image deleted", server("h", "in.png"), [&] { QFile::remove(folder + "/a1.jpg"); }, false},
        {"its inline image deleted", server("h", "in.png"), [&] { QFile::remove(folder + "/in.png"); }, false},
        {"another headline", server("other", "in.png"), [] {}, false},
        {"another inline image", server("h", "new.png"), [] {}, false},
        {"stored incomplete", server("h", "in.png"), [] {}, false, false},
    };
    for (const Case& c : cases) {
        // Stores the base form again, since the case before may have left another headline or
        // inline image.
        manager.processArticles(JsonText::dump(server("h", "in.png")));
        if (c.completed)
            completeAll();
        for (const char* file : {"/a1.jpg", "/in.png"})
            TestFiles::write(folder + file, "x");
        const auto before = manager.getArticleByID("1");
        // Checks the set-up. The last case needs an incomplete record, and gets one because the
        // case before it left a different inline image and an incomplete record behind, so the
        // base form is stored anew.
        ASSERT_EQ(before->complete(), c.completed) << c.what;
        c.change();
        jobs.jobs.clear();
        EXPECT_EQ(manager.processArticles(JsonText::dump(c.again)), "") << c.what;
        const auto after = manager.getArticleByID("1");
        // Compares the pointers, not the contents: kept means that the very same record object
        // stays in the store.
        EXPECT_EQ(after == before, c.kept) << c.what;
        EXPECT_EQ(after->complete(), c.kept) << c.what;
        EXPECT_EQ(jobs.jobs.empty(), c.kept) << c.what;
        // A replaced record queues both images, even where only one file was missing.
        if (!c.kept)
            EXPECT_EQ(jobs.paths().size(), 2) << c.what << ": the main and the inline image";
        EXPECT_EQ(QString::fromStdString(after->images()["main"].get<std::string>()), "../content/images/articles/1/a1.jpg")
            << c.what;
        EXPECT_TRUE(after->main().contains("../content/images/articles/1/")) << c.what;
    }
}

TEST_F(ArticleManagerTest, AnUnchangedCompleteGalleryWithEveryFilePresentKeepsItsRecordAndQueuesNothing)
{
    // The first image is the same in all lists; only the title and the second image vary between
    // cases.
    const auto list = [](const std::string& title, const std::string& second) {
        return Json{{"galleries", {{{"id", 1}, {"title", title},
                                      {"galleryimages", {{{"file", "http://h/x.jpg"}, {"gallery_id", 1}, {"caption", "X"}},
                                                            {{"file", "http://h/" + second}, {"gallery_id", 1}}}}}}}};
    };
    struct Case {
        const char* what;
        Json again;
        std::function<void()> change;
        bool kept;
    };
    const QString folder = manager.contentFolder() + "/images/galeries/g1";
    const Case cases[] = {
        {"unchanged, every file present", list("One", "y.jpg"), [] {}, true},
        {"an image deleted", list("One", "y.jpg"), [&] { QFile::remove(folder + "/y.jpg"); }, false},
        {"another title", list("Two", "y.jpg"), [] {}, false},
        {"another image", list("One", "z.jpg"), [] {}, false},
    };
    for (const Case& c : cases) {
        manager.processGalleries(list("One", "y.jpg"));
        completeAll();
        for (const char* file : {"/x.jpg", "/y.jpg"})
            TestFiles::write(folder + file, "x");
        const auto before = manager.getGalleryByID("g1");
        ASSERT_TRUE(before->complete()) << c.what;
        c.change();
        jobs.jobs.clear();
        EXPECT_EQ(manager.processGalleries(c.again), "") << c.what;
        const auto after = manager.getGalleryByID("g1");
        EXPECT_EQ(after == before, c.kept) << c.what;
        EXPECT_EQ(jobs.jobs.empty(), c.kept) << c.what;
        ASSERT_EQ(after->images().size(), 2u) << c.what;
        EXPECT_EQ(after->images()[0]->caption(), "X") << c.what;
        EXPECT_EQ(after->images()[0]->file(), "../content/images/galeries/g1/x.jpg") << c.what;
    }
}

// The articles of a list are read and compared on several threads, but merged in the list's
// order: an id listed twice is compared the second time with the record its first entry left.
TEST_F(ArticleManagerTest, AnArticleListedTwiceIsComparedWithWhatItsFirstEntryLeft)
{
    const Json stored = serverArticle(1, 1, 100, "stored");
    manager.processArticles(JsonText::dump(articleList(Json::array({stored}), Json::array({1}))));
    completeAll();
    // With the record complete and its image present, an entry equal to it would be kept. That
    // makes the outcome below depend on which record the second entry is compared with.
    TestFiles::write(articleFolder(1) + "/a1.jpg", "x");
    const auto before = manager.getArticleByID("1");

    // Newest first: the changed entry, then one as stored.
    const Json twice = articleList(Json::array({stored, serverArticle(1, 1, 200, "changed")}), Json::array({1}));
    // The entry dated 200 goes first, differs from the complete record and replaces it with an
    // incomplete one. The entry dated 100 equals the original, but it is compared with that
    // replacement, so the original record does not come back.
    EXPECT_EQ(manager.processArticles(JsonText::dump(twice)), "");
    const auto after = manager.getArticleByID("1");
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->headline(), "stored");
    EXPECT_FALSE(after->complete()) << "the entry as stored came after the changed one, whose record was not complete";
}

// The store file is made on the store's thread from the records the store held when its write
// was asked for; records that turn complete meanwhile are stored by the next write.
TEST_F(ArticleManagerTest, AStoreWriteHoldsTheRecordsAsAskedAndTheNextOneWhatChangedMeanwhile)
{
    manager.processArticles(JsonText::dump(articleList(Json::array({serverArticle(1, 1, 100, "first")}), Json::array({1}))));
    manager.processVideo(Json{{"videos", {{{"id", 2}, {"videoid", "B"}}}}});
    // Reads the store file into a fresh manager after waiting for the store's thread, so the check
    // sees what is on disk and the live records stay as they are.
    const auto stored = [&] {
        manager.waitForStore();
        auto read = std::make_unique<ArticleManager>();
        read->restore(TestFiles::read(manager.local()));
        return read;
    };

    manager.saveInBackground();
    completeAll(); // while the write is under way or still to come
    const auto asked = stored();
    ASSERT_TRUE(asked->getArticleByID("1") && asked->getVideoByID("v2"));
    EXPECT_FALSE(asked->getArticleByID("1")->complete());
    EXPECT_FALSE(asked->getVideoByID("v2")->complete());
    EXPECT_TRUE(manager.getArticleByID("1")->complete() && manager.getVideoByID("v2")->complete());

    manager.saveInBackground();
    const auto next = stored();
    EXPECT_TRUE(next->getArticleByID("1")->complete());
    EXPECT_TRUE(next->getVideoByID("v2")->complete());
}

// The page files are made on the store's thread from what the store held when they were asked
// for; what changes meanwhile is written by the next write, once the one under way has ended.
TEST_F(ArticleManagerTest, APageFileWriteShowsTheStoreAsAskedAndWhatChangesMeanwhileFollows)
{
    manager.processArticles(JsonText::dump(articleList(Json::array({serverArticle(1, 1, 100, "first")}), Json::array({1}))));
    completeAll();
    writePageFiles();
    QList<bool> latest;
    QObject::connect(&manager, &ArticleManager::pageFilesWritten, [&](bool current) { latest << current; });

    manager.processArticles(JsonText::dump(articleList(Json::array({serverArticle(2, 1, 200, "second")}), Json::array({1}))));
    manager.writePageFiles();
    completeAll(); // during the write
    // A request made during a write starts no second one alongside it; it is held and carried out
    // once after the running one.
    manager.writePageFiles();
    manager.waitForStore();
    // Read directly, because pageFile would also wait for the write that follows and so hide the
    // result of the first.
    const auto asked = JsonText::parse(TestFiles::read(manager.contentFolder() + "/articles.json"));
    ASSERT_TRUE(asked);
    EXPECT_EQ(ids((*asked)["data"]["news"]), QList<qint64>({1})) << "the second was not complete when asked";

    EXPECT_EQ(ids(pageFile("articles.json")["data"]["news"]), QList<qint64>({2, 1}));
    // The flag tells whether a finished write covers the requests made so far: false for the
    // first, since a newer request was pending, and true for the one that caught up.
    EXPECT_EQ(latest, QList<bool>({false, true}))
        << "the requests during the write are written once, after it, and only that write is the latest";
}
