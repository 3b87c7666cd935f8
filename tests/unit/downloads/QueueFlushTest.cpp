#include "TestPlatform.h"

#include "downloads/ContentDownloadManager.h"
#include "downloads/DownloadJob.h"

#include <gtest/gtest.h>

// A flush forgets the batch whole: a page path that waited in it may be asked for again.
TEST(QueueFlush, APagePathThatWaitedInAFlushedBatchIsTakenAgain)
{
    TestPlatform platform;
    ContentDownloadManager& queue = ContentDownloadManager::instance();
    const auto job = [] { return new DownloadJob("http://127.0.0.1:9/f/x.png", DownloadJob::ARTICLE, "a1"); };
    ASSERT_TRUE(queue.add(job()));
    EXPECT_FALSE(queue.add(job())) << "the same page path while the first waits";
    queue.flush();
    EXPECT_EQ(queue.waiting(), 0);
    EXPECT_TRUE(queue.add(job())) << "the flushed job no longer waits";
    EXPECT_EQ(queue.waiting(), 1);
}
