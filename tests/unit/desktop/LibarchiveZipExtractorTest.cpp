/*
 * Unpacks small archives built in memory and checks what ends up on disk and what the extractor
 * reports. The ZipExtraction fixture writes the archive beside the target folder, starts the
 * extraction, spins until the finished signal arrives and hands its values back as one Extraction.
 * Parameterised suites reuse it for entries that try to leave the target and for damaged archives.
 * The full-disk test works without the fixture, because it needs a target on a small mounted disk.
 */
#include "TestFiles.h"
#include "TestPlatform.h"
#include "SmallDisk.h"
#include "ZipBuilder.h"

#include "platform/desktop/LibarchiveZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Every path below root, relative, files and links alike.
QStringList treeOf(const QString& root)
{
    QStringList out;
    // Links are listed but not entered, since the iterator isn't told to follow them. A link that
    // leads out of the tree therefore shows up as one path.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The defaults can't be mistaken for a good report: refused starts at -1, whereas a run that
// refused nothing gives 0.
struct Extraction {
    bool ok = false;
    QString error;
    int refused = -1;
    Qt::HANDLE thread = nullptr;
};

class ZipExtraction : public ::testing::Test {
protected:
    // The target folder sits two levels down, so climbing entries have somewhere to land.
    QString target() const { return root.path() + "/storage/templates/demo"; }

    Extraction extract(const QByteArray& archive)
    {
        const QString file = root.path() + "/storage/templates/demo.zip";
        TestFiles::write(file, archive);
        Extraction result;
        bool finished = false;
        // Connected without a context object, so the lambda runs directly on whichever thread
        // emits the signal. That makes the recorded thread id that of the emitter.
        QObject::connect(&extractor, &ZipExtractor::finished, [&](int, bool ok, const QString& error, int refused) {
            result = {ok, error, refused, QThread::currentThreadId()};
            finished = true;
        });
        extractor.extract(file, target());
        EXPECT_TRUE(spinUntil([&] { return finished; }));
        // The archive has to go before the tree is examined: "storage/templates/demo.zip" is
        // outside "storage/templates/demo/", so ZipSlip would count it as an escaped file.
        QFile::remove(file);
        return result;
    }

    QTemporaryDir root;
    LibarchiveZipExtractor extractor;
};

}

TEST_F(ZipExtraction, UnpacksFilesAndFoldersReplacingWhatIsThereAndReportsOnTheCallingThread)
{
    TestFiles::write(target() + "/colors.json", "old");
    // Not in the archive, so it shows that unpacking replaces single files and doesn't clear the
    // folder first.
    TestFiles::write(target() + "/kept.txt", "kept");
    const auto r = extract(ZipBuilder()
                               .file("colors.json", R"({"a":"#fff"})")
                               .folder("css/")
                               .file("css/main.css", "body{}")
                               .file("deep/er/page.html", "<p>")
                               .bytes());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.refused, 0);
    EXPECT_EQ(r.thread, QThread::currentThreadId());
    EXPECT_EQ(TestFiles::read(target() + "/colors.json"), R"({"a":"#fff"})");
    EXPECT_EQ(TestFiles::read(target() + "/css/main.css"), "body{}");
    EXPECT_EQ(TestFiles::read(target() + "/deep/er/page.html"), "<p>");
    EXPECT_EQ(TestFiles::read(target() + "/kept.txt"), "kept");
}

// One archive with an entry that must not be written as asked; refused is the number of entries
// the extractor should report as turned down.
struct HostileCase {
    const char* name;
    ZipBuilder archive;
    int refused;
};

class ZipSlip : public ZipExtraction, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(ZipSlip, WritesNothingOutsideTheFolderAndTheRestOfTheArchive)
{
    const HostileCase& c = GetParam();
    // Copied because the parameter is const and another entry is added to it.
    ZipBuilder archive = c.archive;
    // Added last, so finding it on disk proves that unpacking went on after the refused entry.
    archive.file("good.txt", "good");
    const auto r = extract(archive.bytes());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.refused, c.refused);
    EXPECT_EQ(TestFiles::read(target() + "/good.txt"), "good");
    // Only the target folder (and what the test itself made) exists below the root.
    QStringList outside;
    // The three folders leading to the target are allowed, as is everything inside it; any other
    // path has escaped.
    for (const QString& path : treeOf(root.path()))
        if (!path.startsWith("storage/templates/demo/") && path != "storage/templates/demo"
            && path != "storage" && path != "storage/templates")
            outside << path;
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
    for (const QString& path : treeOf(target()))
        EXPECT_FALSE(QFileInfo(target() + "/" + path).isSymLink()) << path.toStdString();
    // This path lies outside the temporary root, where the tree listing can't see it.
    EXPECT_FALSE(QFileInfo::exists("/tmp/tarvel-zipslip-absolute.txt"));
}

