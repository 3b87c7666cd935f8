#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/Json.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// tarvel-app --headless against a demo server, its stdout read line by line while it runs.
class RunningApp {
public:
    RunningApp(const DemoServerProcess& server, const QStringList& extra)
    {
        const QString origin = server.origin();
        Json settings = JsonText::parse(TestFiles::read(QString(TARVEL_BUNDLE_DIR) + "/settings.json")).value_or(Json());
        settings["server"] = JsonText::utf8(origin + "/data/");
        settings["package"] = JsonText::utf8(origin + "/package/");
        settings["forum"] = JsonText::utf8(origin + "/forum/");
        settings["thumbnailHost"] = JsonText::utf8(origin + "/thumbs/");
        TestFiles::write(folder_.path() + "/settings.json", JsonText::dump(settings));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(TARVEL_APP, QStringList{"--headless", "--storage", folder_.path() + "/storage", "--settings",
                                       folder_.path() + "/settings.json", "--run-for", "60"}
                + extra);
    }
    ~RunningApp()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Waits for a line for which matches() holds.
    std::optional<Json> waitForLine(const std::function<bool(const Json&)>& matches, int timeoutMs = 30000)
    {
        std::optional<Json> found;
        spinUntil(
            [&] {
                buffer_ += process_.readAllStandardOutput();
                qsizetype end;
                while ((end = buffer_.indexOf('\n')) >= 0) {
                    const auto json = JsonText::parse(buffer_.left(end));
                    buffer_.remove(0, end + 1);
                    if (json && !found && matches(*json))
                        found = json;
                }
                return found.has_value() || process_.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QByteArray buffer_;
};

bool toast(const Json& line, const std::string& message)
{
    return line.value("dialog", "") == "toast" && line.value("message", "") == message;
}

}

TEST(Notifications, OneSentWhileTheAppRunsShowsAsABannerAndIsTapped)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    RunningApp app(server, {});
    ASSERT_TRUE(spinUntil([&] { return !server.requestsTo("topiclistfordevicetoken").empty(); }, 30000))
        << "the app registers and asks for its topics";
    const Json registered = server.requestsTo("/fcm/register")[0];
    EXPECT_EQ(registered["params"]["senderId"], "demo-sender");

    const auto [status, body] = server.call("POST", "/admin/push",
        R"({"payload":{"notification":{"title":"Patch 2.4","body":"Out now"},"data":{"action":"showTab","target":"1"}}})");
    ASSERT_EQ(status, 200) << body.toStdString();
    EXPECT_TRUE(app.waitForLine([](const Json& l) { return toast(l, "Patch 2.4: Out now"); }).has_value());
}

TEST(Notifications, TheNotificationGivenAtStartIsTappedOnceTheServiceListens)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    const std::string payload = R"({"data":{"action":"showArticle","target":"42"}})";
    RunningApp app(server, {"--notification", QString::fromStdString(payload)});
    const auto line = app.waitForLine([](const Json& l) { return l.value("event", "") == "notificationTapped"; });
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ((*line)["payload"], payload);
}
