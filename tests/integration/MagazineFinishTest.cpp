#include "MagazineFixture.h"
#include "SmallDisk.h"

#include "core/DialogCodes.h"
#include "magazines/FileExtractor.h"
#include "magazines/MagazineDownloadManager.h"

#include <QFile>

// An issue is listed only when it is whole, and nothing a kill or a full disk leaves behind keeps
// it from being fetched again.
namespace {

class MagazineFinish : public MagazineFixture {
protected:
    void download(const QString& id, const Json& record)
    {
        LocalMagazineManager::instance().wait(record);
        MagazineDownloadManager::instance().downloadIssue(id);
    }
    bool listed(const char* id) const
    {
        const auto file = JsonText::parse(TestFiles::read(magazines() + "/local.json"));
        return file && file->contains(id);
    }
};

// A kill between the folder's rename into place and its details: the folder is unfinished, so
// asking for the issue again fetches it, and only then is it listed.
TEST_F(MagazineFinish, AFolderWithoutItsDetailsIsFetchedAgainAndThenListed)
{
    TestFiles::write(issueFolder("TV02") + "/Tarvel Magazine 2.pdf", "the extracted entries, untidied");
    server.clearRequests();
    download("TV02", {{"issueid", "TV02"}, {"name", "again"}});
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(issueFolder("TV02") + "/cover.jpg"); }));
    EXPECT_EQ(server.requestsTo("/data/magazines/issues/TV02/TV02.zip").size(), 1u);
    EXPECT_TRUE(TestFiles::exists(issueFolder("TV02") + "/data.json"));
    EXPECT_TRUE(TestFiles::exists(issueFolder("TV02") + "/magazine.pdf"));
    EXPECT_FALSE(TestFiles::exists(issueFolder("TV02") + "/Tarvel Magazine 2.pdf")) << "nothing of the old folder stays";
    EXPECT_TRUE(listed("TV02"));
}

// The disk fills up while the archive is extracted: the details cannot be written, so the issue
// is not listed, the error is reported, the spinner closes, and once there is room again the
// issue can be downloaded.
TEST_F(MagazineFinish, DetailsThatCannotBeWrittenLeaveTheIssueUnlistedAndReported)
{
    SmallDisk disk(8 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.error().toStdString() << ")";
    // The magazines folder lies on the small disk.
    QDir().mkpath(platform.folders.storage());
    ASSERT_TRUE(QFile::link(disk.path(), magazines()));
    // Connected before the download manager exists, so this runs first: the disk is full from
    // the moment the extracted folder is in place.
    bool filled = false;
    const auto filling = QObject::connect(&FileExtractor::instance(), &FileExtractor::completed, [&] { filled = disk.fillLeaving(0); });

    server.clearRequests();
    download("TV02", {{"issueid", "TV02"}});
    ASSERT_TRUE(spinUntil([this] { return platform.dialogs.lastAlert(DialogCodes::MAGAZINE_ERROR_DOWNLOAD) != nullptr; }));
    ASSERT_TRUE(filled);
    EXPECT_FALSE(listed("TV02"));
    EXPECT_FALSE(LocalMagazineManager::instance().list().contains("TV02"));
    EXPECT_FALSE(QDir(issueFolder("TV02")).exists()) << "no half-finished folder stays";
    EXPECT_TRUE(platform.dialogs.openProgress().empty());
    ASSERT_TRUE(spinUntil([this] { return !server.requestsTo("applogs.json").empty(); }));
    const Json report = server.requestsTo("applogs.json").front();
    EXPECT_EQ(report["params"]["source"], "0");
    EXPECT_NE(report["params"]["stacktrace"].get<std::string>().find("data.json"), std::string::npos);

    QObject::disconnect(filling);
    disk.freeSpace();
    platform.dialogs.events.clear();
    download("TV02", {{"issueid", "TV02"}});
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(issueFolder("TV02") + "/cover.jpg"); }));
    EXPECT_TRUE(listed("TV02"));
    EXPECT_EQ(platform.dialogs.lastAlert(DialogCodes::MAGAZINE_ERROR_DOWNLOAD), nullptr);
}

}

namespace {

// Details that never come (a server that answers 503): the spinner of the request closes and the
// user is told, instead of a spinner that stays or a tap that seems to do nothing.
TEST_F(MagazineFinish, DetailsThatFailCloseTheRequestsSpinnerAndSaySo)
{
    server.addFault({{"path", "/data/leafdeck/api/issues/TV02.json"}, {"status", 503}});
    download("TV02", {{"issueid", "TV02"}});
    EXPECT_EQ(platform.dialogs.openProgress().size(), 1u);
    ASSERT_TRUE(spinUntil([this] { return platform.dialogs.lastAlert(DialogCodes::MAGAZINE_ERROR_DOWNLOAD) != nullptr; }));
    EXPECT_TRUE(platform.dialogs.openProgress().empty());
    EXPECT_FALSE(QDir(issueFolder("TV02")).exists());
}

}
