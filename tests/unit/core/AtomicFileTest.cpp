/*
 * These tests write, replace and copy real files in temporary folders and then check two things:
 * the target holds either the whole new content or the whole old one, and nothing else was left in
 * its folder. Failures are brought about by a read-only folder, a missing source, a folder in the
 * target's place and a full disk. The last test uses the inode to tell a file that was replaced
 * from one that was left alone.
 */
#include "core/AtomicFile.h"

#include "SmallDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <QTemporaryDir>

TEST(AtomicFile, WritesWholeFilesAndCreatesFolders)
{
    QTemporaryDir dir;
    // Neither a nor b exists yet; the write has to make both.
    const QString path = dir.path() + "/a/b/data.json";
    ASSERT_TRUE(AtomicFile::write(path, "{\"x\":1}"));
    EXPECT_EQ(AtomicFile::read(path).value_or(""), QByteArray("{\"x\":1}"));
    ASSERT_TRUE(AtomicFile::write(path, "2"));
    EXPECT_EQ(AtomicFile::read(path).value_or(""), QByteArray("2"));
    // Hidden files are listed too, so a forgotten temporary file would make this 2.
    EXPECT_EQ(QDir(dir.path() + "/a/b").entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/ro";
    QDir().mkpath(folder);
    ASSERT_TRUE(AtomicFile::write(folder + "/f", "old"));
    // Without write permission on the folder no new file can be made in it, though the file itself
    // could still be opened.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool wrote = AtomicFile::write(folder + "/f", "new");
    // Permissions come back before any check, so that the temporary folder can be removed at the
    // end.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!wrote) // root may write anyway
        EXPECT_EQ(AtomicFile::read(folder + "/f").value_or(""), QByteArray("old"));
    // A missing file gives no value, which callers can tell apart from an empty file.
    EXPECT_FALSE(AtomicFile::read(dir.path() + "/missing").has_value());
}

TEST(AtomicFile, ReplaceAndCopyPutTheWholeFileInPlaceAndLeaveNothingBeside)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/w/css/a.css";
    const QString big = dir.path() + "/big.bin";
    QFile out(big);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QByteArray chunk(1024 * 1024, 'b');
    for (int i = 0; i < 5; ++i) // beyond what is read whole
        out.write(chunk);
    out.close();
    ASSERT_TRUE(AtomicFile::write(dir.path() + "/src.css", "body{}"));

    // The steps share one target and run in order, each starting from what the one before left
    // there. The last has no expected bytes, so only its size of 5,242,880 is compared.
    struct Step { std::function<bool()> run; QByteArray expected; qint64 size; } steps[] = {
        {[&] { return AtomicFile::replace(target, "one"); }, "one", 3},
        {[&] { return AtomicFile::replace(target, "one"); }, "one", 3},       // same bytes: nothing written
        {[&] { return AtomicFile::replace(target, "twotwo"); }, "twotwo", 6},
        {[&] { return AtomicFile::copy(dir.path() + "/src.css", target); }, "body{}", 6},
        {[&] { return AtomicFile::copy(big, target); }, {}, 5 * chunk.size()}, // streamed
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(s.run());
        if (!s.expected.isEmpty())
            EXPECT_EQ(AtomicFile::read(target).value_or(""), s.expected);
        EXPECT_EQ(QFileInfo(target).size(), s.size);
        EXPECT_EQ(QDir(dir.path() + "/w/css").entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
    }
}

TEST(AtomicFile, AFailedCopyKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/a.css";
    ASSERT_TRUE(AtomicFile::write(target, "old"));
    EXPECT_FALSE(AtomicFile::copy(dir.path() + "/missing.css", target));
    EXPECT_EQ(AtomicFile::read(target).value_or(""), QByteArray("old"));
    // The inner folder makes folder.css non-empty and shows below that the refused copy removed
    // nothing.
    QDir().mkpath(dir.path() + "/folder.css/inner");
    EXPECT_FALSE(AtomicFile::copy(target, dir.path() + "/folder.css")) << "a folder stands in the way";
    EXPECT_TRUE(QFileInfo(dir.path() + "/folder.css/inner").isDir());
    // Folders are not listed, so the one file is a.css.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

namespace {

struct FullDiskWrite {
    const char* name;
    // The target comes first here, while AtomicFile::copy takes the source first; the copy cases
    // below swap the two.
    std::function<bool(const QString& target, const QString& source)> write;
    qint64 bytes;
};

// Every kind of write on a disk with no byte left: false, and the old file as it was.
void expectRefusedOnAFullDisk(const FullDiskWrite& w)
{
    SCOPED_TRACE(w.name);
    SmallDisk disk(4 * 1024 * 1024);
    // The skip leaves only this function, so the caller's loop goes on to the next case.
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs (" << disk.error().toStdString() << "): needs root";
    const QString target = disk.path() + "/f.json";
    // The source lies outside the small disk: the largest one, 5 MiB, would not fit on its 4 MiB,
    // and reading it must not depend on the full disk.
    const QString source = QDir::tempPath() + "/tarvel-atomicfile-source";
    ASSERT_TRUE(AtomicFile::write(source, QByteArray(w.bytes, 'n')));
    ASSERT_TRUE(AtomicFile::write(target, "{\"old\":true}"));
    // The old file has to be written before the disk is filled, or there would be nothing to keep.
    ASSERT_TRUE(disk.fillLeaving(0));
    EXPECT_FALSE(w.write(target, source)) << "a write that did not land reported success";
    EXPECT_EQ(AtomicFile::read(target).value_or(""), QByteArray("{\"old\":true}"));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "only the file and the filling";
    QFile::remove(source);
}

}

TEST(AtomicFile, AFullDiskKeepsTheOldFileAndSaysSo)
{
    const auto write = [](const QString& target, const QString& source) {
        return AtomicFile::write(target, AtomicFile::read(source).value_or(""));
    };
    const auto replace = [](const QString& target, const QString& source) {
        return AtomicFile::replace(target, AtomicFile::read(source).value_or(""));
    };
    // The sizes choose different ways through the writer, as a failure may show at once or only
    // when buffered bytes are flushed. Each case must report it.
    const FullDiskWrite cases[] = {
        {"write, smaller than a page", write, 100},
        {"write, buffered", write, 5000},
        {"write, beyond the buffer", write, 100000},
        {"replace", replace, 5000},
        {"copy, read whole", [](const QString& t, const QString& s) { return AtomicFile::copy(s, t); }, 5000},
        {"copy, streamed", [](const QString& t, const QString& s) { return AtomicFile::copy(s, t); }, 5 * 1024 * 1024},
    };
    for (const FullDiskWrite& c : cases)
        expectRefusedOnAFullDisk(c);
}

namespace {
// A rename puts a new inode in place: the same one means the file was left alone.
ino_t inodeOf(const QString& path)
{
    // A path that cannot be looked up gives 0.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}
}

// The held file is compared in chunks: a change in any chunk, the last byte's included, is
// written, and only the same bytes are left alone.
TEST(AtomicFile, ReplaceSeesAChangeInAnyChunkOfALargeFile)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/page.json";
    const qsizetype size = 200 * 1024 + 7; // several chunks and a short one
    QByteArray held(size, 'a');
    // The 26-letter pattern does not line up with the 64 KiB chunks: byte 0 is 'a' but byte 65,536
    // is 'q', as 65,536 % 26 is 16. Comparing against the wrong chunk would therefore find a
    // difference.
    for (qsizetype i = 0; i < size; ++i)
        held[i] = char('a' + i % 26);
    // '!' is not among the letters a to z, so each replaced byte really differs. The last two rows
    // agree in all the bytes they share and differ in length alone.
    struct Case { const char* name; QByteArray next; bool written; } cases[] = {
        {"the same bytes", held, false},
        {"the first byte", QByteArray(held).replace(0, 1, "!"), true},
        {"the last byte of a chunk", QByteArray(held).replace(64 * 1024 - 1, 1, "!"), true},
        {"the first byte of the next", QByteArray(held).replace(64 * 1024, 1, "!"), true},
        {"the last byte", QByteArray(held).replace(size - 1, 1, "!"), true},
        {"one byte shorter", held.left(size - 1), true},
        {"one byte longer", held + "!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the held bytes again, whatever the one before left; the inode is
        // taken after that write.
        ASSERT_TRUE(AtomicFile::write(target, held));
        const ino_t before = inodeOf(target);
        ASSERT_TRUE(AtomicFile::replace(target, c.next));
        // The new file is made while the old one still exists, so the two cannot share an inode
        // number.
        EXPECT_EQ(inodeOf(target) != before, c.written);
        EXPECT_EQ(AtomicFile::read(target).value_or(""), c.next);
    }
}
