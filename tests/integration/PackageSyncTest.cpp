/*
 * Runs the package sync against a real demo server process and checks which files it ends up
 * holding. Each test writes a package list into the server's data folder, starts the server with
 * serve(), and drives PackageManager through sync() or by hand. The results are read from the
 * manager's records, from the paths the server was asked for, and in some tests from the working
 * copy or the stored file. Shipped and server files hold different text, so the content alone
 * tells which side won. A second fixture publishes the folder with signatures and repeats the
 * checks with a key set.
 */
#include "DemoServerProcess.h"
#include "LogCapture.h"
#include "PublishingTool.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "TestSigningKey.h"

#include "content/ObjectSerializer.h"
#include "templates/HTMLManager.h"
#include "templates/PackageFile.h"
#include "templates/PackageManager.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The version goes in as a number, which the sync requires: the malformed cases below show that a
// text version is refused.
Json entry(const char* name, int version, const char* type, const char* path)
{
    return {{"name", name}, {"version", version}, {"type", type}, {"path", path}};
}

}

// The sync against a server of its own data: a package list that each test writes.
class PackageSync : public ::testing::Test {
protected:
    // The server's root folder. Members are destroyed in reverse order, so the platform goes
    // first, then the server process, and this folder is removed only when nothing serves from it.
    QTemporaryDir data;
    // Empty until serve() is called, so a test that never calls it runs without a server.
    std::unique_ptr<DemoServerProcess> server;
    TestPlatform platform;

    QString html() const { return platform.folders.install() + "/html"; }
    QString serverFiles() const { return data.path() + "/package/files"; }

    // Prepares files only. The server is started later by serve(), because each test needs its own
    // list in place first.
    void SetUp() override
    {
        // The shipped list: two files that the install folder has.
        TestFiles::write(html() + "/package.json",
            JsonText::dump({{"files", {entry("tvk-style.css", 18, "css", "/css/"), entry("tarvel.js", 45, "js", "/js/")}}}));
        TestFiles::write(html() + "/css/tvk-style.css", "shipped css");
        TestFiles::write(html() + "/js/tarvel.js", "shipped js");
        // The server has a different tarvel.js as well, so a needless download would show up as
        // "server js" in a record.
        TestFiles::write(serverFiles() + "/css/tvk-style.css", "newer css");
        TestFiles::write(serverFiles() + "/js/tarvel.js", "server js");
        // Two builds' custom files share one name and differ only in folder and text, which lets a
        // test tell whose was taken.
        TestFiles::write(serverFiles() + "/custom/demo/css/custom.css", "demo custom");
        TestFiles::write(serverFiles() + "/custom/other/css/custom.css", "other custom");
    }
    // The list on the server; published by tool when given, as it stands otherwise.
    void serve(const Json& list, const PublishingTool* tool = nullptr)
    {
        // The list must be on disk before publishing, since the tool works on the folder as it
        // finds it.
        TestFiles::write(data.path() + "/package/package.json", JsonText::dump(list));
        // An empty string from publish() means success; any other text is the failure and is
        // printed. A failed ASSERT here leaves serve() only, not the calling test.
        if (tool)
            ASSERT_EQ(tool->publish(data.path()), QString());
        server = std::make_unique<DemoServerProcess>(data.path());
        ASSERT_TRUE(server->started());
        // Comes last because the origin is taken from the running server.
        platform.useServer(server->origin());
    }
    // Runs the sync to its end; the number of completions seen.
    int sync()
    {
        PackageManager& package = PackageManager::instance();
        // The spy is attached before init(), because completion can be signalled inside that call,
        // as it is when there is no shipped list.
        QSignalSpy completed(&package, &PackageManager::completed);
        package.init();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning int does not allow.
        EXPECT_TRUE(spinUntil([&] { return package.isComplete(); }));
        // Waits a little past completion so that a second signal, if there were one, is counted
        // too.
        spinFor(50);
        return int(completed.count());
    }
    QString content(const QString& name) const
    {
        // A missing record gets a text of its own, so it can't be confused with a record whose
        // content is empty.
        auto r = PackageManager::instance().record(name);
        return r ? r->content : QString("<no record>");
    }
    // Paths under /package/ in the order logged. Tests that compare the whole list also fail on an
    // extra request.
    QStringList served() const
    {
        QStringList paths;
        for (const Json& r : server->requestsTo("/package/"))
            paths << JsonText::qt(r["path"]);
        return paths;
    }
};

