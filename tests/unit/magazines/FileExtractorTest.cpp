/*
 * These tests run the issue extraction against a zip extractor they control by hand, so they
 * decide when an unpacking ends and whether it succeeds. An archive lies in a folder ending in
 * "_tmp", is unpacked there, and the result then takes the same name without that ending. Signals
 * are collected in lists, and the requests the extractor received show which archive was started
 * and when.
 */
#include "ManualZipExtractor.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "magazines/FileExtractor.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
// What the extractor reported, in order: "started", "completed" or "failed" with its texts.
struct Reports {
    // Each row holds the texts of one signal: the archive alone for started, the archive and the
    // issue folder for completed, the archive and the message for failed.
    QList<QStringList> started, completed, failed;
    explicit Reports(FileExtractor& e)
    {
        QObject::connect(&e, &FileExtractor::startZipExtraction, [this](const QString& a) { started.append({a}); });
        QObject::connect(&e, &FileExtractor::completed, [this](const QString& a, const QString& f) { completed.append({a, f}); });
        QObject::connect(&e, &FileExtractor::failed, [this](const QString& a, const QString& m) { failed.append({a, m}); });
    }
};

struct Fixture {
    TestPlatform platform;
    // The context owns the extractor and this is only a reference to it, so the platform has to be
    // declared first.
    ManualZipExtractor& zip = static_cast<ManualZipExtractor&>(
        platform.context.provide<ZipExtractor>(std::make_unique<ManualZipExtractor>()));
    QString magazines = platform.folders.storage() + "/magazines";

    // For "TV01" this writes TV01_tmp/TV01.zip below the magazines folder. Two bytes are enough,
    // since the manual extractor does not open the file; it only has to exist, or add would ignore
    // it.
    QString archive(const QString& id)
    {
        const QString path = magazines + '/' + id + "_tmp/" + id + ".zip";
        TestFiles::write(path, "PK");
        return path;
    }
};
}

TEST(FileExtractor, ExtractsASecondArchiveOnlyAfterTheFirstHasFinished)
{
    Fixture f;
    FileExtractor& extractor = FileExtractor::instance();
    Reports r(extractor);
    const QString one = f.archive("TV01");
    const QString two = f.archive("TV02");
    extractor.add(one);
    extractor.add(two);
    // The first archive is passed on within add itself, while the second waits although it was
    // added too.
    ASSERT_EQ(f.zip.all.size(), 1);
    EXPECT_EQ(f.zip.all[0].archive, one);
    EXPECT_EQ(f.zip.all[0].folder, f.magazines + "/TV01_tmp");

    // The next request is made while the end of the first is being reported, so it can be checked
    // without running an event loop.
    f.zip.finishNext({{"magazine.pdf", "one"}});
    ASSERT_EQ(f.zip.all.size(), 2);
    EXPECT_EQ(f.zip.all[1].archive, two);
    f.zip.finishNext({{"magazine.pdf", "two"}});

    EXPECT_EQ(r.started.size(), 2);
    ASSERT_EQ(r.completed.size(), 2);
    EXPECT_EQ(r.completed[0][1], f.magazines + "/TV01");
    for (const char* id : {"TV01", "TV02"}) {
        EXPECT_FALSE(QDir(f.magazines + '/' + id + "_tmp").exists());
        EXPECT_TRUE(TestFiles::exists(f.magazines + '/' + id + "/magazine.pdf"));
        EXPECT_FALSE(TestFiles::exists(f.magazines + '/' + id + '/' + id + ".zip")); // the archive is gone
    }
}

TEST(FileExtractor, ReplacesAnIssueFolderThatIsThereAlready)
{
    Fixture f;
    TestFiles::write(f.magazines + "/TV01/stale.txt", "old");
    FileExtractor::instance().add(f.archive("TV01"));
    // The old file is not in the new archive; its absence shows that the folder is replaced and
    // not merged.
    f.zip.finishNext({{"fresh.txt", "new"}});
    EXPECT_FALSE(TestFiles::exists(f.magazines + "/TV01/stale.txt"));
    EXPECT_EQ(TestFiles::read(f.magazines + "/TV01/fresh.txt"), "new");
}

TEST(FileExtractor, ADamagedArchiveRemovesTheTemporaryFolderAndTheQueueGoesOn)
{
    Fixture f;
    FileExtractor& extractor = FileExtractor::instance();
    Reports r(extractor);
    extractor.add(f.archive("TV01"));
    extractor.add(f.archive("TV02"));
    // The entry is written before the failure is reported, so the temporary folder holds part of
    // an issue that must not reach the final place.
    f.zip.finishNext({{"half.pdf", "x"}}, false);
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_EQ(r.failed[0][1], "damaged archive");
    EXPECT_FALSE(QDir(f.magazines + "/TV01_tmp").exists());
    EXPECT_FALSE(QDir(f.magazines + "/TV01").exists());
    // This works only if the failure started the second archive; otherwise there would be no open
    // request to finish.
    f.zip.finishNext({{"magazine.pdf", "two"}});
    EXPECT_EQ(r.completed.size(), 1);
    EXPECT_TRUE(TestFiles::exists(f.magazines + "/TV02/magazine.pdf"));
}

TEST(FileExtractor, IgnoresAMissingArchiveAndOtherTickets)
{
    Fixture f;
    FileExtractor& extractor = FileExtractor::instance();
    extractor.add({});
    extractor.add(f.magazines + "/TV09_tmp/TV09.zip");
    EXPECT_TRUE(f.zip.all.empty());
    extractor.add(f.archive("TV01"));
    // The manual extractor counts its tickets from 1, so 999 belongs to none of its requests and
    // the unpacking of TV01 must stay open.
    emit f.zip.finished(999, true, {}, 0); // another user of the extractor, e.g. the template queue
    EXPECT_TRUE(extractor.busy());
}
