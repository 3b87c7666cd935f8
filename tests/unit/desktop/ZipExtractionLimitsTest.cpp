#include "TestFiles.h"
#include "ZipBuilder.h"

#include "platform/desktop/LibarchiveZipExtractor.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An archive may unpack only so much: a zip bomb or an endless entry fails the extraction at
// its limit instead of filling the disk.
namespace {

constexpr qint64 KiB = 1024;

struct LimitCase {
    const char* name;
    QList<qint64> entries; // the size of each entry, zeros (deflate makes them tiny)
    ZipExtractor::Limits limits;
    bool ok;
};

class ZipExtractionLimits : public ::testing::TestWithParam<LimitCase> {};

}

TEST_P(ZipExtractionLimits, AnArchivePastALimitFails)
{
    const LimitCase& c = GetParam();
    QTemporaryDir dir;
    ZipBuilder zip;
    for (int i = 0; i < c.entries.size(); ++i)
        zip.file(QString("part%1.bin").arg(i), QByteArray(c.entries[i], '\0'));
    const QString archive = dir.path() + "/bomb.zip";
    ASSERT_TRUE(zip.write(archive));
    const auto r = LibarchiveZipExtractor::unpack(archive, dir.path() + "/out", c.limits);
    EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
    if (!c.ok)
        EXPECT_TRUE(r.error.contains("limit")) << r.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipExtractionLimits,
    ::testing::Values(LimitCase{"WithinBoth", {300 * KiB, 300 * KiB}, {512 * KiB, 1024 * KiB}, true},
        LimitCase{"AFileExactlyAtItsLimit", {512 * KiB}, {512 * KiB, 512 * KiB}, true},
        // 8 MiB of zeros is a few kilobytes of archive: the announced size is refused at once.
        LimitCase{"OneFileTooLarge", {300 * KiB, 8 * 1024 * KiB}, {512 * KiB, 64 * 1024 * KiB}, false},
        LimitCase{"EachFileWithinButTogetherTooMuch", {400 * KiB, 400 * KiB, 400 * KiB}, {512 * KiB, 1024 * KiB}, false}),
    [](const auto& info) { return std::string(info.param.name); });
