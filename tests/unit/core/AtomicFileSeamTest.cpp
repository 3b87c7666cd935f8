#include "core/AtomicFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts a sync call in for one test and the real one back after it.
class SyncSpy {
public:
    explicit SyncSpy(AtomicFile::SyncCall call) : earlier_(AtomicFile::setSyncCall(call)) { files().clear(); }
    ~SyncSpy() { AtomicFile::setSyncCall(earlier_); }

    // The files synced, by their inode (the temporary file may have no name yet).
    static QList<ino_t>& files()
    {
        static QList<ino_t> synced;
        return synced;
    }
    static ino_t inodeOf(int fd)
    {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
    }
    static int record(int fd)
    {
        files().append(inodeOf(fd));
        return ::fsync(fd);
    }
    static int failing(int fd)
    {
        files().append(inodeOf(fd));
        errno = EIO;
        return -1;
    }

private:
    AtomicFile::SyncCall earlier_;
};

QStringList entries(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

}

TEST(AtomicFileSync, AWriteForcesTheNewFileToDiskBeforeItTakesThePlace)
{
    SyncSpy spy(SyncSpy::record);
    QTemporaryDir dir;
    const QString path = dir.path() + "/user.json";
    ASSERT_TRUE(AtomicFile::write(path, "one"));
    ASSERT_EQ(SyncSpy::files().size(), 1);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(SyncSpy::files()[0], st.st_ino) << "the file that took the place was synced";
    EXPECT_EQ(AtomicFile::read(path).value_or(""), "one");
}

TEST(AtomicFileSync, ReplaceAndCopyAreNotForcedToDisk)
{
    SyncSpy spy(SyncSpy::record);
    QTemporaryDir dir;
    ASSERT_TRUE(AtomicFile::replace(dir.path() + "/a.css", "body{}"));
    ASSERT_TRUE(AtomicFile::copy(dir.path() + "/a.css", dir.path() + "/b.css"));
    EXPECT_TRUE(SyncSpy::files().isEmpty());
}

TEST(AtomicFileSync, AFailedSyncFailsTheWriteAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/user.json";
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    SyncSpy spy(SyncSpy::failing);
    EXPECT_FALSE(AtomicFile::write(path, "new"));
    EXPECT_EQ(SyncSpy::files().size(), 1);
    EXPECT_EQ(AtomicFile::read(path).value_or(""), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{"user.json"}) << "no temporary file left";
}

namespace {

// A device that hands out some bytes and then fails a read, or that has room for some bytes only.
class FaultyDevice : public QIODevice {
public:
    enum Fault { ReadError, ShortWrite, WriteError };
    FaultyDevice(Fault fault, qint64 goodBytes) : fault_(fault), left_(goodBytes) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // One failed read, then the end: a copy that reads past the error ends rather than hangs.
        if (fault_ != ReadError || failed_)
            return fault_ == ReadError ? 0 : -1;
        if (left_ == 0) {
            failed_ = true;
            return -1;
        }
        const qint64 n = qMin(max, left_);
        memset(data, 'r', size_t(n));
        left_ -= n;
        return n;
    }
    // Room for left_ more bytes: a short write takes what fits, a failing one takes nothing.
    qint64 writeData(const char*, qint64 size) override
    {
        if (size > left_ && fault_ == WriteError)
            return -1;
        const qint64 n = qMin(size, left_);
        left_ -= n;
        return n;
    }

private:
    Fault fault_;
    qint64 left_;
    bool failed_ = false;
};

}

TEST(AtomicFileStream, ACopyEndsFalseAtAReadErrorOrAShortWrite)
{
    const QByteArray bytes(200 * 1024, 'b'); // several rounds of the copy's buffer
    QBuffer source;
    source.setData(bytes);
    QBuffer target;
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly));
    EXPECT_TRUE(AtomicFile::stream(source, target));
    EXPECT_EQ(target.data(), bytes);

    FaultyDevice failingRead(FaultyDevice::ReadError, 100 * 1024);
    ASSERT_TRUE(failingRead.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QBuffer sink;
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    EXPECT_FALSE(AtomicFile::stream(failingRead, sink)) << "a read error after 100 KiB";

    for (const auto fault : {FaultyDevice::ShortWrite, FaultyDevice::WriteError}) {
        source.seek(0);
        FaultyDevice full(fault, 100 * 1024);
        ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        EXPECT_FALSE(AtomicFile::stream(source, full)) << (fault == FaultyDevice::ShortWrite ? "short write" : "write error");
    }
}