TEST_F(PackageSync, ANewerVersionReplacesTheShippedFileAndTheSameVersionLoadsNothing)
{
    // The css goes from 18 to 19 and is loaded; the js is 45 on both sides and is left alone.
    serve({{"files", {entry("tvk-style.css", 19, "css", "/css/"), entry("tarvel.js", 45, "js", "/js/")}}});
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(content("tvk-style.css"), "newer css");
    EXPECT_EQ(content("tarvel.js"), "shipped js");
    // The missing js path is the proof that an equal version costs no request.
    EXPECT_EQ(served(), QStringList({"/package/package.json", "/package/files/css/tvk-style.css"}));
    // The name was already in the shipped list, so the record counts as a replacement and not as a
    // new file.
    EXPECT_FALSE(PackageManager::instance().record("tvk-style.css")->newFile);
}

TEST_F(PackageSync, TakesOnlyThisBuildsCustomFilesFromItsOwnFolder)
{
    // Custom entries are grouped by application id. The other build's group comes first, so taking
    // simply the first group would fail here.
    serve({{"files", Json::array()},
        {"custom", {{"com.tarvel.mobile.other", {entry("custom.css", 1, "css", "/css/")}},
                       {"com.tarvel.mobile.demo", {entry("custom.css", 2, "css", "/css/")}}}}});
    EXPECT_EQ(sync(), 1);
    auto custom = PackageManager::instance().record("custom.css");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->content, "demo custom");
    EXPECT_TRUE(custom->custom);
    // No shipped entry is called custom.css, hence newFile is set, unlike for the replaced style
    // sheet.
    EXPECT_TRUE(custom->newFile);
    // The last part of the application id names the folder: com.tarvel.mobile.demo loads from
    // custom/demo.
    EXPECT_TRUE(served().contains("/package/files/custom/demo/css/custom.css"));
    EXPECT_FALSE(served().contains("/package/files/custom/other/css/custom.css"));

    // The custom/demo part belongs to the download address only. In the working copy the file lies
    // at its listed path, /css/custom.css.
    HTMLManager::instance().init();
    EXPECT_EQ(TestFiles::read(HTMLManager::instance().working() + "/css/custom.css"), "demo custom");
}

TEST_F(PackageSync, TheDevelopmentBuildUsesTheDebugFolder)
{
    // Must be set before the sync starts, since the id decides which folder is asked.
    platform.descriptor.appId = "com.tarvel.mobile.development";
    TestFiles::write(data.path() + "/package/debug/files/css/tvk-style.css", "debug css");
    TestFiles::write(data.path() + "/package/debug/package.json",
        JsonText::dump({{"files", {entry("tvk-style.css", 20, "css", "/css/")}}}));
    // The ordinary list offers 30 against the debug list's 20, so if it were read as well, it
    // would win and the content check would fail.
    serve({{"files", {entry("tvk-style.css", 30, "css", "/css/")}}});
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(content("tvk-style.css"), "debug css");
    EXPECT_EQ(served(), QStringList({"/package/debug/package.json", "/package/debug/files/css/tvk-style.css"}));
}

TEST_F(PackageSync, ShippedFilesAloneDoNotCompleteBeforeTheServersListIsDealtWith)
{
    serve({{"files", {entry("tvk-style.css", 19, "css", "/css/")}}});
    // Does by hand what sync() does, because the state between init() and completion is what is
    // tested.
    PackageManager& package = PackageManager::instance();
    package.init();
    // No spinning happens between init() and this check: the shipped files are loaded within the
    // call itself.
    EXPECT_EQ(content("tvk-style.css"), "shipped css") << "the shipped files are in";
    EXPECT_FALSE(package.isComplete());
    ASSERT_TRUE(spinUntil([&] { return package.isComplete(); }));
    EXPECT_EQ(content("tvk-style.css"), "newer css");
}

TEST_F(PackageSync, AFailedLoadLeavesTheEarlierRecordInForce)
{
    serve({{"files", {entry("tvk-style.css", 19, "css", "/css/")}},
        {"custom", {{"com.tarvel.mobile.demo", {entry("custom.css", 1, "css", "/css/")}}}}});
    // One failure hits a file with a shipped record to fall back on, the other a file with none.
    // Both count as dealt with, so the sync still completes once.
    server->addFault({{"path", "/package/files/css/tvk-style.css"}, {"status", 500}});
    server->addFault({{"path", "/package/files/custom/demo/css/custom.css"}, {"status", 404}});
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(content("tvk-style.css"), "shipped css");
    EXPECT_FALSE(PackageManager::instance().fileAvailable("custom.css")) << "nothing to write, rather than an empty file";
}

