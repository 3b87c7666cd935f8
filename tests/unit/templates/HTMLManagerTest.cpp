/*
 * Checks how HTMLManager copies the shipped html folder into the working folder, and how it packs
 * a view and its data into an address. The copy tests write the shipped files, run the package
 * sync to its end and only then call init, because the records read from package.json decide where
 * a listed file goes. The address test takes the result of getPath apart again and compares both
 * values.
 */
#include "TestFiles.h"
#include "TestPlatform.h"

#include "templates/HTMLManager.h"
#include "templates/PackageManager.h"

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

class WorkingCopy : public ::testing::Test {
protected:
    TestPlatform platform{false};
    QString base() const { return platform.folders.install() + "/html"; }
    QString working() const { return HTMLManager::instance().working(); }

    // The package sync with the server out of reach: the shipped list's records only.
    void syncShipped()
    {
        // The sync finishes in the event loop, not within init, so the records are ready only once
        // isComplete answers true.
        PackageManager::instance().init();
        ASSERT_TRUE(spinUntil([] { return PackageManager::instance().isComplete(); }));
    }
};

TEST_F(WorkingCopy, SkipsScssMapAndXmlByTheirExactExtension)
{
    // What counts is the text after the last dot, in exact case: style.SCSS and notes.xml.bak are
    // copied, while app.js.map is not. A plain "xml" has no extension, but ".map" has one and is
    // skipped.
    struct Case { const char* name; bool copied; } cases[] = {
        {"style.scss", false}, {"app.js.map", false}, {"feed.xml", false}, {"data.json", true}, {"index.html", true},
        {"style.SCSS", true}, {"xml", true}, {"map.txt", true}, {"notes.xml.bak", true}, {".map", false}};
    for (const Case& c : cases)
        TestFiles::write(base() + "/sub/" + c.name, c.name);
    syncShipped();
    HTMLManager::instance().init();
    for (const Case& c : cases)
        EXPECT_EQ(TestFiles::exists(working() + "/sub/" + c.name), c.copied) << c.name;
    EXPECT_EQ(TestFiles::read(working() + "/sub/data.json"), "data.json");
}

TEST_F(WorkingCopy, AQuorvaneFolderKeepsItsOwnFilesButNotItsSubfolders)
{
    // The rule holds at any depth tried here, at the top and below lib. An ordinary folder such as
    // lib/other is copied with its contents.
    TestFiles::write(base() + "/quorvane/own.js", "own");
    TestFiles::write(base() + "/quorvane/sub/deep.js", "deep");
    TestFiles::write(base() + "/lib/quorvane/inner.js", "inner");
    TestFiles::write(base() + "/lib/quorvane/x/y.js", "y");
    TestFiles::write(base() + "/lib/other/z.js", "z");
    syncShipped();
    HTMLManager::instance().init();
    EXPECT_EQ(TestFiles::read(working() + "/quorvane/own.js"), "own");
    EXPECT_FALSE(TestFiles::exists(working() + "/quorvane/sub"));
    EXPECT_EQ(TestFiles::read(working() + "/lib/quorvane/inner.js"), "inner");
    EXPECT_FALSE(TestFiles::exists(working() + "/lib/quorvane/x"));
    EXPECT_EQ(TestFiles::read(working() + "/lib/other/z.js"), "z");
}

TEST_F(WorkingCopy, AFileWithARecordIsWrittenFromItAtTheRecordsPath)
{
    // The target is the record's path and name, /css/ and tvk-style.css. The copy under old has
    // the same name and so belongs to the same record, which is why it does not appear at its own
    // place.
    TestFiles::write(base() + "/package.json",
        R"({"files":[{"name":"tvk-style.css","version":18,"type":"css","path":"/css/"}]})");
    TestFiles::write(base() + "/css/tvk-style.css", "shipped");
    TestFiles::write(base() + "/old/tvk-style.css", "a stray copy elsewhere");
    syncShipped();
    HTMLManager::instance().init();
    EXPECT_EQ(TestFiles::read(working() + "/css/tvk-style.css"), "shipped");
    EXPECT_FALSE(TestFiles::exists(working() + "/old/tvk-style.css")) << "a record goes to its own path";
    EXPECT_EQ(TestFiles::read(working() + "/package.json"), TestFiles::read(base() + "/package.json"));
}

TEST_F(WorkingCopy, EveryLaunchCopiesAgainAndDeletesNothing)
{
    TestFiles::write(base() + "/a.html", "new");
    // a.html exists on both sides and the shipped one wins; extra.html exists only in the working
    // folder and stays.
    TestFiles::write(working() + "/a.html", "old");
    TestFiles::write(working() + "/extra.html", "mine");
    syncShipped();
    HTMLManager::instance().init();
    EXPECT_EQ(TestFiles::read(working() + "/a.html"), "new");
    EXPECT_EQ(TestFiles::read(working() + "/extra.html"), "mine");
    EXPECT_TRUE(platform.system.excluded.contains(working()));
    EXPECT_TRUE(platform.system.excluded.contains(HTMLManager::instance().templates()));
    EXPECT_TRUE(platform.system.excluded.contains(working() + "/a.html"));
}

TEST_F(WorkingCopy, AFileThatCannotBeWrittenIsSkippedAndTheRestGoesOn)
{
    TestFiles::write(base() + "/a.html", "a");
    TestFiles::write(base() + "/b.html", "b");
    TestFiles::write(base() + "/c.html", "c");
    // The folder has something in it, so it cannot simply be replaced by the file.
    QDir().mkpath(working() + "/b.html/in-the-way"); // a folder where the file goes
    // A link whose target does not exist is left out without being reported: only b.html appears
    // in the returned list.
    QFile::link(base() + "/gone.html", base() + "/dangling.html");
    syncShipped();
    const QStringList failed = HTMLManager::instance().init();
    EXPECT_EQ(failed, QStringList({"b.html"}));
    EXPECT_EQ(TestFiles::read(working() + "/a.html"), "a");
    EXPECT_EQ(TestFiles::read(working() + "/c.html"), "c");
    EXPECT_FALSE(TestFiles::exists(working() + "/dangling.html"));
}

TEST(ViewAddress, DecodesBackToTheViewAndItsData)
{
    TestPlatform platform(false);
    struct Case { QString view, data; } cases[] = {
        {"home", ""}, {"newsfeed", "?id=12&x=ü"}, {"offline", "https://example.org/a?b=c"}, {"magazine.html", "\"quoted\"\n"}};
    for (const Case& c : cases) {
        const QString address = HTMLManager::instance().getPath(c.view, c.data);
        const QString prefix = QUrl::fromLocalFile(HTMLManager::instance().working() + "/index.html").toString() + "?";
        ASSERT_TRUE(address.startsWith(prefix)) << address.toStdString();
        const QByteArray query = address.mid(prefix.size()).toLatin1();
        // Decoding stops at the first character outside the Base64 alphabet, so a percent-escaped
        // query would fail here instead of being read with gaps.
        const auto decoded = QByteArray::fromBase64Encoding(query, QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded) << "standard base64, not further escaped";
        const auto json = JsonText::parse(*decoded);
        ASSERT_TRUE(json);
        EXPECT_EQ(json->size(), 2u);
        EXPECT_EQ(JsonText::string(*json, "view"), c.view);
        EXPECT_EQ(JsonText::string(*json, "data", "<none>"), c.data);
    }
    EXPECT_TRUE(HTMLManager::instance().getPath("home").startsWith("file://"));
}
