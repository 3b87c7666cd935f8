/*
 * Follows one issue through the running app, from a download request to its removal, and judges
 * the result by the files in the app's storage. The app works on after each request, so both
 * halves poll the folder and the list together until they agree.
 */
#include "DemoServerProcess.h"
#include "DrivenApp.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(MagazineFlow, APageDownloadsListsAndDeletesAnIssueInTheRunningApp)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    DrivenApp app(server);
    const QString issue = app.storage() + "/magazines/TV02";
    const QString list = app.storage() + "/magazines/local.json";
    // Reads the list anew at each poll; text that does not parse counts as an empty list, so the
    // wait goes on.
    auto listed = [&] { return JsonText::parse(TestFiles::read(list)).value_or(Json::object()).contains("TV02"); };

    // Confirmed (the headless dialogs answer yes), downloaded, extracted, tidied and listed.
    ASSERT_TRUE(app.send({{"action", "downloadMagazine"}, {"name", "Tarvel Times 2"}, {"issueid", "TV02"},
                             {"payload", {{"issueid", "TV02"}, {"name", "Tarvel Times 2"}, {"format", "pdf"}}}},
        90000));
    EXPECT_TRUE(app.waitUntil([&] { return TestFiles::exists(issue + "/magazine.pdf") && listed(); }, 90000));
    EXPECT_TRUE(TestFiles::exists(issue + "/data.json"));
    // Checked without a wait: tidying must be over once the issue is listed.
    EXPECT_FALSE(TestFiles::exists(app.storage() + "/magazines/TV02_tmp"));
    // Then the page asks to delete it: gone from the list and the folder.
    ASSERT_TRUE(app.send({{"action", "deleteMagazine"}, {"name", "Tarvel Times 2"}, {"issueid", "TV02"}}));
    EXPECT_TRUE(app.waitUntil([&] { return !QDir(issue).exists() && !listed(); }, 60000));
    EXPECT_TRUE(QDir(app.storage() + "/magazines").exists()) << "only the issue went";
    EXPECT_TRUE(TestFiles::exists(list));
}
