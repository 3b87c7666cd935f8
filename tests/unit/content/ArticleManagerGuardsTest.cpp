#include "CannedHttpServer.h"
#include "PageFilesWait.h"
#include "RecordedJobs.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "content/ArticleData.h"
#include "content/ArticleManager.h"
#include "content/ObjectSerializer.h"
#include "content/VideoData.h"
#include "core/Configuration.h"
#include "downloads/DownloadJob.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

namespace {

// A data run against canned lists, with two complete videos already stored.
class ArticleManagerRuns : public ::testing::Test {
protected:
    ArticleManagerRuns()
    {
        platform.useServer(server.origin());
        Configuration::instance().setId(7);
        SerialValue::Map stored;
        for (const char* key : {"v1", "v2"}) {
            auto video = std::make_shared<VideoData>();
            video->setId(key);
            video->setComplete(true);
            stored.emplace_back(key, video);
        }
        manager.restore(ObjectSerializer::write({SerialValue(), SerialValue(), SerialValue(std::move(stored))}));
        server.answer("feeds/7.json", R"({"feed":[],"feeditems":[]})");
        server.answer("galleries/7.json", R"({"galleries":[]})");
        server.answer("articles/7.json", R"({"articles":[],"activesources":[]})");
    }

    bool run()
    {
        bool finished = false;
        QObject::connect(&manager, &ArticleManager::datarunFinished, [&] { finished = true; });
        manager.startDatarun();
        return spinUntil([&] {
            platform.scheduler.advance(PageFileWriter::INTERVAL_MS);
            return finished;
        });
    }
    Json listedVideos()
    {
        manager.writePageFiles();
        waitForPageFiles(manager, platform.scheduler);
        const auto page = JsonText::parse(TestFiles::read(manager.contentFolder() + "/articles.json"));
        return page ? (*page)["data"]["videos"] : Json();
    }

    CannedHttpServer server;
    TestPlatform platform;
    RecordedJobs& jobs
        = static_cast<RecordedJobs&>(platform.context.provide<ContentJobs>(std::make_unique<RecordedJobs>()));
    ArticleManager& manager = ArticleManager::instance();
};

// The pages list the videos of the latest list; when the list could not be read, every
// complete video rather than none.
TEST_F(ArticleManagerRuns, AVideoListThatCannotBeReadListsEveryCompleteVideo)
{
    for (const char* body : {R"({"videos":5})", "not JSON", R"({"videos":[{"title":"no id"}]})"}) {
        SCOPED_TRACE(body);
        server.answer("videos/7.json", R"({"videos":[{"id":1,"videoid":"A","ordering":1}]})");
        ASSERT_TRUE(run());
        EXPECT_EQ(listedVideos().size(), 1u) << "the latest list names one";
        server.answer("videos/7.json", body);
        ASSERT_TRUE(run());
        EXPECT_EQ(listedVideos().size(), 2u);
    }
}

// The store is read on a thread of its own while the first run's lists are on their way; a list
// that comes first waits for it, else the stored records would replace what it brought. The
// store is large enough that its read ends well after the canned answers.
TEST_F(ArticleManagerRuns, ListsThatComeWhileTheStoreIsReadAreMergedIntoItsRecords)
{
    SerialValue::Map stored;
    for (int id = 1; id <= 3000; ++id) {
        auto article = std::make_shared<ArticleData>();
        article->setId(id);
        article->setArticlesourceId(1);
        article->setHeadline("stored");
        stored.emplace_back(QString::number(id), article);
    }
    TestFiles::write(manager.local(), ObjectSerializer::write({SerialValue(std::move(stored))}));
    server.answer("articles/7.json",
        R"({"articles":[{"id":1,"articlesource_id":1,"headline":"changed"}],"activesources":[1]})");
    bool finished = false;
    QObject::connect(&manager, &ArticleManager::datarunFinished, [&] { finished = true; });
    manager.init();
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    ASSERT_TRUE(manager.getArticleByID("1"));
    EXPECT_EQ(manager.getArticleByID("1")->headline(), "changed");
    EXPECT_EQ(manager.articles().size(), 3000u) << "the stored records stay beside it";
}

// A launch's run finds the stored complete articles' files in the list the store's read made of
// them: an article with every file there keeps its record, one whose inline image went before the
// launch is fetched again. A later run looks at the disk again.
TEST_F(ArticleManagerRuns, ALaunchFetchesOnlyTheFilesThatAreGoneAndALaterRunLooksAgain)
{
    const QByteArray list = R"({"activesources":[1],"articles":[
        {"id":1,"articlesource_id":1,"date":100,"headline":"a","main":"<img src=\"http://h/in1.png\">","images":{"main":"http://h/m1.jpg"}},
        {"id":2,"articlesource_id":1,"date":100,"headline":"b","main":"<img src=\"http://h/in2.png\">","images":{"main":"http://h/m2.jpg"}}]})";
    ASSERT_EQ(manager.processArticles(list), "");
    for (const char* id : {"1", "2"})
        manager.markComplete(DownloadJob::ARTICLE, id);
    ASSERT_TRUE(manager.save());
    const QString folder = manager.contentFolder() + "/" + DownloadJob::ARTICLE + "/";
    for (const char* file : {"1/m1.jpg", "1/in1.png", "2/m2.jpg"})
        TestFiles::write(folder + file, "x");
    server.answer("articles/7.json", list.toStdString());
    jobs.jobs.clear();
    bool finished = false;
    QObject::connect(&manager, &ArticleManager::datarunFinished, [&] { finished = true; });
    manager.init();
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_TRUE(manager.getArticleByID("1")->complete());
    EXPECT_FALSE(manager.getArticleByID("2")->complete());
    EXPECT_EQ(jobs.paths(), QStringList({"../content/images/articles/2/m2.jpg", "../content/images/articles/2/in2.png"}));

    QFile::remove(folder + "1/in1.png");
    jobs.jobs.clear();
    ASSERT_TRUE(run());
    EXPECT_FALSE(manager.getArticleByID("1")->complete());
    EXPECT_TRUE(jobs.paths().contains("../content/images/articles/1/in1.png"));
}

