/*
 * Follows an issue from the page's request to its finished folder, against the demo server:
 * details, archive, extraction, list entry and cover. A test hands the page's record to the list
 * manager, asks the download manager for the issue and spins the event loop until the page's
 * history shrinks, a file appears or an alert is shown. It then compares the folders, the list,
 * the dialogs and the server's request log. Derived fixtures send the same download through other
 * server data: details with unusable ids, and signed archives.
 */
#include "MagazineFixture.h"
#include "PublishingTool.h"
#include "TestSigningKey.h"

#include "core/DialogCodes.h"
#include "magazines/MagazineDownloadManager.h"

#include <QTemporaryDir>

namespace {

// The inherited constructors let the derived suites start the server on a data folder of their
// own.
class MagazineDownload : public MagazineFixture {
protected:
    using MagazineFixture::MagazineFixture;
    // Asks for the issue as the newsstand page does, and waits until the page went back.
    void download(const QString& id, const Json& record)
    {
        // The record goes first, so that it is already waiting when the download ends and the
        // issue is listed with it.
        LocalMagazineManager::instance().wait(record);
        MagazineDownloadManager::instance().downloadIssue(id);
    }
    // Met as soon as the history is down to one entry. A test that downloads more than once must
    // refill web->history, or this returns at once for the next issue.
    bool finished() { return spinUntil([this] { return wentBack(); }); }
};

TEST_F(MagazineDownload, PutsTheIssueInItsFolderListsItAndGoesBack)
{
    struct Case {
        const char* id;
        // Compared as a whole set, so an entry too many fails just as a missing one does; a
        // trailing "/" marks a folder.
        std::set<QString> folder;
    };
    const Case cases[] = {
        // A folder holding the PDF under another name, and the macOS resource folder.
        {"TV01", {"magazine.pdf", "data.json", "cover.jpg"}},
        // The PDF of another name at the top.
        {"TV02", {"magazine.pdf", "notes.txt", "data.json", "cover.jpg"}},
        // Another format (an HTML issue with a folder of its own): the entries stay as extracted.
        {"TV03", {"index.html", "page2.html", "artbook/", "artbook/book.css", "artbook/harbour.svg", "data.json",
                     "cover.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The previous issue used up the one step back, so each round needs a fresh history to
        // wait on.
        web->history = {"newsstand", "issue"};
        download(c.id, {{"issueid", c.id}, {"name", "from the page"}});
        ASSERT_TRUE(finished());
        EXPECT_EQ(entries(issueFolder(c.id)), c.folder);
        EXPECT_FALSE(QDir(issueFolder(c.id) + "_tmp").exists());
        // Read right after the wait, without another one: the cover has to be on the disk before
        // the page goes back.
        EXPECT_EQ(TestFiles::read(issueFolder(c.id) + "/cover.jpg"), served(QString("magazines/issues/%1/cover.jpg").arg(c.id)));
        const Json details = JsonText::parse(TestFiles::read(issueFolder(c.id) + "/data.json")).value_or(Json());
        EXPECT_EQ(details["issueid"], c.id);
        EXPECT_EQ(details["description"].is_string(), true); // members the app does not read reach the pages
        const Json listed = LocalMagazineManager::instance().list()[c.id];
        // The list keeps the name the page sent, while data.json above holds the server's details.
        EXPECT_EQ(listed["name"], "from the page");
        EXPECT_EQ(listed["path"], "../magazines/");
        EXPECT_TRUE(platform.dialogs.openProgress().empty());
    }
    // The document itself, moved up out of its folder.
    const QByteArray pdf = TestFiles::read(issueFolder("TV01") + "/magazine.pdf");
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
}

// A spinner from the request on, as a slow server may take seconds for the first byte; then the
// download's own progress, then the extraction.
TEST_F(MagazineDownload, ShowsASpinnerUntilTheFirstByteThenTheDownloadThenTheExtractionDialog)
{
    download("TV01", {{"issueid", "TV01"}});
    // Taken before the event loop spins again, so no answer can have been handled yet; this is
    // what proves that the spinner belongs to the request.
    const auto early = platform.dialogs.ofKind("progress");
    ASSERT_EQ(early.size(), 1) << "shown at the request, before any answer";
    EXPECT_TRUE(early[0].spinner);
    ASSERT_TRUE(finished());
    const auto shown = platform.dialogs.ofKind("progress");
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].title, "Downloading");
    EXPECT_EQ(shown[1].title, "Downloading");
    EXPECT_EQ(shown[1].message, "Downloading issue\nDo not exit until complete");
    EXPECT_FALSE(shown[1].spinner);
    EXPECT_EQ(shown[2].title, "Extracting");
    EXPECT_EQ(shown[2].message, "Extracting Issue");
    EXPECT_TRUE(shown[2].spinner);
    const auto updates = platform.dialogs.ofKind("progressUpdate");
    ASSERT_FALSE(updates.isEmpty());
    // Updates are matched by the id of the second dialog, so progress sent to a spinner does not
    // count. One update at exactly 1.0 is enough; how many come before it depends on the pieces in
    // which the data arrives.
    bool fullSeen = false;
    for (const auto& u : updates)
        fullSeen = fullSeen || (u.id == shown[1].id && u.fraction == 1.0);
    EXPECT_TRUE(fullSeen);
}

TEST_F(MagazineDownload, ABrokenTransferRemovesTheTemporaryFolderAndTellsTheUser)
{
    // The fault holds for one answer, and it strikes the archive alone: the details still arrive,
    // so the download gets as far as its temporary folder.
    server.addFault({{"path", "/data/magazines/issues/TV02/TV02.zip"}, {"truncate", true}, {"count", 1}});
    download("TV02", {{"issueid", "TV02"}});
    ASSERT_TRUE(finished());
    EXPECT_FALSE(QDir(issueFolder("TV02") + "_tmp").exists());
    EXPECT_FALSE(QDir(issueFolder("TV02")).exists());
    EXPECT_TRUE(platform.dialogs.openProgress().empty());
    // The page has gone back but the alert is still only scheduled; it shows once advance() moves
    // the fake scheduler on.
    EXPECT_EQ(platform.dialogs.lastAlert(DialogCodes::MAGAZINE_ERROR_DOWNLOAD), nullptr);
    platform.scheduler.advance(2);
    const auto* alert = platform.dialogs.lastAlert(DialogCodes::MAGAZINE_ERROR_DOWNLOAD);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Error downloading issue!");
    EXPECT_EQ(alert->message, "An error occured while downloading the issue. Please retry!");
    EXPECT_FALSE(LocalMagazineManager::instance().list().contains("TV02"));
    // The cut archive must never reach the extractor.
    EXPECT_TRUE(zip.archives.isEmpty());
}

TEST_F(MagazineDownload, ARetryWritesExactlyTheArchiveOverWhatAnEarlierAttemptLeft)
{
    // 5000 bytes under the very name the new download writes to. Appending to them, or leaving
    // their tail behind a shorter archive, would make the bytes handed to the extractor differ
    // from the served file.
    TestFiles::write(issueFolder("TV02") + "_tmp/TV02.zip", QByteArray(5000, 'x')); // a stopped app's leftover
    download("TV02", {{"issueid", "TV02"}});
    ASSERT_TRUE(finished());
    ASSERT_EQ(zip.archives.size(), 1);
    EXPECT_EQ(zip.archives[0], served("magazines/issues/TV02/TV02.zip"));
    EXPECT_TRUE(TestFiles::exists(issueFolder("TV02") + "/magazine.pdf"));
}

TEST_F(MagazineDownload, TwoIssuesOneAfterTheOtherKeepTheirOwnDetailsAndRecords)
{
    download("TV01", {{"issueid", "TV01"}, {"name", "first"}});
    // Asked for while the first issue is still under way: the event loop has not spun between the
    // two calls, so both records wait at the same time.
    download("TV02", {{"issueid", "TV02"}, {"name", "second"}});
    // Three entries leave room for two steps back, one for each issue; a size of 1 means that both
    // have ended. With the fixture's two entries the first issue alone would meet the wait.
    web->history = {"a", "b", "c"};
    ASSERT_TRUE(spinUntil([this] { return web->history.size() == 1; }));
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(issueFolder("TV02") + "/cover.jpg"); }));
    // The highest number of extractions that ran at the same moment: the second archive waits for
    // the first.
    EXPECT_EQ(zip.mostAtOnce, 1);
    const Json& list = LocalMagazineManager::instance().list();
    EXPECT_EQ(list["TV01"]["name"], "first");
    EXPECT_EQ(list["TV02"]["name"], "second");
    for (const char* id : {"TV01", "TV02"}) {
        const Json details = JsonText::parse(TestFiles::read(issueFolder(id) + "/data.json")).value_or(Json());
        EXPECT_EQ(details["issueid"], id);
        EXPECT_TRUE(TestFiles::exists(issueFolder(id) + "/magazine.pdf"));
    }
}

