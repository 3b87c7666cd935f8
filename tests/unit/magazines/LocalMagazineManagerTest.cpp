/*
 * The list of local issues is checked both through the manager and in the local.json file it
 * writes, so a change that stays in memory is noticed. A file that must be there at the start is
 * written before the first call to instance(), because that is when the list is loaded. One more
 * test covers the single record that waits for a download, which is handed over once.
 */
#include "TestFiles.h"
#include "TestPlatform.h"

#include "magazines/LocalMagazineManager.h"

#include <gtest/gtest.h>

namespace {
QString localFile(const TestPlatform& p) { return p.folders.storage() + "/magazines/local.json"; }
// A file that cannot be parsed becomes a null value, so the checks that use it fail instead of the
// helper.
Json onDisk(const TestPlatform& p) { return JsonText::parse(TestFiles::read(localFile(p))).value_or(Json()); }
}

TEST(LocalMagazineManager, StartsAnEmptyListOnANewInstallationAndAfterDamage)
{
    struct Case {
        const char* name;
        const char* before; // nullptr: no file
    };
    // Each case gets its own platform and so starts afresh. "[1,2]" is valid JSON but not an
    // object, and is replaced by "{}" just like the text that breaks off.
    for (const Case& c : {Case{"new installation", nullptr}, Case{"not JSON", "{\"TV01\": "}, Case{"not an object", "[1,2]"}}) {
        SCOPED_TRACE(c.name);
        TestPlatform p;
        if (c.before)
            TestFiles::write(localFile(p), c.before);
        // Called for its effect alone: the empty list must be on disk before anyone asks for it.
        LocalMagazineManager::instance();
        EXPECT_EQ(TestFiles::read(localFile(p)), QByteArray("{}"));
        EXPECT_TRUE(LocalMagazineManager::instance().list().empty());
    }
}

TEST(LocalMagazineManager, KeepsAnExistingListAsItWas)
{
    TestPlatform p;
    TestFiles::write(localFile(p), R"({"TV01":{"name":"One","path":"../magazines/"}})");
    EXPECT_EQ(LocalMagazineManager::instance().list()["TV01"]["name"], "One");
}

TEST(LocalMagazineManager, AddReplacesTheEntryOfTheSameIdAndSetsThePagePath)
{
    TestPlatform p;
    LocalMagazineManager& local = LocalMagazineManager::instance();
    // The path given here must not survive; add sets "../magazines/" whether the record brings a
    // path or has none, as TV02 shows.
    local.add("TV01", {{"issueid", "TV01"}, {"name", "Old"}, {"path", "http://server/issues/"}});
    local.add("TV02", {{"issueid", "TV02"}, {"name", "Two"}});
    local.add("TV01", {{"issueid", "TV01"}, {"name", "New"}});
    const Json expected = Json::parse(R"({"TV01":{"issueid":"TV01","name":"New","path":"../magazines/"},
                                          "TV02":{"issueid":"TV02","name":"Two","path":"../magazines/"}})");
    EXPECT_EQ(onDisk(p), expected);
}

TEST(LocalMagazineManager, RemovingTheLastIssueLeavesAnEmptyList)
{
    TestPlatform p;
    LocalMagazineManager& local = LocalMagazineManager::instance();
    local.add("TV01", {{"name", "One"}});
    local.remove("TV09"); // unknown: the list stays
    EXPECT_TRUE(onDisk(p).contains("TV01"));
    local.remove("TV01");
    EXPECT_EQ(TestFiles::read(localFile(p)), QByteArray("{}"));
}

TEST(LocalMagazineManager, HandsTheWaitingRecordToOneDownloadOnly)
{
    TestPlatform p;
    LocalMagazineManager& local = LocalMagazineManager::instance();
    local.wait({{"name", "First"}});
    local.wait({{"name", "Second"}});
    // There is room for one record: the second wait replaces the first, and taking it leaves an
    // empty one behind.
    EXPECT_EQ(local.takeWaiting()["name"], "Second");
    EXPECT_TRUE(local.takeWaiting().empty());
}
