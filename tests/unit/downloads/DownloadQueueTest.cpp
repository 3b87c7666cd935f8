#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "downloads/ContentDownloadManager.h"
#include "downloads/DownloadJob.h"
#include "downloads/ProgressDialogManager.h"
#include "downloads/SystemDownloadManager.h"

#include <QFile>

#include <gtest/gtest.h>

// The content queue against an in-process server whose gate holds every transfer until the
// test lets it end.
class ContentQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.get("/f/.*", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.path, "image/png"); });
        server.get("/missing/.*", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.get("/stall/.*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "image/png", [](size_t, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.is_writable();
            });
        });
        server.start();
        QObject::connect(&queue, &ContentDownloadManager::itemComplete,
            [this](const QString& type, const QString& id) { marked << type + ":" + id; });
        QObject::connect(&queue, &ContentDownloadManager::queueCompleted, [this] { ++completions; });
        QObject::connect(&queue, &ContentDownloadManager::firstCompleted, [this] { ++firsts; });
    }

    DownloadJob* job(const QString& path, const char* type = DownloadJob::ARTICLE, const QString& owner = "a1",
        qint64 stamp = 0)
    {
        auto* j = new DownloadJob(server.origin() + path, type, owner);
        if (stamp)
            j->setTimestamp(stamp);
        return j;
    }

    void addArticles(int n, const QString& owner = "a1")
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(queue.add(job(QString("/f/%1.png").arg(i), DownloadJob::ARTICLE, owner)));
    }

    bool waitFor(const std::function<bool()>& done) { return spinUntil(done, 10000); }

    LocalHttpServer server;
    TestPlatform platform;
    ContentDownloadManager& queue = ContentDownloadManager::instance();
    QStringList marked;
    int completions = 0;
    int firsts = 0;
};

TEST_F(ContentQueue, AnIdleEmptyQueueCompletesAtOnceAndOnlyTheFirstTimeStartsTheRest)
{
    queue.checkQueue();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(firsts, 1);
    queue.checkQueue();
    EXPECT_EQ(completions, 1) << "once between two flushes";
    platform.scheduler.advance(2000);
    queue.checkQueue();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(firsts, 1);
}

TEST_F(ContentQueue, RunsTenAtATimeAndCompletesOnceAfterTheLastEnd)
{
    server.closeGate();
    addArticles(25);
    queue.checkQueue();
    EXPECT_EQ(queue.running(), 10);
    EXPECT_EQ(queue.waiting(), 15);
    ASSERT_TRUE(waitFor([&] { return server.inFlight() == 10; })) << "ten real connections, not six";
    EXPECT_EQ(server.peakInFlight(), 10);

    server.release(1);
    ASSERT_TRUE(waitFor([&] { return queue.done() == 1; }));
    EXPECT_EQ(queue.running(), 10) << "each end starts one more";
    EXPECT_EQ(queue.waiting(), 14);
    EXPECT_EQ(completions, 0);

    server.openGate();
    ASSERT_TRUE(waitFor([&] { return completions > 0; }));
    spinFor(100);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(queue.done(), 25u);
    EXPECT_LE(server.peakInFlight(), 10);
}

TEST_F(ContentQueue, TotalCountsTheBatchMinusOne)
{
    server.closeGate();
    addArticles(20);
    queue.checkQueue();
    EXPECT_EQ(queue.total(), 19u);
    server.openGate();
}

TEST_F(ContentQueue, WaitingJobsAreTakenNewestStampFirst)
{
    const QList<QPair<QString, qint64>> jobs{{"g1", 1}, {"f9", 900}, {"f5", 500}, {"f7", 700}, {"g2", 1}};
    for (const auto& [owner, stamp] : jobs) {
        DownloadJob* j = job("/f/" + owner + ".png", DownloadJob::FEEDITEM, owner, stamp);
        TestFiles::write(j->local(), "present"); // skipped jobs report in the order they are taken
        queue.add(j);
    }
    queue.checkQueue();
    EXPECT_EQ(marked.mid(0, 3), (QStringList{"images/feeditems:f9", "images/feeditems:f7", "images/feeditems:f5"}));
    EXPECT_EQ(marked.size(), 5);
}

TEST_F(ContentQueue, RefusesWhatCannotRun)
{
    EXPECT_FALSE(queue.add(new DownloadJob("", DownloadJob::ARTICLE, "1")));
    EXPECT_FALSE(queue.add(new DownloadJob("a.png", DownloadJob::ARTICLE, "1"))) << "five characters or fewer";
    EXPECT_FALSE(queue.add(new DownloadJob("http://h.test/dir/", DownloadJob::ARTICLE, "1"))) << "no file name";
    EXPECT_FALSE(queue.add(new DownloadJob("http://h.test/x.png", DownloadJob::ARTICLE, "../x"))) << "owner leaves";
    EXPECT_EQ(queue.waiting(), 0);
}