TEST_F(MagazineDownload, AnIssueOnTheDeviceAlreadyIsNotFetchedAgain)
{
    TestFiles::write(issueFolder("TV01") + "/magazine.pdf", "mine");
    // The details file is what makes the folder count as finished; a folder with only its document
    // is fetched again.
    TestFiles::write(issueFolder("TV01") + "/data.json", R"({"issueid":"TV01"})");
    server.clearRequests();
    download("TV01", {{"issueid", "TV01"}});
    // The details are asked for even so, and this request is the sign that the manager has looked
    // at the issue. The fixed wait after it leaves time for an archive request that should not
    // come.
    ASSERT_TRUE(spinUntil([this] { return server.requestsTo("/leafdeck/api/issues/TV01.json").size() == 1; }));
    spinFor(300);
    EXPECT_TRUE(server.requestsTo("/data/magazines/issues/").empty());
    EXPECT_TRUE(platform.dialogs.openProgress().empty()) << "the spinner of the request has gone";
    EXPECT_TRUE(platform.dialogs.ofKind("alert").isEmpty());
    EXPECT_EQ(TestFiles::read(issueFolder("TV01") + "/magazine.pdf"), "mine");
}

// A kill between writing an issue's details and listing it: asked again, it is listed, not fetched.
TEST_F(MagazineDownload, AFinishedIssueThatAKillLeftUnlistedIsListedWhenAskedAgain)
{
    TestFiles::write(issueFolder("TV01") + "/magazine.pdf", "finished");
    TestFiles::write(issueFolder("TV01") + "/data.json", R"({"issueid":"TV01"})");
    server.clearRequests();
    download("TV01", {{"issueid", "TV01"}, {"name", "first"}});
    // Waits on the list itself, since being listed is the result wanted here and no archive is
    // transferred.
    ASSERT_TRUE(spinUntil([] { return LocalMagazineManager::instance().list().contains("TV01"); }));
    EXPECT_EQ(LocalMagazineManager::instance().list()["TV01"]["name"], "first");
    EXPECT_TRUE(server.requestsTo("/data/magazines/issues/").empty());
    EXPECT_EQ(TestFiles::read(issueFolder("TV01") + "/magazine.pdf"), "finished");
}

