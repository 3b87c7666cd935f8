#include "core/FileWriteQueue.h"

#include "core/AtomicFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

// Many writes of one path, each larger than the one before, so a later one that overtook an
// earlier one would leave the wrong bytes; and a write that cannot land reports it.
TEST(FileWriteQueue, WritesLandInTheOrderAskedAndEachReportsItsOutcome)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/data.tvk";
    QDir().mkpath(dir.path() + "/blocked/data.tvk"); // a folder where the file should go
    FileWriteQueue queue;
    QList<bool> outcomes;
    for (int i = 1; i <= 20; ++i)
        queue.write(path, QByteArray(i * 50000, char('a' + i % 26)), [&](bool ok) { outcomes << ok; });
    queue.write(dir.path() + "/blocked/data.tvk", "x", [&](bool ok) { outcomes << ok; });
    queue.waitForDone();
    EXPECT_TRUE(outcomes.isEmpty()) << "the outcomes come on the queue's own thread, through its events";
    QCoreApplication::processEvents();

    EXPECT_EQ(AtomicFile::read(path).value_or(""), QByteArray(20 * 50000, char('a' + 20 % 26)));
    ASSERT_EQ(outcomes.size(), 21);
    EXPECT_EQ(outcomes.count(true), 20);
    EXPECT_FALSE(outcomes.last());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

TEST(FileWriteQueue, ItsEndWaitsForTheWriteInFlight)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/data.tvk";
    {
        FileWriteQueue queue;
        queue.write(path, QByteArray(4 * 1024 * 1024, 'z'), [](bool) { ADD_FAILURE() << "no outcome once the queue is gone"; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(AtomicFile::read(path).value_or("").size(), 4 * 1024 * 1024);
}