TEST_F(PackageSync, FinishingNowKeepsOnlyWholeRecordsAndIgnoresWhatComesLater)
{
    // Three downloads are needed: css 19 over 18, js 46 over 45, and a new custom file. Only the
    // js is left free to arrive.
    serve({{"files", {entry("tvk-style.css", 19, "css", "/css/"), entry("tarvel.js", 46, "js", "/js/")}},
        {"custom", {{"com.tarvel.mobile.demo", {entry("custom.css", 1, "css", "/css/")}}}}});
    // A minute is far longer than the test runs, so both files are still on their way when
    // finishNow() is called.
    server->addFault({{"path", "/package/files/css/tvk-style.css"}, {"delayMs", 60000}});
    server->addFault({{"path", "/package/files/custom/demo/css/custom.css"}, {"delayMs", 60000}});
    PackageManager& package = PackageManager::instance();
    QSignalSpy completed(&package, &PackageManager::completed);
    package.init();
    // Waits for the js record itself, so that one whole file is in before the sync is cut short.
    ASSERT_TRUE(spinUntil([&] { return content("tarvel.js") == "server js" && server->requestsTo("/package/files/").size() >= 1; }));
    EXPECT_FALSE(package.isComplete());
    package.finishNow();
    // Checked without spinning: finishNow() signals completion before it returns.
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(content("tvk-style.css"), "shipped css") << "the file still on its way leaves the shipped one";
    EXPECT_EQ(content("tarvel.js"), "server js") << "a whole newer file counts";
    EXPECT_FALSE(package.fileAvailable("custom.css")) << "a new file still on its way has no record";
    server->clearFaults(); // the held files arrive now
    // Gives the released replies time to arrive, so the checks below would catch a late record or
    // a second completion.
    spinFor(300);
    EXPECT_EQ(content("tvk-style.css"), "shipped css");
    EXPECT_FALSE(package.fileAvailable("custom.css"));
    EXPECT_EQ(completed.count(), 1);
}

TEST_F(PackageSync, AShippedFileThatCannotBeReadIsLeftToThePlainCopy)
{
    // The shipped list still names tarvel.js at version 45; just the file behind it is gone.
    QFile::remove(html() + "/js/tarvel.js");
    // With an empty list the server offers no replacement, so the missing file can't be filled
    // from there.
    serve({{"files", Json::array()}});
    EXPECT_EQ(sync(), 1);
    // The unreadable file gets no record at all, and the other shipped file is unaffected.
    EXPECT_FALSE(PackageManager::instance().fileAvailable("tarvel.js"));
    EXPECT_EQ(content("tvk-style.css"), "shipped css");
}

TEST_F(PackageSync, AnUnusableServerListCompletesOnceWithTheShippedFiles)
{
    struct Case { const char* name; Json fault; } cases[] = {
        {"not JSON", {{"path", "/package/package.json"}, {"brokenJson", true}}},
        {"error status", {{"path", "/package/package.json"}, {"status", 503}}},
        {"cut off", {{"path", "/package/package.json"}, {"truncate", true}}},
    };
    // One server does for all cases. It offers css 19, so "shipped css" afterwards shows that
    // nothing of the spoilt list was used.
    serve({{"files", {entry("tvk-style.css", 19, "css", "/css/")}}});
    for (const Case& c : cases) {
        // Each case gets a platform with folders of its own, so the shipped files are written
        // again below.
        TestPlatform fresh;
        fresh.useServer(server->origin());
        server->addFault(c.fault);
        // html() still means the fixture's install folder, which serves as the source of the copy.
        TestFiles::write(fresh.folders.install() + "/html/package.json", TestFiles::read(html() + "/package.json"));
        TestFiles::write(fresh.folders.install() + "/html/css/tvk-style.css", "shipped css");
        EXPECT_EQ(sync(), 1) << c.name;
        EXPECT_EQ(content("tvk-style.css"), "shipped css") << c.name;
        // Faults stay on the server until cleared, and the next case must meet only its own.
        server->clearFaults();
    }
}

TEST_F(PackageSync, OfflineItCompletesWithTheShippedFiles)
{
    EXPECT_EQ(sync(), 1); // the platform points at a closed port
    EXPECT_EQ(content("tvk-style.css"), "shipped css");
    EXPECT_EQ(content("tarvel.js"), "shipped js");
}