TEST_F(MagazineDownload, ADamagedArchiveClosesTheSpinnerAndTheNextIssueGoesOn)
{
    // The extractor fails for this archive name only, so the transfer itself succeeds and the
    // error arises at the extraction.
    zip.damaged = {"TV01.zip"};
    download("TV01", {{"issueid", "TV01"}});
    download("TV02", {{"issueid", "TV02"}});
    // The details may answer in either order; each issue ends its own way.
    ASSERT_TRUE(finished());
    // The history has one step to give, so finished() is met by whichever issue ends first. The
    // cover stands for the end of TV02 and the alert for the end of TV01; both are needed before
    // the checks.
    ASSERT_TRUE(spinUntil([this] { return TestFiles::exists(issueFolder("TV02") + "/cover.jpg"); }));
    ASSERT_TRUE(spinUntil([this] { return platform.dialogs.lastAlert(DialogCodes::MAGAZINE_ERROR_DOWNLOAD) != nullptr; }));
    EXPECT_FALSE(QDir(issueFolder("TV01") + "_tmp").exists());
    EXPECT_FALSE(QDir(issueFolder("TV01")).exists());
    EXPECT_FALSE(LocalMagazineManager::instance().list().contains("TV01"));
    EXPECT_TRUE(LocalMagazineManager::instance().list().contains("TV02"));
    EXPECT_TRUE(platform.dialogs.openProgress().empty());
}

