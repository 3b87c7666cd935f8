#include "core/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(AtomicFile, WritesWholeFilesAndCreatesFolders)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a/b/data.json";
    ASSERT_TRUE(AtomicFile::write(path, "{\"x\":1}"));
    EXPECT_EQ(AtomicFile::read(path).value_or(""), QByteArray("{\"x\":1}"));
    ASSERT_TRUE(AtomicFile::write(path, "2"));
    EXPECT_EQ(AtomicFile::read(path).value_or(""), QByteArray("2"));
    EXPECT_EQ(QDir(dir.path() + "/a/b").entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/ro";
    QDir().mkpath(folder);
    ASSERT_TRUE(AtomicFile::write(folder + "/f", "old"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool wrote = AtomicFile::write(folder + "/f", "new");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!wrote) // root may write anyway
        EXPECT_EQ(AtomicFile::read(folder + "/f").value_or(""), QByteArray("old"));
    EXPECT_FALSE(AtomicFile::read(dir.path() + "/missing").has_value());
}