// Both climbing names would land in storage/escaped.txt: two levels up from demo, or into css and
// three levels up. That is still below the temporary root, where the listing finds them. In
// SymlinkOut only the link counts as refused, hence 1 for two entries.
INSTANTIATE_TEST_SUITE_P(Entries, ZipSlip,
    ::testing::Values(HostileCase{"DotDot", ZipBuilder().file("../../escaped.txt", "x"), 1},
        HostileCase{"DotDotInside", ZipBuilder().file("css/../../../escaped.txt", "x"), 1},
        HostileCase{"Absolute", ZipBuilder().file("/tmp/tarvel-zipslip-absolute.txt", "x"), 1},
        HostileCase{"Backslashes", ZipBuilder().file("..\\..\\escaped.txt", "x"), 1},
        // The link is refused, so "out/" below it becomes a plain folder inside the target.
        HostileCase{"SymlinkOut", ZipBuilder().symlink("out", "../../..").file("out/escaped.txt", "x"), 1},
        HostileCase{"SymlinkAbsolute", ZipBuilder().symlink("etc", "/etc"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZipExtraction, ALinkAlreadyInTheFolderIsNotFollowed)
{
    QDir().mkpath(target());
    QDir().mkpath(root.path() + "/elsewhere");
    // The link is in place before unpacking, so here the danger comes from the disk and not from
    // an archive entry. Following it would put main.css into elsewhere.
    ASSERT_TRUE(QFile::link(root.path() + "/elsewhere", target() + "/css"));
    const auto r = extract(ZipBuilder().file("css/main.css", "body{}").bytes());
    EXPECT_TRUE(QDir(root.path() + "/elsewhere").isEmpty());
    EXPECT_EQ(r.refused, 1);
}

struct DamagedCase {
    const char* name;
    QByteArray bytes;
};

class ZipDamaged : public ZipExtraction, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(ZipDamaged, IsReportedAsFailed)
{
    const auto r = extract(GetParam().bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

// A zip keeps its central directory after the entries, so the first 40 bytes hold neither that nor
// the whole of a.txt.
INSTANTIATE_TEST_SUITE_P(Archives, ZipDamaged,
    ::testing::Values(DamagedCase{"NotAZip", "<html>not found</html>"}, DamagedCase{"Empty", ""},
        DamagedCase{"Truncated", ZipBuilder().file("a.txt", QByteArray(50000, 'a')).file("b.txt", "b").bytes().left(40)}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills during the unpacking: the extraction fails, whichever entry meets it.
TEST(ZipExtractionOnAFullDisk, IsReportedAsFailed)
{
    QByteArray text;
    // Since 7919 % 26 is 15, each letter is 15 places after the last, wrapping round: a, p, e, t.
    // The largest product, 99999 * 7919, still fits an int.
    for (int i = 0; i < 100000; ++i)
        text += char('a' + (i * 7919) % 26);
    QTemporaryDir dir;
    const QString archive = dir.path() + "/t.zip";
    TestFiles::write(archive, ZipBuilder().file("colors.json", text.left(5000)).file("page.html", text).bytes());
    // With 0 or 4096 bytes left even the 5000 bytes of colors.json don't fit. With 20000 they do,
    // and the 100000 bytes of page.html are what fills the disk.
    for (const qint64 left : {qint64(0), qint64(4096), qint64(20000)}) {
        SCOPED_TRACE(left);
        SmallDisk disk(4 * 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs (" << disk.error().toStdString() << "): needs root";
        ASSERT_TRUE(disk.fillLeaving(left));
        LibarchiveZipExtractor extractor;
        // Empty until the signal arrives, which keeps "not reported yet" apart from "reported as
        // failed".
        std::optional<bool> ok;
        QObject::connect(&extractor, &ZipExtractor::finished, [&](int, bool done, const QString&, int) { ok = done; });
        extractor.extract(archive, disk.path() + "/demo");
        ASSERT_TRUE(spinUntil([&] { return ok.has_value(); }));
        EXPECT_FALSE(*ok) << "an unpacking that ran out of space reported success";
    }
}
