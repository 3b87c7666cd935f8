#include "core/AtomicFile.h"
#include "core/FileReplacement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, 'a');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}
}

// Parts cut anywhere, against a file held before or none: the file ends with exactly the parts'
// bytes, written (a new file renamed in place) only when they differ, nothing left beside it.
TEST(FileReplacement, WritesOnlyFromADifferenceOnAndKeepsAFileOfTheSameBytes)
{
    const QByteArray held = pattern(150 * 1024 + 5);
    const auto cut = [](const QByteArray& bytes, std::vector<qsizetype> sizes) {
        std::vector<QByteArray> parts;
        qsizetype at = 0;
        for (const qsizetype n : sizes) {
            parts.push_back(bytes.mid(at, n));
            at += n;
        }
        parts.push_back(bytes.mid(at));
        return parts;
    };
    const QByteArray changedLate = QByteArray(held).replace(100 * 1024, 1, "!");
    struct Case {
        const char* name;
        std::optional<QByteArray> old;
        std::vector<QByteArray> parts;
        bool written;
    } cases[] = {
        {"no file before", std::nullopt, cut(held, {1000, 70000}), true},
        {"the same bytes, cut elsewhere", held, cut(held, {1, 65536, 3, 40000}), false},
        {"the same bytes, one part", held, {held}, false},
        {"a change in a later part", held, cut(changedLate, {64 * 1024, 64 * 1024}), true},
        {"a change in the part's middle", held, cut(changedLate, {90 * 1024}), true},
        {"a change in the first byte", held, cut(QByteArray(held).replace(0, 1, "!"), {10}), true},
        {"shorter: a prefix of the file", held, cut(held.left(held.size() - 1), {50000}), true},
        {"longer: the file and more", held, cut(held + "tail", {held.size()}), true},
        {"nothing, where a file was", held, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.path() + "/content/articles.json";
        if (c.old)
            ASSERT_TRUE(AtomicFile::write(target, *c.old));
        const ino_t before = inodeOf(target);
        QByteArray expected;
        bool written = false;
        {
            FileReplacement file(target);
            for (const QByteArray& part : c.parts) {
                file.append(part);
                expected += part;
            }
            written = file.finish();
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(inodeOf(target) == before, !c.written) << "a file left alone keeps its inode";
        EXPECT_EQ(AtomicFile::read(target).value_or("<none>"), expected);
        EXPECT_EQ(QDir(dir.path() + "/content").entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file left";
    }
}

// A replacement given up before its end leaves the old file as it was, and nothing beside it.
TEST(FileReplacement, OneNotFinishedLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/social.json";
    ASSERT_TRUE(AtomicFile::write(target, "old bytes"));
    {
        FileReplacement file(target);
        file.append("new bytes, and more");
    }
    EXPECT_EQ(AtomicFile::read(target).value_or(""), QByteArray("old bytes"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
