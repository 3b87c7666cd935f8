/*
 * Drives the article manager through whole content runs against the demo server's sample game and
 * checks what ends up in memory, in the page files, in the store and in the server's request log.
 * An App bundles a test platform with the manager; a test attaches its signal spies, calls init()
 * for the first run and advances the virtual clock by REFRESH_MS for a later one. Answers arrive
 * in real time while timers follow the virtual clock, so the run helpers move both. Spies have to
 * be attached before init(), or a signal could be missed.
 */
#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "content/ArticleManager.h"
#include "core/AtomicFile.h"
#include "core/Configuration.h"
#include "downloads/ContentDownloadManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QSignalSpy>

#include <unistd.h>


namespace {

const QString Articles = "/data/live/2/api/articles/7.json";
const QString Social = "/data/live/2/api/feeds/7.json";
const QString Videos = "/data/live/2/api/videos/7.json";
const QString Galleries = "/data/live/2/api/galleries/7.json";

// One app process against the demo server's sample game.
struct App {
    explicit App(const DemoServerProcess& server)
    {
        platform.useServer(server.origin());
        // The shipped default article image, whatever the bundle holds.
        TestFiles::write(platform.folders.install() + "/default/defaultimage.png",
            QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC"));
        Configuration::instance().setId(7);
        Configuration::instance().setIdentifier("com.tarvel.mobile.demo");
    }

    // Spins the event loop and virtual time (the page files' coalescing waits) until done.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        // Each poll moves virtual time on by one write interval, so a page file write that waits
        // for its interval comes due while real network answers are still arriving.
        return spinUntil([&] {
            platform.scheduler.advance(PageFileWriter::INTERVAL_MS);
            return done();
        }, timeoutMs);
    }
    // A run has ended and the content queue has completed after it.
    bool runAndQueueDone(QSignalSpy& finished, QSignalSpy& completed, int runs)
    {
        // runs is the total since the spies were attached, not the number of new runs: after the
        // first run the caller passes 2 for the next.
        const bool done = runUntil([&] { return finished.count() >= runs && completed.count() >= runs; });
        // The last rewrite of the page files may wait for the end of the burst.
        QCoreApplication::processEvents();
        // This order lets queued events ask for a last page write, makes that write due, waits for
        // the store's thread and then delivers what that thread posted back.
        platform.scheduler.advance(PageFileWriter::INTERVAL_MS);
        manager.waitForStore(); // the store is written on a thread of its own
        QCoreApplication::processEvents();
        return done;
    }

    TestPlatform platform;
    // Declared after platform, so instance() is called with the test platform already in place.
    ArticleManager& manager = ArticleManager::instance();
};

Json pageFile(const ArticleManager& manager, const QString& name)
{
    return JsonText::parse(TestFiles::read(manager.contentFolder() + "/" + name)).value_or(Json());
}

QString param(const Json& request, const char* name)
{
    return QString::fromStdString(request["params"].value(name, std::string("<none>")));
}

} // namespace

class ContentDatarun : public ::testing::Test {
protected:
    DemoServerProcess server;
};

