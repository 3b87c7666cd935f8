#include "TestFiles.h"

#include "core/FolderMerge.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QDateTime STAMP = QDateTime::fromSecsSinceEpoch(1700000000);

qint64 secondsOf(const QString& path) { return QFileInfo(path).lastModified().toSecsSinceEpoch(); }
}

TEST(FolderMerge, MovesEveryFileOverTheTargetKeepsTheOthersAndRemovesTheSource)
{
    QTemporaryDir dir;
    const QString from = dir.path() + "/.demo.unpacking", to = dir.path() + "/demo";
    TestFiles::write(to + "/colors.json", "old");
    TestFiles::write(to + "/css/kept.css", "kept");
    TestFiles::write(from + "/colors.json", "new");
    TestFiles::write(from + "/css/app.css", "app");
    TestFiles::write(from + "/deep/er/.hidden", "h");
    ASSERT_TRUE(FolderMerge::moveInto(from, to, STAMP));
    EXPECT_EQ(TestFiles::read(to + "/colors.json"), "new");
    EXPECT_EQ(TestFiles::read(to + "/css/kept.css"), "kept") << "not in the archive: stays";
    EXPECT_EQ(TestFiles::read(to + "/css/app.css"), "app");
    EXPECT_EQ(TestFiles::read(to + "/deep/er/.hidden"), "h");
    EXPECT_FALSE(QDir(from).exists());
    EXPECT_EQ(secondsOf(to), STAMP.toSecsSinceEpoch()) << "the whole merge takes the stamp, not the time of its last rename";
}

TEST(FolderMerge, AnEntryThatCannotMoveIsReportedAndTheRestStillMoves)
{
    QTemporaryDir dir;
    const QString from = dir.path() + "/from", to = dir.path() + "/to";
    TestFiles::write(to + "/index.html/inside", "a folder where the archive has a file");
    TestFiles::write(from + "/index.html", "file");
    TestFiles::write(from + "/other.js", "js");
    EXPECT_FALSE(FolderMerge::moveInto(from, to, STAMP));
    EXPECT_EQ(TestFiles::read(to + "/index.html/inside"), "a folder where the archive has a file");
    EXPECT_EQ(TestFiles::read(to + "/other.js"), "js");
    EXPECT_FALSE(QDir(from).exists());
    EXPECT_EQ(secondsOf(to), 0) << "a part-merged folder must not pass for a new one";
    EXPECT_FALSE(FolderMerge::moveInto(dir.path() + "/missing", to, STAMP)) << "no folder to merge";
}