TEST_F(PackageSync, WithoutAShippedListItCompletesAtOnceAndAsksTheServerNothing)
{
    // The css file itself stays in the install folder. Without a list naming it, it gets no
    // record.
    QFile::remove(html() + "/package.json");
    serve({{"files", {entry("tvk-style.css", 19, "css", "/css/")}}});
    PackageManager& package = PackageManager::instance();
    QSignalSpy completed(&package, &PackageManager::completed);
    package.init();
    // Counted straight after init(), with no spinning: completion is signalled inside the call.
    EXPECT_EQ(completed.count(), 1);
    // A request sent in spite of that would need a moment to reach the server's log.
    spinFor(100);
    EXPECT_TRUE(served().isEmpty());
    EXPECT_FALSE(package.fileAvailable("tvk-style.css"));
}

TEST_F(PackageSync, RefusesEntriesThatAreMalformedOrWouldLeaveTheTemplateFolder)
{
    // Lies one level above the files folder, where files/../evil.css would find it, so following
    // the entry would really yield content.
    TestFiles::write(data.path() + "/package/evil.css", "escaped");
    // Bad entries are dropped one by one and the list itself stays usable. Refused are names or
    // paths with "..", a path without a leading slash, a backslash, a missing or text version, a
    // numeric name, and versions too big for an int: 3000000000 is above 2147483647, and
    // 18446744073709551615 is the largest unsigned 64-bit value. Only ok.css passes.
    serve({{"files",
        {entry("../evil.css", 99, "css", "/"), entry("evil.css", 99, "css", "/../../"), entry("evil.css", 99, "css", "css/"),
            entry("a\\b.css", 99, "css", "/"), entry("ok.css", 1, "css", "/css/"),
            {{"name", "noversion.css"}, {"type", "css"}, {"path", "/"}},
            {{"name", "textversion.css"}, {"version", "3"}, {"type", "css"}, {"path", "/"}},
            {{"name", 7}, {"version", 3}, {"type", "css"}, {"path", "/"}},
            {{"name", "big.css"}, {"version", 3000000000LL}, {"type", "css"}, {"path", "/"}},
            {{"name", "huge.css"}, {"version", 18446744073709551615ULL}, {"type", "css"}, {"path", "/"}}, "not an object"}}});
    // Can be written after serve(), because the file is not requested until sync() runs.
    TestFiles::write(serverFiles() + "/css/ok.css", "fine");
    EXPECT_EQ(sync(), 1);
    // Covers the entry named 7 and the bare string too, which have no name to look up in the loop
    // below.
    EXPECT_EQ(served(), QStringList({"/package/package.json", "/package/files/css/ok.css"}));
    EXPECT_EQ(content("ok.css"), "fine");
    for (const char* name : {"../evil.css", "evil.css", "a\\b.css", "noversion.css", "textversion.css", "big.css", "huge.css"})
        EXPECT_FALSE(PackageManager::instance().fileAvailable(name)) << name;
}

TEST_F(PackageSync, WritesTheRecordsToThePackageStoreAtCompletion)
{
    serve({{"files", {entry("tvk-style.css", 19, "css", "/css/")}}});
    EXPECT_EQ(sync(), 1);
    const QByteArray stored = TestFiles::read(PackageManager::instance().storeFile());
    ObjectSerializer types;
    // The record type has to be registered before reading, so that the stored object can come back
    // as a PackageFile.
    types.registerType<PackageFile>();
    // Asks for one value: the whole store is a single map from file name to record.
    const auto values = types.read(stored, 1);
    ASSERT_TRUE(values[0].has_value());
    const auto* map = values[0]->as<SerialValue::Map>();
    ASSERT_NE(map, nullptr);
    // Two records, the unchanged tarvel.js and the updated style sheet: the store holds shipped
    // files as well as downloaded ones.
    ASSERT_EQ(map->size(), 2u);
    // The style sheet is second although the shipped list names it first; by name, "tarvel.js"
    // sorts before "tvk-style.css".
    EXPECT_EQ((*map)[1].first, "tvk-style.css");
    auto record = (*map)[1].second.record<PackageFile>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->version, 19);
    EXPECT_EQ(record->content, "newer css");
    EXPECT_EQ(record->path, "/css/");
    EXPECT_TRUE(platform.system.excluded.contains(PackageManager::instance().storeFile()));
}

