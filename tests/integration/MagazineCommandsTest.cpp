/*
 * Sends a page's JSON commands through a command table and checks what the user is asked and what
 * the answer then changes on the device. A download or delete command with a usable issue id only
 * opens a confirmation; the work starts when that dialog's code comes back with button 1. A test
 * therefore calls run() and then answer(), and spins the event loop where the result has to come
 * from the demo server.
 */
#include "MagazineFixture.h"

#include "bridge/AppCallCommands.h"
#include "core/DialogCodes.h"
#include "magazines/MagazineCommands.h"

namespace {

class MagazineCommandsTest : public MagazineFixture {
protected:
    MagazineCommandsTest() { MagazineCommands::install(table); }

    // The table answers true even for a command whose issue id is refused, so a refusal has to be
    // read from the dialogs and the disk. A failed ASSERT leaves only this helper, not the calling
    // test.
    void run(const char* json) { ASSERT_TRUE(table.run(Json::parse(json))); }
    // button is the position in the dialog's button list: with {"No", "Yes"}, 0 is No and 1 is
    // Yes.
    void answer(int id, int button) { platform.dialogs.answer(id, button); }

    AppCallCommands table;
};

TEST_F(MagazineCommandsTest, DownloadAsksFirstAndYesListsThePagesRecord)
{
    run(R"({"action":"downloadMagazine","name":"Tarvel Magazine #2","issueid":"TV02",
            "payload":{"issueid":"TV02","name":"Tarvel Magazine #2","cover":"cover.jpg"}})");
    const auto* ask = platform.dialogs.lastAlert(DialogCodes::MAGAZINE_DOWNLOAD);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, "CONFIRM");
    EXPECT_EQ(ask->message, "Do you want to download \n\nTarvel Magazine #2");
    EXPECT_EQ(ask->buttons, QStringList({"No", "Yes"}));

    answer(DialogCodes::MAGAZINE_DOWNLOAD, 1);
    ASSERT_TRUE(spinUntil([this] { return wentBack(); }));
    // The record is the command's payload with "path" added; nothing from the server's details is
    // mixed in.
    const Json listed = LocalMagazineManager::instance().list()["TV02"];
    EXPECT_EQ(listed, Json::parse(R"({"issueid":"TV02","name":"Tarvel Magazine #2","cover":"cover.jpg","path":"../magazines/"})"));
    EXPECT_TRUE(TestFiles::exists(issueFolder("TV02") + "/magazine.pdf"));
}

TEST_F(MagazineCommandsTest, NoStartsNothingAndALaterRequestReplacesTheFirst)
{
    run(R"({"action":"downloadMagazine","name":"One","issueid":"TV01","payload":{"name":"One"}})");
    answer(DialogCodes::MAGAZINE_DOWNLOAD, 0);
    answer(DialogCodes::ALERT, 1); // another dialog's close is not ours
    run(R"({"action":"downloadMagazine","name":"Two","issueid":"TV02","payload":{"name":"Two"}})");
    // Two requests are open under one dialog code, so the single Yes below must mean TV03 and
    // leave TV02 without a request.
    run(R"({"action":"downloadMagazine","name":"Three","issueid":"TV03","payload":{"name":"Three"}})");
    answer(DialogCodes::MAGAZINE_DOWNLOAD, 1);
    ASSERT_TRUE(spinUntil([this] { return wentBack(); }));
    EXPECT_EQ(server.requestsTo("/leafdeck/api/issues/").size(), 1u);
    EXPECT_EQ(LocalMagazineManager::instance().list().size(), 1u);
    EXPECT_TRUE(LocalMagazineManager::instance().list().contains("TV03"));
}

TEST_F(MagazineCommandsTest, DeleteAsksWithTheIssuesNameAndYesRemovesListAndFolder)
{
    LocalMagazineManager::instance().add("TV01", {{"name", "One"}});
    TestFiles::write(issueFolder("TV01") + "/magazine.pdf", "doc");
    run(R"({"action":"deleteMagazine","name":"Tarvel Magazine #1","issueid":"TV01"})");
    const auto* ask = platform.dialogs.lastAlert(DialogCodes::MAGAZINE_DELETE);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, "CONFIRM");
    EXPECT_EQ(ask->message, "Do you want to delete \n\nTarvel Magazine #1\n\nfrom this device now?");
    EXPECT_EQ(ask->buttons, QStringList({"No", "Yes"}));

    answer(DialogCodes::MAGAZINE_DELETE, 0);
    EXPECT_TRUE(TestFiles::exists(issueFolder("TV01") + "/magazine.pdf"));
    EXPECT_TRUE(LocalMagazineManager::instance().list().contains("TV01"));
    EXPECT_EQ(web->reloads, 0);

    // No command runs between the No and this Yes, so the issue asked about has to outlast the No.
    answer(DialogCodes::MAGAZINE_DELETE, 1);
    EXPECT_FALSE(QDir(issueFolder("TV01")).exists());
    EXPECT_EQ(TestFiles::read(magazines() + "/local.json"), "{}");
    EXPECT_EQ(web->reloads, 1);
}

TEST_F(MagazineCommandsTest, AnIssueIdThatIsNotOneFolderNameIsRefusedBeforeAsking)
{
    // This page lies beside the magazines folder, just where "../html" would lead from inside it.
    TestFiles::write(platform.folders.storage() + "/html/index.html", "page");
    for (const char* command : {R"({"action":"deleteMagazine","name":"x","issueid":"../html"})",
             R"({"action":"deleteMagazine","name":"x","issueid":".."})", R"({"action":"deleteMagazine","name":"x"})",
             R"({"action":"downloadMagazine","name":"x","issueid":"../html","payload":{}})"}) {
        SCOPED_TRACE(command);
        run(command);
        // Both codes are answered although no dialog is open: a refused id must not be kept for a
        // later Yes.
        answer(DialogCodes::MAGAZINE_DELETE, 1);
        answer(DialogCodes::MAGAZINE_DOWNLOAD, 1);
    }
    // A request that must not come gives no signal to wait for, hence the fixed time.
    spinFor(100);
    EXPECT_TRUE(platform.dialogs.ofKind("alert").isEmpty());
    EXPECT_TRUE(TestFiles::exists(platform.folders.storage() + "/html/index.html"));
    EXPECT_TRUE(server.requestsTo("/issues/").empty());
}

TEST_F(MagazineCommandsTest, DownloadItemFetchesThePagesAddress)
{
    // The address holds the server's origin, known only at run time, so the command is built as an
    // object instead of a literal.
    table.run({{"action", "downloadItem"}, {"path", JsonText::utf8(server.origin() + "/data/items/tarvel-theme.mp3")}});
    ASSERT_TRUE(spinUntil([this] { return platform.dialogs.lastAlert(DialogCodes::DOWNLOAD_COMPLETE) != nullptr; }));
    EXPECT_TRUE(TestFiles::exists(platform.folders.sharedDocuments() + "/Music/tarvel-theme.mp3"));
}

}
