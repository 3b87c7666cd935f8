#include "core/BackgroundQueue.h"

#include "core/AtomicFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

namespace {
std::function<bool()> writing(const QString& path, const QByteArray& bytes)
{
    return [path, bytes] { return AtomicFile::write(path, bytes); };
}
}

// Many writes of one path, each larger than the one before, so that one overtaking another
// would leave the wrong bytes; a read given after them sees the last; a write that cannot land
// says so; every result comes on the owner's thread, through its events.
TEST(BackgroundQueue, RunsItsWorkInTheOrderGivenAndHandsEachResultToItsOwnersThread)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/data.tvk";
    QDir().mkpath(dir.path() + "/blocked/data.tvk"); // a folder where the file should go
    BackgroundQueue queue;
    QList<bool> outcomes;
    QList<QThread*> threads;
    const auto outcome = [&](bool& ok) {
        outcomes << ok;
        threads << QThread::currentThread();
    };
    for (int i = 1; i <= 20; ++i)
        queue.run<bool>(writing(path, QByteArray(i * 50000, char('a' + i))), outcome);
    queue.run<bool>(writing(dir.path() + "/blocked/data.tvk", "x"), outcome);
    qsizetype readSize = -1;
    queue.run<qsizetype>([path] { return AtomicFile::read(path).value_or("").size(); }, [&](qsizetype& size) { readSize = size; });
    queue.waitForDone();
    EXPECT_TRUE(outcomes.isEmpty());
    QCoreApplication::processEvents();

    EXPECT_EQ(AtomicFile::read(path).value_or(""), QByteArray(20 * 50000, char('a' + 20)));
    EXPECT_EQ(readSize, 20 * 50000);
    ASSERT_EQ(outcomes.size(), 21);
    EXPECT_EQ(outcomes.count(true), 20);
    EXPECT_FALSE(outcomes.last());
    EXPECT_EQ(threads.count(QThread::currentThread()), 21);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

TEST(BackgroundQueue, ItsEndWaitsForTheWorkInHandAndDropsItsResult)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/data.tvk";
    {
        BackgroundQueue queue;
        queue.run<bool>(writing(path, QByteArray(4 * 1024 * 1024, 'z')), [](bool&) { ADD_FAILURE() << "no result once the queue is gone"; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(AtomicFile::read(path).value_or("").size(), 4 * 1024 * 1024);
}
