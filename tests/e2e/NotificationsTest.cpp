/*
 * Follows topics and notifications from both ends: the test asks the demo server what it holds for
 * the device, and reads what the app did from the JSON lines it prints. The fixture prepares the
 * server's data before the server starts; the app comes later, in each test. The first test
 * depends on its order: registration, the first run's default topics, a change of topics, then
 * notifications sent through the server. The second hands a notification over on the command line
 * instead.
 */
#include "DemoServerProcess.h"
#include "DrivenApp.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

// The notification topics of the message-center page and the notifications themselves, in the
// real app against the demo server's cloud-messaging stand-in.
namespace {

// Either quote would end a string literal if it were passed on unescaped, so this name shows
// whether the states survive the way to the page and back.
const std::string QUOTED = "it's \"quoted\"";

// The sample data with one more topic whose name holds both kinds of quote.
QString dataWithQuotedTopic(const QTemporaryDir& folder)
{
    TestFiles::copyTree(TestFiles::sourcePath("server/data"), folder.path());
    const QString file = folder.path() + "/app/applications/com.tarvel.mobile.demo.json";
    Json app = JsonText::parse(TestFiles::read(file)).value_or(Json());
    // With defaulttopic false the first run leaves this topic alone, so the test can expect just
    // news and patches before it switches this one on.
    app["data"]["pushnotificationtopics"].push_back({{"topic", QUOTED}, {"name", "Quoted"}, {"defaulttopic", false}});
    TestFiles::write(file, QByteArray::fromStdString(app.dump()));
    return folder.path();
}

class Notifications : public ::testing::Test {
protected:
    // Declared before the server, because members are built in this order and destroyed in
    // reverse: the folder exists when the server gets its path and outlives the process.
    QTemporaryDir data;
    DemoServerProcess server{dataWithQuotedTopic(data)};

    Json devices() const { return JsonText::parse(server.call("GET", "/admin/push").second).value_or(Json())["devices"]; }
    // The devices are keyed by token, and each test starts one app on its own server, so the first
    // key is that app's. Before registration the result is an empty string; key() must not be
    // called on an empty value.
    std::string token() const { return devices().empty() ? std::string() : devices().begin().key(); }
    std::set<std::string> topicsAtTheServer() const
    {
        const Json list = JsonText::parse(server.call("GET", QString::fromStdString(
                                              "/data/live/2/proxy/topiclistfordevicetoken/" + token() + ".json"))
                                              .second)
                              .value_or(Json());
        // A set compares without regard to order, and exactly: a topic too many fails as surely as
        // a missing one.
        std::set<std::string> names;
        for (const auto& [name, _] : list["googleResponse"]["rel"]["topics"].items())
            names.insert(name);
        return names;
    }
    // The body repeats the action so that each banner can be told apart: showTab gives "Tarvel:
    // showTab". A failed ASSERT leaves this helper only; the calling test is marked as failed but
    // goes on.
    void sendNotification(const std::string& action, const std::string& target)
    {
        const Json body = {{"payload", {{"notification", {{"title", "Tarvel"}, {"body", action}}},
                                           {"data", {{"action", action}, {"target", target}}}}}};
        ASSERT_EQ(server.call("POST", "/admin/push", QByteArray::fromStdString(body.dump())).first, 200);
    }
};

// Takes the next toast that starts with the prefix and parses the rest: "topicStates
// {"news":true}" gives {"news":true}. No such toast gives nullopt, which equals no expected value.
std::optional<Json> topicStates(DrivenApp& app)
{
    const std::string prefix = "topicStates ";
    const auto toast = app.next([&](const Json& l) {
        return l.value("dialog", "") == "toast" && l.value("message", "").rfind(prefix, 0) == 0;
    });
    return toast ? JsonText::parse(QByteArray::fromStdString(toast->value("message", "").substr(prefix.size()))) : std::nullopt;
}

// The data is matched as a part of the text, so "42" may stand anywhere in it, and an empty string
// accepts any data.
bool isView(const Json& line, const std::string& view, const std::string& data)
{
    const auto shown = DrivenApp::viewOf(line);
    return shown && shown->value("view", "") == view && shown->value("data", "").find(data) != std::string::npos;
}

}

