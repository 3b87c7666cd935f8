#include "CannedHttpServer.h"
#include "RecordedJobs.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "content/ArticleManager.h"
#include "content/ObjectSerializer.h"
#include "content/VideoData.h"
#include "core/Configuration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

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
            platform.scheduler.advance(ArticleManager::FINISH_POLL_MS);
            return finished;
        });
    }
    Json listedVideos()
    {
        manager.writePageFiles();
        QCoreApplication::processEvents();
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

}