// The server's folder published by tarvel-package; the server hands it out as it was signed.
class SignedPackageSync : public PackageSync {
protected:
    PublishingTool tool;
    // Leaves the platform's packageKey alone, so each test chooses whether signatures are checked
    // and with which key.
    void SetUp() override
    {
        // The base writes the files that are about to be published, so it has to run before the
        // tool does.
        PackageSync::SetUp();
        ASSERT_FALSE(tool.publicKey().isEmpty());
        serve({{"files", {entry("tvk-style.css", 19, "css", "/css/")}},
                  {"custom", {{"com.tarvel.mobile.demo", {entry("custom.css", 1, "css", "/css/")}}}}},
            &tool);
    }
    // Another list on the server, published again.
    void republish(const Json& list)
    {
        // The running server reads the same folder, so it hands out the new list without a
        // restart.
        TestFiles::write(data.path() + "/package/package.json", JsonText::dump(list));
        ASSERT_EQ(tool.publish(data.path()), QString());
    }
};

TEST_F(SignedPackageSync, UsesASignedListAndFilesThatMatchTheirDigests)
{
    // Set before the sync, which then asks for the signature beside the list.
    platform.settings.packageKey = tool.publicKey();
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(content("tvk-style.css"), "newer css");
    EXPECT_EQ(content("custom.css"), "demo custom");
    EXPECT_TRUE(served().contains("/package/package.json.sig"));
}

TEST_F(SignedPackageSync, IgnoresTheListWhenItsSignatureIsMissingOrFromAnotherKey)
{
    // A valid key that did not sign this list, so the check fails on the signature and not on the
    // key's form.
    const TestSigningKey otherKey;
    // Three different causes with one outcome: the same log line, and the list is ignored as a
    // whole.
    struct Case { const char* name; QString key; bool dropSignature; } cases[] = {
        {"another key", otherKey.publicKeyBase64(), false},
        {"no signature", tool.publicKey(), true},
        {"a key that is not base64", "not base64!", false},
    };
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.useServer(server->origin());
        fresh.settings.packageKey = c.key;
        TestFiles::write(fresh.folders.install() + "/html/package.json", TestFiles::read(html() + "/package.json"));
        TestFiles::write(fresh.folders.install() + "/html/css/tvk-style.css", "shipped css");
        if (c.dropSignature)
            server->addFault({{"path", "/package/package.json.sig"}, {"status", 404}});
        // Made anew for each case, so a line logged by an earlier case can't satisfy this one.
        const LogCapture log;
        EXPECT_EQ(sync(), 1) << c.name;
        EXPECT_TRUE(log.has("tarvel.package: package list refused: no valid signature")) << c.name;
        EXPECT_EQ(content("tvk-style.css"), "shipped css") << c.name;
        // The custom file itself was intact. It is missing because no entry of a refused list is
        // used.
        EXPECT_FALSE(PackageManager::instance().fileAvailable("custom.css")) << c.name;
        server->clearFaults();
    }
}

TEST_F(SignedPackageSync, RefusesAFileWhoseBytesDoNotMatchTheSignedDigest)
{
    platform.settings.packageKey = tool.publicKey();
    // The list and its signature stay intact; only the bytes of this one file are spoilt on the
    // way.
    server->addFault({{"path", "/package/files/css/tvk-style.css"}, {"brokenJson", true}});
    const LogCapture log;
    EXPECT_EQ(sync(), 1);
    // Compares the complete log, so a second refusal would fail the test.
    EXPECT_EQ(log.lines(), QStringList{"tarvel.package: package file refused: its digest is not the signed list's: "
                               + server->origin() + "/package/files/css/tvk-style.css"});
    EXPECT_EQ(content("tvk-style.css"), "shipped css");
    // A refused file does not pull the rest of the list down with it.
    EXPECT_EQ(content("custom.css"), "demo custom");
}

TEST_F(SignedPackageSync, WithoutAKeyTheSignatureIsNotAskedFor)
{
    // The folder is signed, but no key is set on the platform, so the list is used as it comes.
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(content("tvk-style.css"), "newer css");
    EXPECT_FALSE(served().contains("/package/package.json.sig"));
}