TEST_F(MagazineDownload, AMissingCoverStillClosesTheDialogAndGoesBack)
{
    // Only the cover fails. By then the document is in its folder, so the issue stays and the road
    // ends as usual, with the cover missing.
    server.addFault({{"path", "/data/magazines/issues/TV02/cover.jpg"}, {"status", 404}});
    download("TV02", {{"issueid", "TV02"}});
    ASSERT_TRUE(finished());
    EXPECT_TRUE(platform.dialogs.openProgress().empty());
    EXPECT_TRUE(TestFiles::exists(issueFolder("TV02") + "/magazine.pdf"));
    EXPECT_FALSE(TestFiles::exists(issueFolder("TV02") + "/cover.jpg"));
}

TEST_F(MagazineDownload, IdsThatAreNotOneFolderNameTouchNothing)
{
    // Seen from the magazines folder, "../keep" is this folder, ".." is the whole storage and ""
    // is the magazines folder itself, so a delete that joined the id unchecked would remove far
    // more than an issue.
    TestFiles::write(platform.folders.storage() + "/keep/file.txt", "k");
    server.clearRequests();
    for (const char* id : {"..", "../keep", "", "a/b"}) {
        MagazineDownloadManager::instance().downloadIssue(id);
        MagazineDownloadManager::instance().deleteIssue(id);
    }
    MagazineDownloadManager::instance().deleteIssue("../keep");
    spinFor(200);
    EXPECT_TRUE(server.requestsTo("/issues/").empty());
    EXPECT_TRUE(TestFiles::exists(platform.folders.storage() + "/keep/file.txt"));
    EXPECT_TRUE(QDir(magazines()).exists());
}

TEST_F(MagazineDownload, DeletingRemovesTheIssueFolderAndAMissingOneIsIgnored)
{
    TestFiles::write(issueFolder("TV01") + "/magazine.pdf", "doc");
    MagazineDownloadManager::instance().deleteIssue("TV01");
    // TV09 has no folder; the call must return quietly and leave the rest alone.
    MagazineDownloadManager::instance().deleteIssue("TV09");
    EXPECT_FALSE(QDir(issueFolder("TV01")).exists());
    EXPECT_TRUE(QDir(magazines()).exists());
}

// Issue details whose own id names the archive's folder: each request id below is answered with
// that id, and only one safe path element may become part of an address.
const std::pair<const char*, Json> DETAILS_IDS[] = {
    {"X1", ".."}, {"X2", "../TV01"}, {"X3", "a/b"}, {"X4", ""}, {"X5", Json::object()}, {"X9", "X9"},
};

// Writes one details file for each request id and returns the folder for the server to run on. The
// folder is static because the server reads from it after this function has returned;
// QTemporaryDir removes it when the program ends.
QString dataWithDetailsIds()
{
    static QTemporaryDir dir;
    for (const auto& [request, id] : DETAILS_IDS) {
        // No issue.zip is written anywhere, so even the usable id X9 gets no further than asking
        // for its archive.
        const Json details = {{"issue", {{{"issueid", id}, {"path", "{origin}/data/magazines/issues/"}, {"zip", "issue.zip"}}}}};
        TestFiles::write(dir.path() + "/magazines/issues/" + request + "/details.json", QByteArray::fromStdString(details.dump()));
    }
    return dir.path();
}

class MagazineDetails : public MagazineDownload {
protected:
    // The data is written while the base's argument is evaluated, thus before the server starts.
    MagazineDetails() : MagazineDownload(dataWithDetailsIds()) {}
};