// The same for galleries: a stored complete gallery whose images are all there keeps its record
// and queues nothing.
TEST_F(ArticleManagerRuns, ALaunchQueuesOnlyTheGalleryImagesThatAreGoneAndALaterRunLooksAgain)
{
    const std::string list = R"({"galleries":[
        {"id":1,"title":"a","galleryimages":[{"file":"http://h/a.jpg","gallery_id":1}]},
        {"id":2,"title":"b","galleryimages":[{"file":"http://h/b.jpg","gallery_id":2}]}]})";
    ASSERT_EQ(manager.processGalleries(*JsonText::parse(QByteArray::fromStdString(list))), "");
    for (const char* id : {"g1", "g2"})
        manager.markComplete(DownloadJob::GALERYIMAGE, id);
    ASSERT_TRUE(manager.save());
    const QString folder = manager.contentFolder() + "/" + DownloadJob::GALERYIMAGE + "/";
    TestFiles::write(folder + "g1/a.jpg", "x");
    server.answer("galleries/7.json", list);
    jobs.jobs.clear();
    bool finished = false;
    QObject::connect(&manager, &ArticleManager::datarunFinished, [&] { finished = true; });
    manager.init();
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_EQ(jobs.paths(), QStringList({"../content/images/galeries/g2/b.jpg"}));

    QFile::remove(folder + "g1/a.jpg");
    jobs.jobs.clear();
    ASSERT_TRUE(run());
    EXPECT_TRUE(jobs.paths().contains("../content/images/galeries/g1/a.jpg"));
}

// A restart asks again only for the complete articles whose files went missing, and takes
// back from the answer only articles of a source that is still active: whether the store is read
// at once or on its own thread as a launch does.
class ArticleManagerRepair : public ArticleManagerRuns, public ::testing::WithParamInterface<bool> {};

TEST_P(ArticleManagerRepair, AsksForCompleteArticlesWithMissingFilesOfActiveSourcesOnly)
{
    SerialValue::Map stored;
    for (const auto& [id, complete] : {std::pair{1, true}, std::pair{2, false}}) {
        auto article = std::make_shared<ArticleData>();
        article->setId(id);
        article->setArticlesourceId(1);
        article->setHeadline("stored");
        article->setMain(QString("../content/images/articles/%1/main.jpg").arg(id)); // never fetched
        article->setComplete(complete);
        stored.emplace_back(QString::number(id), article);
    }
    TestFiles::write(manager.local(), ObjectSerializer::write({SerialValue(std::move(stored))}));
    server.answer("articles/7.json",
        R"({"articles":[{"id":1,"articlesource_id":1,"headline":"from a retired source"}],"activesources":[2]})");
    const bool launch = GetParam();
    if (launch)
        manager.init();
    else
        manager.load();
    const auto repair = [&] {
        for (const auto& request : server.receivedTo("articles/7.json"))
            if (request.target.find("?id=") != std::string::npos)
                return request.target.substr(request.target.find('?'));
        return std::string();
    };
    ASSERT_TRUE(spinUntil([&] { return !repair().empty(); }));
    EXPECT_EQ(repair(), "?id=1");
    if (launch)
        return; // the launch's own run retires the article with its source; the reload is what counts
    spinFor(100);
    ASSERT_TRUE(manager.getArticleByID("1"));
    EXPECT_EQ(manager.getArticleByID("1")->headline(), "stored");
    EXPECT_FALSE(manager.getArticleByID("1")->complete()) << "its files are to be fetched again";
}

INSTANTIATE_TEST_SUITE_P(StoreRead, ArticleManagerRepair, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? std::string("OnItsThread") : std::string("AtOnce"); });

}