TEST_F(ContentQueue, DuplicatesAreRefusedWhileWaitingAndSkippedWhenPresent)
{
    server.closeGate();
    EXPECT_TRUE(queue.add(job("/f/x.png")));
    EXPECT_FALSE(queue.add(job("/f/other/x.png"))) << "same page path waiting";
    queue.checkQueue();
    ASSERT_EQ(queue.running(), 1);
    DownloadJob* second = job("/f/x.png");
    const QString local = second->local();
    EXPECT_TRUE(queue.add(second)) << "the first one runs: accepted";
    server.openGate();
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    EXPECT_TRUE(QFile::exists(local));
    EXPECT_EQ(server.requests(), 1) << "the second found the file and made no transfer";
    EXPECT_EQ(queue.done(), 2u);
}

TEST_F(ContentQueue, AnAllPresentBatchCompletesWithoutTransferOrDialog)
{
    for (int i = 0; i < 30; ++i) {
        DownloadJob* j = job(QString("/f/%1.png").arg(i), DownloadJob::FEEDITEM, QString("f%1").arg(i % 3));
        TestFiles::write(j->local(), "present");
        queue.add(j);
    }
    queue.checkQueue();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(queue.done(), 30u);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_TRUE(platform.dialogs.events.isEmpty());
    EXPECT_EQ(marked.count("images/feeditems:f0"), 10);
    EXPECT_EQ(marked.count("images/feeditems:f2"), 10);
}

TEST_F(ContentQueue, OnlyAWholeFileAtItsPathWhenTheQueuePassesCountsAsPresent)
{
    struct Case {
        const char* what;
        bool presentWhenQueued;
        std::function<void(const QString& local)> beforePass;
        bool fetched;
    };
    const Case cases[] = {
        {"a whole file", true, [](const QString&) {}, false},
        {"no file", false, [](const QString&) {}, true},
        {"a file deleted after it was queued", true, [](const QString& local) { QFile::remove(local); }, true},
        {"only a transfer's partial file beside it", false,
            [](const QString& local) { TestFiles::write(local + ".a1b2c3", "par"); }, true},
        {"a file that came after it was queued", false, [](const QString& local) { TestFiles::write(local, "present"); },
            false},
    };
    QStringList locals;
    int i = 0;
    for (const Case& c : cases) {
        const DownloadTarget target(server.origin() + QString("/f/case%1.png").arg(i), DownloadJob::ARTICLE, QString::number(i));
        if (c.presentWhenQueued)
            TestFiles::write(target.local(), "present");
        locals << target.local();
        ASSERT_TRUE(queue.add(target)) << c.what;
        ++i;
    }
    i = 0;
    for (const Case& c : cases)
        c.beforePass(locals[i++]);
    queue.checkQueue();
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    EXPECT_EQ(firsts, 1) << "the first completion follows the last of them";
    i = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(TestFiles::read(locals[i]), c.fetched ? QString("/f/case%1.png").arg(i).toUtf8() : "present") << c.what;
        EXPECT_EQ(marked.count("images/articles:" + QString::number(i)), 1) << c.what;
        ++i;
    }
    EXPECT_EQ(queue.done(), 5u);
}

TEST_F(ContentQueue, AnErrorWhileStartingEndsTheLoopAndTheNextCheckGoesOn)
{
    for (int i = 0; i < 3; ++i) {
        DownloadJob* j = job(QString("/f/%1.png").arg(i), DownloadJob::FEEDITEM, QString("f%1").arg(i), 100 - i);
        TestFiles::write(j->local(), "present");
        queue.add(j);
    }
    bool thrown = false;
    QObject::connect(&queue, &ContentDownloadManager::itemComplete, [&] {
        if (!std::exchange(thrown, true))
            throw std::runtime_error("an item step failed");
    });
    EXPECT_NO_THROW(queue.checkQueue()) << "the loop ends quietly";
    EXPECT_EQ(queue.waiting(), 2) << "the loop ended at the error";
    EXPECT_EQ(completions, 0);
    queue.checkQueue();
    EXPECT_EQ(queue.waiting(), 0) << "the queue still starts its jobs";
    EXPECT_EQ(marked, QStringList({"images/feeditems:f0", "images/feeditems:f1", "images/feeditems:f2"}));
    EXPECT_EQ(completions, 1);
}

TEST_F(ContentQueue, AnItemIsCompleteWhenNoJobOfItRunsEvenIfOneStillWaits)
{
    server.closeGate("/slow/");
    queue.add(job("/f/first.png", DownloadJob::ARTICLE, "A", 1000));
    for (int i = 0; i < 9; ++i)
        queue.add(job(QString("/slow/fill%1.png").arg(i), DownloadJob::COVER, "", 900));
    queue.add(job("/slow/second.png", DownloadJob::ARTICLE, "A", 1));
    int waitingAtMark = -1;
    QObject::connect(&queue, &ContentDownloadManager::itemComplete, [&] {
        if (waitingAtMark < 0)
            waitingAtMark = queue.waiting();
    });
    queue.checkQueue();
    ASSERT_TRUE(waitFor([&] { return !marked.isEmpty(); }));
    EXPECT_EQ(marked, QStringList{"images/articles:A"});
    EXPECT_EQ(waitingAtMark, 1) << "the article's second job still waited";
    server.openGate();
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    EXPECT_EQ(marked.count("images/articles:A"), 2);
}