TEST_F(ContentDatarun, TwoRunsThenARestartRepairsAMissingMainImage)
{
    ASSERT_TRUE(server.started());
    // Declared outside the block because it carries the first app's storage over to the second,
    // after the first app and its platform are gone.
    QTemporaryDir kept;
    {
        App app(server);
        QSignalSpy finished(&app.manager, &ArticleManager::datarunFinished);
        QSignalSpy completed(&ContentDownloadManager::instance(), &ContentDownloadManager::queueCompleted);
        app.manager.init();
        ASSERT_TRUE(app.runAndQueueDone(finished, completed, 1));

        for (const QString& list : {Articles, Videos, Galleries}) {
            const Json logged = server.requestsTo(list);
            ASSERT_EQ(logged.size(), 1u) << list.toStdString();
            // Nothing has been fetched yet, so the first run asks for everything from time 0.
            EXPECT_EQ(param(logged[0], "since"), "0");
            EXPECT_EQ(logged[0]["status"], 200);
            EXPECT_TRUE(logged[0].value("appAuth", false)) << "the app's Basic header";
        }
        // Compares the whole query, so an added or reordered parameter fails here too.
        EXPECT_EQ(server.requestsTo(Social)[0]["query"], "since=0&v=2");

        const Json articles = pageFile(app.manager, "articles.json");
        QList<int> news;
        for (const Json& a : articles["data"]["news"])
            news << a["id"].get<int>();
        EXPECT_EQ(news, QList<int>({1, 2, 3, 4, 5})) << "newest first, the inactive source left out";
        EXPECT_EQ(articles["data"]["images"].size(), 2u) << "the gallery without images is not listed";
        EXPECT_EQ(articles["data"]["videos"].size(), 3u);
        EXPECT_EQ(articles["articleSources"].size(), 3u);
        const Json social = pageFile(app.manager, "social.json");
        EXPECT_EQ(social["feeds"].size(), 2u);
        // Four distinct posts, all complete, so the five articles are mixed in.
        EXPECT_EQ(social["items"].size(), 9u);

        const auto trailer = app.manager.getVideoByID("v3");
        ASSERT_TRUE(trailer);
        EXPECT_TRUE(TestFiles::exists(app.manager.contentFolder() + "/images/videos/v3/nomaxres-demo3.jpg"))
            << "the small thumbnail stands in for the large one";
        EXPECT_TRUE(TestFiles::exists(app.manager.contentFolder() + "/images/articles/3/defaultimage.png"));
        EXPECT_TRUE(TestFiles::exists(app.manager.contentFolder() + "/images/articles/2/small icon.png"));
        EXPECT_TRUE(TestFiles::exists(app.manager.local()));

        // The refresh, five minutes later, asks only for what changed since the social list.
        const qint64 since = app.manager.lastUpdate().value_or(0) / 1000; // cut toward zero
        // With the log emptied, entry [0] below belongs to the refresh and not to the first run.
        server.clearRequests();
        app.platform.scheduler.advance(ArticleManager::REFRESH_MS);
        ASSERT_TRUE(app.runAndQueueDone(finished, completed, 2));
        // lastUpdate() counts milliseconds and the request whole seconds, so 1500999 would be sent
        // as 1500. The value was taken before the refresh, which may move lastUpdate() on.
        EXPECT_EQ(param(server.requestsTo(Articles)[0], "since"), QString::number(since));
        EXPECT_EQ(app.manager.articles().size(), 5u) << "nothing changed, nothing lost";
        EXPECT_TRUE(server.requestsTo("/images/generated/").empty()) << "files present are not fetched again";
        TestFiles::copyTree(app.platform.folders.storage(), kept.path());
    }

    // A new process on the same storage, with the first article's main image gone.
    App app(server);
    // The files have to be in place before init(), which loads the store, and the image has to be
    // gone by then for the app to find it missing.
    TestFiles::copyTree(kept.path(), app.platform.folders.storage());
    const QString mainImage = app.manager.contentFolder() + "/images/articles/1/season-three.png";
    ASSERT_TRUE(QFile::remove(mainImage));
    server.clearRequests();
    QSignalSpy loaded(&app.manager, &ArticleManager::storeLoaded);
    app.manager.init();
    ASSERT_TRUE(app.runUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(app.manager.articles().size(), 5u);
    // Waits for the file and for the record: the image may be on disk before its article is marked
    // complete.
    ASSERT_TRUE(app.runUntil([&] { return QFileInfo::exists(mainImage) && app.manager.getArticleByID("1")->complete(); }));
    bool reloaded = false;
    // The ordinary list request goes to the same path. The id and the absent Authorization header
    // single out the reload of the one article.
    for (const Json& r : server.requestsTo(Articles))
        reloaded |= param(r, "id") == "1" && !r["headers"].contains("Authorization");
    EXPECT_TRUE(reloaded) << "the missing article is asked for by id, without the header";
}

TEST_F(ContentDatarun, BrokenAndFailedListsAreReportedOrPassedOverAndTheRunEndsOnce)
{
    ASSERT_TRUE(server.started());
    App app(server);
    // With a count of 1 each fault spoils a single request, so the refresh further down gets
    // proper answers.
    server.addFault({{"path", Social.toStdString()}, {"brokenJson", true}, {"count", 1}});
    server.addFault({{"path", Videos.toStdString()}, {"status", 500}, {"count", 1}});
    server.addFault({{"path", Galleries.toStdString()}, {"status", 503}, {"count", 1}});
    QSignalSpy finished(&app.manager, &ArticleManager::datarunFinished);
    app.manager.init();
    ASSERT_TRUE(app.runUntil([&] { return finished.count() == 1; }));
    // The condition is never true, so this runs on for 300 ms, time enough for a second finish
    // signal to show up.
    app.runUntil([] { return false; }, 300);
    EXPECT_EQ(finished.count(), 1) << "two failures and the social answer finish the run once";
    EXPECT_FALSE(app.manager.working());
    EXPECT_FALSE(app.manager.lastUpdate().has_value()) << "a broken social list leaves the time";

    // The report is sent apart from the run and may reach the server after the run has ended.
    app.runUntil([&] { return !server.requestsTo("applogs.json").empty(); });
    QStringList sources;
    for (const Json& r : server.requestsTo("applogs.json"))
        sources << param(r, "source");
    EXPECT_EQ(sources, QStringList({"4"})) << "only the broken list is reported; failed requests are not";

    server.clearRequests();
    app.platform.scheduler.advance(ArticleManager::REFRESH_MS);
    ASSERT_TRUE(app.runUntil([&] { return finished.count() == 2; }));
    // The failed run set no update time, so the refresh starts from 0 again and whatever the first
    // run missed is asked for once more.
    EXPECT_EQ(param(server.requestsTo(Articles)[0], "since"), "0") << "the same since as before";
    EXPECT_TRUE(app.manager.lastUpdate().has_value());
}

TEST_F(ContentDatarun, TheRunEndsAsItsLastListIsHandledWithNoTimeGoingBy)
{
    ASSERT_TRUE(server.started());
    App app(server);
    // The social list first, the others later: the run must not wait on a timer for them.
    server.addFault({{"path", Articles.toStdString()}, {"delayMs", 200}, {"count", 1}});
    QSignalSpy finished(&app.manager, &ArticleManager::datarunFinished);
    app.manager.init();
    // This is spinUntil and not app.runUntil, which advances the scheduler: a run that waited on a
    // timer would then finish as well and the test would prove nothing.
    EXPECT_TRUE(spinUntil([&] { return finished.count() == 1; }, 10000)) << "virtual time stands still";
    EXPECT_FALSE(app.manager.working());
    server.clearFaults();
}

TEST_F(ContentDatarun, AStoreThatCannotBeWrittenStillArmsTheRefreshAndStartsTheQueue)
{
    ASSERT_TRUE(server.started());
    App app(server);
    // A folder that bears the store's own name makes the write of the store fail, without any
    // change to permissions.
    QDir().mkpath(app.manager.local()); // a folder where the file should go
    QSignalSpy finished(&app.manager, &ArticleManager::datarunFinished);
    QSignalSpy completed(&ContentDownloadManager::instance(), &ContentDownloadManager::queueCompleted);
    app.manager.init();
    ASSERT_TRUE(app.runAndQueueDone(finished, completed, 1));
    // Confirms that the write really failed; otherwise the refresh below would only show the
    // ordinary case.
    EXPECT_FALSE(QFileInfo(app.manager.local()).isFile());
    server.clearRequests();
    app.platform.scheduler.advance(ArticleManager::REFRESH_MS);
    // A second finish shows that the refresh timer was armed although the store could not be
    // written.
    ASSERT_TRUE(app.runUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(server.requestsTo(Articles).size(), 1u);
}

TEST_F(ContentDatarun, ARunWhoseFilesAreAllPresentWritesTheStoreOnceWithItsRecordsComplete)
{
    ASSERT_TRUE(server.started());
    App app(server);
    QSignalSpy finished(&app.manager, &ArticleManager::datarunFinished);
    QSignalSpy completed(&ContentDownloadManager::instance(), &ContentDownloadManager::queueCompleted);
    app.manager.init();
    ASSERT_TRUE(app.runAndQueueDone(finished, completed, 1));
    // Only the store is forced to disk; the page files and downloads are not.
    static int syncs = 0;
    // The counter is static so that the lambda can reach it without a capture, and it is set back
    // because a static keeps its value when the test is repeated in one process.
    syncs = 0;
    // Installed only after the first run, whose downloads and store writes would otherwise be
    // counted too.
    const auto previous = AtomicFile::setSyncCall([](int fd) {
        ++syncs;
        return ::fsync(fd);
    });
    app.platform.scheduler.advance(ArticleManager::REFRESH_MS);
    ASSERT_TRUE(app.runAndQueueDone(finished, completed, 2));
    AtomicFile::setSyncCall(previous);
    // runAndQueueDone() has already waited for the store's thread, so the count is final here.
    EXPECT_EQ(syncs, 1) << "the run's merge and its completions in one write";
    // A second manager restores from the file, so the checks below see what was written and not
    // what the running app holds in memory.
    ArticleManager reread;
    reread.restore(*AtomicFile::read(app.manager.local()));
    ASSERT_EQ(reread.articles().size(), 5u);
    for (const auto& [id, article] : reread.articles())
        EXPECT_TRUE(article->complete()) << id;
    for (const auto& [key, item] : reread.socialFeedItems())
        EXPECT_TRUE(item->complete()) << key.toStdString();
}

TEST_F(ContentDatarun, ARequestThatNeverAnswersEndsAtItsTimeLimit)
{
    ASSERT_TRUE(server.started());
    App app(server);
    // The answer would take 60 s and the wait below ends after 20 s, so the test can pass only
    // through the 500 ms request limit.
    server.addFault({{"path", Videos.toStdString()}, {"delayMs", 60000}, {"count", 1}});
    QSignalSpy finished(&app.manager, &ArticleManager::datarunFinished);
    app.manager.setRequestTimeoutMs(500);
    app.manager.init();
    ASSERT_TRUE(app.runUntil([&] { return finished.count() == 1; }, 20000));
    server.clearFaults();
}

// Every refresh after the first run asks with the since-time, and the demo server sends only
// what changed since: mostly nothing. An hour of refreshes must keep every list on the page files.
TEST(ContentDatarunHour, AnHourOfRefreshesKeepsEveryListAndTakesUpWhatChanged)
{
    // The test edits the video list while the server runs, so it works on a copy and leaves the
    // source tree as it is.
    QTemporaryDir data;
    TestFiles::copyTree(TestFiles::sourcePath("server/data"), data.path());
    DemoServerProcess changing(data.path());
    ASSERT_TRUE(changing.started());
    App app(changing);
    QSignalSpy finished(&app.manager, &ArticleManager::datarunFinished);
    QSignalSpy completed(&ContentDownloadManager::instance(), &ContentDownloadManager::queueCompleted);
    app.manager.init();
    ASSERT_TRUE(app.runAndQueueDone(finished, completed, 1));
    // Reads one field of each entry from the page file as text: a title is taken as it is and a
    // numeric id 3 becomes "3", so one helper serves both.
    const auto listed = [&](const char* list, const char* key) {
        QStringList out;
        const Json page = pageFile(app.manager, "articles.json");
        for (const Json& entry : page["data"][list])
            out << QString::fromStdString(entry[key].is_string() ? entry[key].get<std::string>() : entry[key].dump());
        return out;
    };
    const QStringList videos = listed("videos", "title");
    const QStringList news = listed("news", "id");
    ASSERT_EQ(videos.size(), 3);

    const QString videoList = data.path() + "/content/7/videos.json";
    // Twelve refreshes of five minutes make the hour. The change comes at the sixth, which leaves
    // refreshes on both sides of it that bring nothing new.
    constexpr int REFRESHES = 12;
    constexpr int CHANGE_AT = 6;
    QStringList renamed = videos;
    for (int refresh = 1; refresh <= REFRESHES; ++refresh) {
        if (refresh == CHANGE_AT) {
            // One video is renamed now: the next answer holds it alone.
            Json list = JsonText::parse(TestFiles::read(videoList)).value_or(Json());
            list["videos"][1]["title"] = "Renamed guide";
            // The stamp has to lie after the since-time of the next request, or the server would
            // leave the video out. It is therefore taken from the app's virtual clock, in seconds,
            // plus one.
            list["videos"][1]["modified"] = app.platform.scheduler.nowMs() / 1000 + 1;
            // Looked up by title, because the page may list the videos in another order than the
            // server's file does.
            renamed.replace(renamed.indexOf("Beginner's guide"), "Renamed guide");
            TestFiles::write(videoList, QByteArray::fromStdString(list.dump()));
        }
        app.platform.scheduler.advance(ArticleManager::REFRESH_MS);
        ASSERT_TRUE(app.runAndQueueDone(finished, completed, 1 + refresh)) << "refresh " << refresh;
        // Refreshes 1 to 5 must show the old titles and 6 to 12 the new one in the same place. An
        // answer that holds one video, or none, must not shorten the list.
        EXPECT_EQ(listed("videos", "title"), refresh >= CHANGE_AT ? renamed : videos) << "refresh " << refresh;
        EXPECT_EQ(listed("news", "id"), news) << "refresh " << refresh;
        EXPECT_EQ(listed("images", "id").size(), 2) << "refresh " << refresh;
    }
    const Json asked = changing.requestsTo(Videos);
    // One request from the first run and one from each refresh, 13 in all.
    ASSERT_EQ(asked.size(), size_t(1 + REFRESHES));
    EXPECT_NE(param(asked[1], "since"), "0") << "the refreshes ask only for changes";
}