// A signed list of an earlier day, served again after a newer one was taken (a replay, a server
// rolled back): the next launch keeps the newer file and asks for none of the older ones.
TEST_F(SignedPackageSync, AnOlderSignedListAfterANewerRollsNothingBack)
{
    platform.settings.packageKey = tool.publicKey();
    // The file is changed before republish(), so that the signed digest matches the new bytes.
    TestFiles::write(serverFiles() + "/css/tvk-style.css", "css 20");
    republish({{"files", {entry("tvk-style.css", 20, "css", "/css/")}}});
    EXPECT_EQ(sync(), 1);
    ASSERT_EQ(content("tvk-style.css"), "css 20");
    // Kept in memory because the next platform has a storage folder of its own, into which this is
    // written.
    const QByteArray store = TestFiles::read(PackageManager::instance().storeFile());

    TestFiles::write(serverFiles() + "/css/tvk-style.css", "css 19");
    // This list is signed with the right key, so the signature check passes and only the version
    // comparison can hold it back.
    republish({{"files", {entry("tvk-style.css", 19, "css", "/css/")}}});
    // From here served() shows the second launch alone.
    server->clearRequests();
    TestPlatform next; // the next launch, on the same stored files
    next.useServer(server->origin());
    next.settings.packageKey = tool.publicKey();
    TestFiles::write(next.folders.install() + "/html/package.json", TestFiles::read(html() + "/package.json"));
    TestFiles::write(next.folders.install() + "/html/css/tvk-style.css", "shipped css");
    // Put in place before the sync, which must find version 20 there. The shipped 18 alone would
    // lose to the offered 19.
    TestFiles::write(next.folders.storage() + "/packages.tvk", store);
    EXPECT_EQ(sync(), 1);
    EXPECT_EQ(content("tvk-style.css"), "css 20");
    // Both list files were fetched but no style sheet: 19 is below the stored 20.
    EXPECT_EQ(served(), QStringList({"/package/package.json", "/package/package.json.sig"})) << "the list was taken";
    EXPECT_TRUE(HTMLManager::instance().init().isEmpty());
    EXPECT_EQ(TestFiles::read(HTMLManager::instance().working() + "/css/tvk-style.css"), "css 20");
}

// The build's own files are code in its pages as much as the shared ones: each counts only with
// the digest the signed list gives it, and a refused one never reaches the working copy.
TEST_F(SignedPackageSync, RefusesAFileChangedAfterSigning)
{
    // The two rows mirror each other: each spoils one file and expects the other to arrive. The
    // shared file falls back to its shipped text, while the build's own has nothing shipped and
    // must stay absent.
    const struct {
        const char* name;
        QString served, working; // the changed file on the server, and in the working copy
        QString record, other, otherContent; // its record, and the other file's, taken as signed
        QByteArray kept;         // what the working copy then holds; empty: no file
    } cases[] = {
        {"a shared file", "/css/tvk-style.css", "/css/tvk-style.css", "tvk-style.css", "custom.css", "demo custom", "shipped css"},
        {"the build's own file", "/custom/demo/css/custom.css", "/css/custom.css", "custom.css", "tvk-style.css", "newer css", {}},
    };
    for (const auto& c : cases) {
        TestPlatform fresh;
        fresh.useServer(server->origin());
        fresh.settings.packageKey = tool.publicKey();
        TestFiles::write(fresh.folders.install() + "/html/package.json", TestFiles::read(html() + "/package.json"));
        TestFiles::write(fresh.folders.install() + "/html/css/tvk-style.css", "shipped css");
        const QByteArray signedBytes = TestFiles::read(serverFiles() + c.served);
        // Not republished, so the signed list still carries the digest of the earlier bytes.
        TestFiles::write(serverFiles() + c.served, "changed after signing");
        const LogCapture log;
        EXPECT_EQ(sync(), 1) << c.name;
        EXPECT_TRUE(log.has("tarvel.package: package file refused: its digest is not the signed list's: "
                        + server->origin() + "/package/files" + c.served)) << c.name;
        // Empty kept means no record is expected, which is a different outcome from a record with
        // empty content.
        if (c.kept.isEmpty())
            EXPECT_FALSE(PackageManager::instance().fileAvailable(c.record)) << c.name;
        else
            EXPECT_EQ(content(c.record), c.kept) << c.name;
        EXPECT_EQ(content(c.other), c.otherContent) << c.name;
        EXPECT_TRUE(HTMLManager::instance().init().isEmpty()) << c.name;
        // Records and working copy are checked separately, since the pages are built from the
        // latter.
        const QString working = HTMLManager::instance().working() + c.working;
        if (c.kept.isEmpty())
            EXPECT_FALSE(QFile::exists(working)) << c.name;
        else
            EXPECT_EQ(TestFiles::read(working), c.kept) << c.name;
        // Needed for the next row, where this same file is the one expected to match its digest.
        TestFiles::write(serverFiles() + c.served, signedBytes);
    }
}
