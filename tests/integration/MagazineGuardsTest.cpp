/*
 * Tests what the download refuses or puts in order when the server's answers are unusual. The
 * first fixture serves invented details that reuse a sample issue's archive and cover: a cover
 * name pointing out of its folder, and a list with an older entry. The second keeps the sample
 * data and breaks the archive's transfer, by an error status or a full disk. Both ask for an
 * issue, wait until the page goes back, and then check the disk, the list and the request log.
 */
#include "MagazineFixture.h"

#include "SmallDisk.h"

#include "core/DialogCodes.h"
#include "magazines/MagazineDownloadManager.h"

#include <QTemporaryDir>

namespace {

const QString ORIGIN_PATH = "{origin}/data/magazines/issues/";

// One entry of a details list. The path is the part shared by all issues; id and file name follow
// it, so entry("CL", "TV01.zip", ...) leads to .../issues/CL/TV01.zip, where guardedData() puts
// the archive.
Json entry(const char* id, const char* zip, const char* cover)
{
    return {{"issueid", id}, {"format", "pdf"}, {"path", ORIGIN_PATH.toStdString()}, {"zip", zip}, {"cover", cover}};
}

// The first issue's archive and cover under other ids, with details that test the download's
// guards: a cover name that climbs out of the issue folder, and details listing an older entry
// first (the last one is the issue's).
QString guardedData()
{
    static QTemporaryDir dir;
    const QString issues = dir.path() + "/magazines/issues/";
    const QString sample = TestFiles::sourcePath("server/data/magazines/issues/TV01/");
    // The archive keeps the name TV01.zip under the new id, so the entry has to name it; nothing
    // can be derived from the id alone.
    const auto put = [&](const QString& id, const Json& list) {
        TestFiles::write(issues + id + "/details.json", QByteArray::fromStdString(Json{{"issue", list}}.dump()));
        TestFiles::write(issues + id + "/TV01.zip", TestFiles::read(sample + "TV01.zip"));
        TestFiles::write(issues + id + "/cover.jpg", TestFiles::read(sample + "cover.jpg"));
    };
    // From the folder CL, "../escape.jpg" is issues/escape.jpg. That file is written below, so a
    // request for it would succeed and the test cannot pass merely because the server has nothing
    // to give.
    put("CL", Json::array({entry("CL", "TV01.zip", "../escape.jpg")}));
    put("LS", Json::array({entry("OLD", "old.zip", "old.jpg"), entry("LS", "TV01.zip", "cover.jpg")}));
    TestFiles::write(issues + "escape.jpg", "served outside the issue's folder");
    TestFiles::write(issues + "OLD/old.zip", "not the issue");
    return dir.path();
}

class MagazineGuards : public MagazineFixture {
protected:
    MagazineGuards() : MagazineFixture(guardedData()) {}