TEST_F(Notifications, TopicsAndTappedNotificationsInTheRunningApp)
{
    ASSERT_TRUE(server.started());
    DrivenApp app(server);
    // This wait must come before the first use of topicsAtTheServer, whose own request goes to the
    // same address and could satisfy it.
    ASSERT_TRUE(app.waitUntil([&] { return !server.requestsTo("topiclistfordevicetoken").empty(); }, 60000))
        << "the app registers and asks for its topics";
    EXPECT_EQ(server.requestsTo("/fcm/register")[0]["params"]["senderId"], "demo-sender");
    // The home page reports its load as the bundle's pages do; on a first run that subscribes
    // the default topics and offers the message center, whose page the headless "yes" opens.
    ASSERT_TRUE(app.send({{"action", "waitLoadingHome"}}));
    ASSERT_TRUE(app.send({{"action", "loadingComplete"}}));
    EXPECT_TRUE(app.next([](const Json& l) { return l.value("dialog", "") == "sheet"; }, 60000));
    EXPECT_TRUE(app.next([](const Json& l) { return isView(l, "messagecenter", ""); }));
    EXPECT_TRUE(app.waitUntil([&] { return topicsAtTheServer() == std::set<std::string>{"news", "patches"}; }));

    ASSERT_TRUE(app.send({{"action", "requestTopicStates"}}));
    Json expected = {{"news", true}, {"patches", true}, {"events", false}, {QUOTED, false}};
    EXPECT_EQ(topicStates(app), expected) << "the page gets the exact JSON text";

    // Names only the topics that change: news is left out and must stay on, so the server ends
    // with news and the quoted topic.
    ASSERT_TRUE(app.send({{"action", "updateTopicStates"}, {"data", {{"patches", false}, {QUOTED, true}}}}));
    EXPECT_TRUE(app.waitUntil([&] { return topicsAtTheServer() == std::set<std::string>{"news", QUOTED}; }));
    ASSERT_TRUE(app.send({{"action", "requestTopicStates"}}));
    expected = {{"news", true}, {"patches", false}, {"events", false}, {QUOTED, true}};
    EXPECT_EQ(topicStates(app), expected);

    // The desktop has no notification settings to open; the page is reloaded only at the next
    // return to the front, not now.
    ASSERT_TRUE(app.send({{"action", "openNotificationSettings"}}));
    // Passing means that nothing came, so this line takes its full two seconds.
    EXPECT_FALSE(app.next([](const Json& l) { return l.value("event", "") == "pageLoaded"; }, 2000));

    // Notifications sent while the app runs: a banner, tapped at once, opening its target.
    const struct {
        const char* action;
        const char* target;
        const char* view; // the page that comes up
    } taps[] = {
        {"showTab", "1", "videolist"},
        {"showArticle", "42", "news"},
        {"showVideo", "7", "video"},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.action);
        sendNotification(t.action, t.target);
        EXPECT_TRUE(app.next([&](const Json& l) { return DrivenApp::isToast(l, std::string("Tarvel: ") + t.action); }));
        EXPECT_TRUE(app.next([](const Json& l) { return l.value("event", "") == "notificationTapped"; }));
        // The target of showTab is a tab's number, so just the view is checked there; the other
        // two must carry 42 or 7 in the view's data.
        EXPECT_TRUE(app.next([&](const Json& l) { return isView(l, t.view, t.action == std::string("showTab") ? "" : t.target); }));
    }
}

TEST_F(Notifications, TheNotificationGivenAtStartOpensTheFirstPageOnItsTarget)
{
    ASSERT_TRUE(server.started());
    const std::string payload = R"({"data":{"action":"showArticle","target":"42"}})";
    DrivenApp app(server, {"--notification", QString::fromStdString(payload)});
    const auto tapped = app.next([](const Json& l) { return l.value("event", "") == "notificationTapped"; }, 60000);
    ASSERT_TRUE(tapped.has_value());
    // The event must carry the payload as one string, equal to the argument, not as a nested
    // object.
    EXPECT_EQ((*tapped)["payload"], payload);
    // Accepts a view of any kind and checks it afterwards. Waiting for the news view instead would
    // let another page come up first unnoticed.
    const auto first = app.next([](const Json& l) { return DrivenApp::viewOf(l).has_value(); }, 60000);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(isView(*first, "news", "42")) << first->dump();
}