TEST_F(MagazineDetails, AnIssueIdInTheDetailsThatIsNotOnePathElementFetchesNoArchive)
{
    for (const auto& [request, id] : DETAILS_IDS) {
        SCOPED_TRACE(request);
        server.clearRequests();
        download(request, {{"issueid", request}});
        // Once the details have been asked for, the wait below gives the app time to handle the
        // answer and, for X9, to ask for the archive and fail.
        ASSERT_TRUE(spinUntil([&] { return !server.requestsTo(QString("/api/issues/") + request).empty(); }));
        spinFor(200);
        const bool safe = std::string(request) == "X9";
        // For X1 with "..", safe is false and the log must be empty; for X9, safe is true and it
        // must hold the archive's request. The log is cleared at the start of each round, so a
        // round sees only its own requests.
        EXPECT_EQ(server.requestsTo("/data/magazines/").empty(), !safe) << id.dump();
        EXPECT_FALSE(QDir(issueFolder(request) + "_tmp").exists());
        // Holds for X9 as well, whose archive does not exist on the server.
        EXPECT_FALSE(QDir(issueFolder(request)).exists());
    }
}

// The sample data published by tarvel-package, its issue archives signed; one for the suite.
PublishingTool& publisher()
{
    static PublishingTool tool;
    return tool;
}

// The sample is published on the first call and the same path is returned from then on. An empty
// path means that publishing failed.
QString publishedData()
{
    static const QString folder = publisher().publishedSample();
    return folder;
}

class SignedMagazineDownload : public MagazineDownload {
protected:
    SignedMagazineDownload() : MagazineDownload(publishedData()) {}
    // Checked here because a failed ASSERT in SetUp keeps the test body from running, which a
    // constructor cannot do. Without it an empty path would start the server on its plain sample
    // data, and the test would fail for a misleading reason.
    void SetUp() override { ASSERT_FALSE(publishedData().isEmpty()); }
};

// An issue's pages run in the web view: with a key set, an archive without a valid signature is
// never unpacked, and the user is told as for any failed download.
TEST_F(SignedMagazineDownload, WithAKeyOnlyASignedArchiveIsUnpacked)
{
    // A real key that did not sign the archives: the signature is well formed but belongs to
    // someone else.
    const TestSigningKey otherKey;
    // The case that succeeds must stay last. It leaves a finished TV02 on the device, and a
    // finished issue is not fetched again, so a case after it would test nothing.
    const struct {
        const char* name;
        QString key;
        bool dropSignature;
        bool unpacked;
    } cases[] = {
        {"signed by another key", otherKey.publicKeyBase64(), false, false},
        {"no signature", publisher().publicKey(), true, false},
        {"signed by the publisher's key", publisher().publicKey(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key changes between downloads within one process, so it has to take effect for the
        // next download.
        platform.settings.packageKey = c.key;
        // Drops the alert of the case before, which would otherwise satisfy the wait for this one.
        platform.dialogs.events.clear();
        if (c.dropSignature)
            server.addFault({{"path", "/data/magazines/issues/TV02/TV02.zip.sig"}, {"status", 404}});
        web->history = {"newsstand", "issue"};
        download("TV02", {{"issueid", "TV02"}});
        if (c.unpacked)
            ASSERT_TRUE(finished());
        else
            ASSERT_TRUE(spinUntil([this] { return platform.dialogs.lastAlert(DialogCodes::MAGAZINE_ERROR_DOWNLOAD) != nullptr; }));
        EXPECT_EQ(LocalMagazineManager::instance().list().contains("TV02"), c.unpacked);
        EXPECT_EQ(QDir(issueFolder("TV02")).exists(), c.unpacked);
        EXPECT_FALSE(QDir(issueFolder("TV02") + "_tmp").exists());
        EXPECT_TRUE(platform.dialogs.openProgress().empty());
        EXPECT_FALSE(server.requestsTo("/TV02/TV02.zip.sig").empty());
        // The 404 on the signature has no count and would last into the next case, which needs its
        // signature.
        server.clearFaults();
    }
}

}