    // Refills the history first, as the wait ends when it is down to one entry; false means that
    // the page never went back in time.
    bool download(const QString& id)
    {
        web->history = {"newsstand", "issue"};
        LocalMagazineManager::instance().wait({{"issueid", JsonText::utf8(id)}});
        MagazineDownloadManager::instance().downloadIssue(id);
        return spinUntil([this] { return wentBack(); });
    }
};

TEST_F(MagazineGuards, ACoverNameThatLeavesTheIssueFolderIsNeitherFetchedNorWritten)
{
    ASSERT_TRUE(download("CL"));
    // The page has gone back already; a late request for the cover still gets time to show up.
    spinFor(200);
    EXPECT_TRUE(server.requestsTo("escape").empty());
    // The whole tree is compared: a stray escape.jpg would appear beside "CL/", and a cover.jpg
    // inside it.
    EXPECT_EQ(entries(magazines()), (std::set<QString>{"local.json", "CL/", "CL/magazine.pdf", "CL/data.json"}));
    EXPECT_TRUE(LocalMagazineManager::instance().list().contains("CL")) << "the issue itself is readable";
    EXPECT_TRUE(platform.dialogs.openProgress().empty());
}

TEST_F(MagazineGuards, TheLastEntryOfTheDetailsIsTheIssuesAndItsDetailsAreInPlaceBeforeItIsListed)
{
    ASSERT_TRUE(download("LS"));
    EXPECT_TRUE(server.requestsTo("OLD").empty()) << "the older entry's archive";
    EXPECT_EQ(zip.archives.size(), 1);
    const Json details = JsonText::parse(TestFiles::read(issueFolder("LS") + "/data.json")).value_or(Json());
    EXPECT_EQ(details["issueid"], "LS");
    EXPECT_EQ(TestFiles::read(issueFolder("LS") + "/cover.jpg"), served("magazines/issues/TV01/cover.jpg"));
    // A kill at any moment leaves a listed issue whole: its details are written first.
    const QStringList& written = platform.system.excluded;
    // The platform's record of excluded files keeps its order and so tells which file was written
    // first. The list file may occur several times, so its last position counts; if it is absent,
    // that is -1 and the check fails, since detailsAt is at least 0.
    const qsizetype detailsAt = written.indexOf(issueFolder("LS") + "/data.json");
    ASSERT_GE(detailsAt, 0);
    EXPECT_GT(written.lastIndexOf(LocalMagazineManager::file()), detailsAt)
        << "the issue was listed before its details were written";
    EXPECT_TRUE(LocalMagazineManager::instance().list().contains("LS"));
}

}

namespace {

// The sample issues, with faults in the archive's transfer.
class MagazineArchiveFaults : public MagazineFixture {
protected:
    // Leaves the history as it is: a test that calls this twice must refill it in between.
    bool download(const QString& id)
    {
        LocalMagazineManager::instance().wait({{"issueid", JsonText::utf8(id)}});
        MagazineDownloadManager::instance().downloadIssue(id);
        return spinUntil([this] { return wentBack(); });
    }
    // The download failed before anything was extracted, said so, and left nothing behind.
    void expectFailedCleanly(const QString& id)
    {
        EXPECT_TRUE(zip.archives.isEmpty()) << "an archive that did not arrive whole was extracted";
        EXPECT_FALSE(QDir(issueFolder(id) + "_tmp").exists());
        EXPECT_FALSE(QDir(issueFolder(id)).exists());
        EXPECT_FALSE(LocalMagazineManager::instance().list().contains(JsonText::utf8(id)));
        // The alert is scheduled, not shown at once, so the scheduler has to move on first.
        platform.scheduler.advance(2);
        EXPECT_NE(platform.dialogs.lastAlert(DialogCodes::MAGAZINE_ERROR_DOWNLOAD), nullptr);
        EXPECT_TRUE(platform.dialogs.openProgress().empty());
    }
};

TEST_F(MagazineArchiveFaults, AnArchiveAnsweredWithAnErrorStatusIsNotTakenForTheArchive)
{
    for (const int status : {404, 500}) {
        SCOPED_TRACE(status);
        // Removes the fault of the round before, so that only the current status is in force.
        server.clearFaults();
        server.addFault({{"path", "/data/magazines/issues/TV02/TV02.zip"}, {"status", status}});
        web->history = {"newsstand", "issue"};
        ASSERT_TRUE(download("TV02"));
        expectFailedCleanly("TV02");
    }
}

TEST_F(MagazineArchiveFaults, AnArchiveThatDoesNotFitOnTheDiskFailsTheDownload)
{
    SmallDisk disk(1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs (" << disk.error().toStdString() << "): needs root";
    // A link cannot be made where a folder already stands. Through the link only the magazines lie
    // on the small disk, and the rest of the storage keeps its room.
    QDir(magazines()).removeRecursively();
    ASSERT_TRUE(QFile::link(disk.path(), magazines()));
    // With no room left, writing the archive is what fails; the server itself answers normally.
    ASSERT_TRUE(disk.fillLeaving(0));
    ASSERT_TRUE(download("TV01"));
    expectFailedCleanly("TV01");
}

}
