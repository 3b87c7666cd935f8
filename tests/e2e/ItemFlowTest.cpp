/*
 * Drives the running app by sending it commands and matching the JSON lines it prints, then
 * compares what it reported with the files on disk and the requests the demo server received. Both
 * tests wait for start-up to complete before sending a command. The first follows downloads from
 * progress dialog to closing alert; the second answers "no" and checks that a declined issue
 * leaves no trace while an item still arrives.
 */
#include "DemoServerProcess.h"
#include "DrivenApp.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The downloadable items of the download pages in the real app: where each kind lands and what
// the user is told; and what a "No" to a confirmation leaves undone.
namespace {

Json downloadItem(const DemoServerProcess& server, const std::string& name)
{
    return {{"action", "downloadItem"}, {"path", server.origin().toStdString() + "/data/items/" + name}};
}

// Empty when no such alert came, so callers must check it before reading the message or buttons.
std::optional<Json> closingAlert(DrivenApp& app)
{
    return app.next([](const Json& l) { return DrivenApp::isAlert(l, "Download complete"); });
}

bool started(DrivenApp& app)
{
    return app.next([](const Json& l) { return l.value("event", "") == "startupComplete"; }, 90000).has_value();
}

}

TEST(ItemFlow, EachKindLandsWhereItBelongsAndTheUserIsToldWhatNext)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    DrivenApp app(server);
    ASSERT_TRUE(started(app));
    const struct {
        const char* name;
        const char* sharedFolder; // in the shared documents folder; "" for none
        // Compared whole with the alert's text; \xc2\xb4 is the UTF-8 form of the acute accent.
        const char* message;
    } items[] = {
        {"tarvel-theme.mp3", "Music", "Your chosen Soundtrack file is now available through your mobile\xc2\xb4s audio player"},
        {"tarvel-bell.ogg", "Ringtones", "Your new ringtone can now be selected through your device settings!"},
        {"wallpaper-north.png", "",
            "After download has completed the image can be saved to your foto library, from where you can set it as your wallpaper."},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        ASSERT_TRUE(app.send(downloadItem(server, item.name)));
        EXPECT_TRUE(app.next([](const Json& l) { return l.value("dialog", "") == "progress" && l.value("message", "") == "Downloading"; }));
        const auto alert = closingAlert(app);
        ASSERT_TRUE(alert.has_value());
        EXPECT_EQ(alert->value("message", ""), item.message);
        // The expected bytes come from the source tree, not over HTTP, so this read adds nothing
        // to the request count checked at the end.
        const QByteArray served = TestFiles::read(TestFiles::sourcePath(QString("server/data/items/") + item.name));
        EXPECT_EQ(TestFiles::read(app.storage() + "/downloads/" + item.name), served);
        // An item may be in its own shared folder only: the ringtone must be in Ringtones and
        // absent from Music, and the wallpaper's "" matches neither, so it must be in neither.
        for (const char* shared : {"Music", "Ringtones"})
            EXPECT_EQ(TestFiles::exists(app.documents() + '/' + shared + '/' + item.name), std::string(shared) == item.sharedFolder)
                << shared;
    }

    // The same track again: no second request, but copied and told again.
    QFile::remove(app.documents() + "/Music/tarvel-theme.mp3");
    ASSERT_TRUE(app.send(downloadItem(server, "tarvel-theme.mp3")));
    // rfind with position 0 tests for a prefix. A missing alert becomes an empty message, which
    // gives npos and fails the check instead of throwing.
    EXPECT_EQ(closingAlert(app).value_or(Json::object()).value("message", "").rfind("Your chosen Soundtrack", 0), 0u);
    EXPECT_TRUE(TestFiles::exists(app.documents() + "/Music/tarvel-theme.mp3"));
    // The one request is the loop's download, so the repeat was served from the stored file.
    EXPECT_EQ(server.requestsTo("/data/items/tarvel-theme.mp3").size(), 1u);
}

TEST(ItemFlow, ANoToTheIssueDownloadFetchesNothingWhileItemsAskNoQuestion)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    DrivenApp app(server, {"--answer", "no"});
    ASSERT_TRUE(started(app));

    ASSERT_TRUE(app.send({{"action", "downloadMagazine"}, {"name", "Tarvel Times 2"}, {"issueid", "TV02"},
        {"payload", {{"issueid", "TV02"}, {"name", "Tarvel Times 2"}, {"format", "pdf"}}}}));
    const auto asked = app.next([](const Json& l) { return DrivenApp::isAlert(l, "CONFIRM"); });
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ((*asked)["buttons"], Json::parse(R"(["No","Yes"])"));
    // Button 0 is "No" in the list above; the default of -1 keeps an answer line without a button
    // from matching.
    EXPECT_TRUE(app.next([&](const Json& l) { return l.value("dialog", "") == "answer" && l.value("button", -1) == 0; }));

    // An item is fetched without a question; its closing alert has one button whatever the answer.
    ASSERT_TRUE(app.send(downloadItem(server, "wallpaper-north.png")));
    const auto alert = closingAlert(app);
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ((*alert)["buttons"], Json::parse(R"(["OK"])"));
    EXPECT_TRUE(TestFiles::exists(app.storage() + "/downloads/wallpaper-north.png"));

    // Checked only after the item's download has finished, which gives a wrongly started issue
    // download time to show up.
    EXPECT_TRUE(server.requestsTo("/api/issues/TV02").empty()) << "the issue was not asked for";
    EXPECT_FALSE(QDir(app.storage() + "/magazines/TV02").exists());
    EXPECT_FALSE(TestFiles::read(app.storage() + "/magazines/local.json").contains("TV02"));
}