struct MarkCase {
    const char* name;
    const char* type;
    QString owner;
    QString path;
    QString mark; // empty: nothing marked
};

class ContentQueueMarks : public ContentQueue, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(ContentQueueMarks, MarkTheOwnerOfEachKind)
{
    const MarkCase& c = GetParam();
    queue.add(job(c.path, c.type, c.owner));
    queue.checkQueue();
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    EXPECT_EQ(marked, c.mark.isEmpty() ? QStringList{} : QStringList{c.mark});
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContentQueueMarks,
    ::testing::Values(MarkCase{"Article", DownloadJob::ARTICLE, "12", "/f/a.png", "images/articles:12"},
        MarkCase{"ArticleWithoutId", DownloadJob::ARTICLE, "", "/f/a.png", ""},
        MarkCase{"Gallery", DownloadJob::GALERYIMAGE, "g3", "/f/a.png", "images/galeries:g3"},
        MarkCase{"Video", DownloadJob::VIDEO, "v4", "/f/a.png", "images/videos:v4"},
        MarkCase{"FailedFeedItem", DownloadJob::FEEDITEM, "f5", "/missing/a.png", "images/feeditems:f5"},
        MarkCase{"Cover", DownloadJob::COVER, "", "/f/a.png", ""},
        MarkCase{"DownloadsImage", DownloadJob::DOWNLOADS, "", "/f/a.png", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentQueue, JobsAddedAfterCompletionAndNotStartedAreDroppedByTheFlush)
{
    queue.checkQueue();
    ASSERT_TRUE(queue.completed());
    queue.add(job("/f/late.png"));
    platform.scheduler.advance(1999);
    EXPECT_EQ(queue.waiting(), 1);
    platform.scheduler.advance(1);
    EXPECT_EQ(queue.waiting(), 0);
    EXPECT_FALSE(queue.completed());
    EXPECT_EQ(queue.total(), 0u);
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(ContentQueue, JobsStartedAfterCompletionDoNotCompleteAgain)
{
    queue.checkQueue();
    queue.add(job("/f/late.png"));
    queue.checkQueue();
    ASSERT_TRUE(waitFor([&] { return queue.done() == 1; }));
    EXPECT_EQ(completions, 1);
}

TEST_F(ContentQueue, AStalledTransferEndsAtItsTimeLimitAndFreesItsSlot)
{
    queue.setTimeoutMs(300);
    queue.add(job("/stall/a.png", DownloadJob::ARTICLE, "a1", 100));
    queue.checkQueue();
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    EXPECT_EQ(queue.running(), 0);
    EXPECT_EQ(marked, QStringList{"images/articles:a1"});
}

TEST_F(ContentQueue, TheProgressDialogFollowsTheBatch)
{
    server.closeGate();
    addArticles(3);
    queue.checkQueue();
    const auto shown = platform.dialogs.ofKind("progress");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Updating content");
    EXPECT_EQ(shown[0].message, "Please wait");
    EXPECT_FALSE(shown[0].spinner);
    server.openGate();
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    const auto updates = platform.dialogs.ofKind("progressUpdate");
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_DOUBLE_EQ(updates.first().fraction, 0.0);
    EXPECT_DOUBLE_EQ(updates.last().fraction, 1.0) << "2 done of a total of 2";
    for (const auto& u : updates)
        EXPECT_LE(u.fraction, 1.0);
    EXPECT_TRUE(platform.dialogs.openProgress().isEmpty()) << "gone at completion";
    EXPECT_EQ(ProgressDialogManager::instance().target(), nullptr);
}

TEST(ProgressDialogManager, TitlesTheSystemQueueAndShowsOnlyOnUpdate)
{
    TestPlatform platform;
    ProgressDialogManager& dialog = ProgressDialogManager::instance();
    dialog.setTarget(&SystemDownloadManager::instance());
    EXPECT_TRUE(platform.dialogs.events.isEmpty()) << "made, not shown";
    dialog.update();
    ASSERT_EQ(platform.dialogs.ofKind("progress").size(), 1);
    EXPECT_EQ(platform.dialogs.ofKind("progress")[0].title, "Updating system");
    dialog.setTarget(&SystemDownloadManager::instance());
    EXPECT_EQ(platform.dialogs.ofKind("dismiss").size(), 0) << "the same target changes nothing";
    dialog.setTarget(&ContentDownloadManager::instance());
    EXPECT_EQ(platform.dialogs.ofKind("dismiss").size(), 1) << "the earlier dialog goes first";
    dialog.setTarget(nullptr);
    dialog.update();
    EXPECT_EQ(platform.dialogs.ofKind("progress").size(), 1);
}

TEST(ProgressDialogManager, FractionOfOddBatches)
{
    EXPECT_DOUBLE_EQ(ProgressDialogManager::fraction(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(ProgressDialogManager::fraction(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(ProgressDialogManager::fraction(5, 19), 5.0 / 19);
    EXPECT_DOUBLE_EQ(ProgressDialogManager::fraction(20, 19), 1.0);
}
