#include "PushFixture.h"

#include "bridge/AppCallCommands.h"
#include "push/PushCommands.h"

#include <QJSEngine>

// The message-center page's commands, with the page's script run in a script engine.
class PushCommandsTest : public PushFixture {
protected:
    PushCommandsTest()
    {
        service().init();
        PushCommands::install(AppCallCommands::instance());
        pageOnScreen();
        // The view is taken after pageOnScreen, so that the last one in the list is the page the
        // commands answer to.
        web = platform.webViews.last();
    }
    // A failed assertion leaves only this helper; the calling test goes on with its next line.
    void run(const Json& command) { ASSERT_TRUE(AppCallCommands::instance().run(command)); }

    // What the page's initialSettings receives when the script runs.
    static QString received(const QString& script)
    {
        QJSEngine js;
        // The controller does nothing but store its argument in got, which is read back once the
        // script has run.
        js.evaluate("var got = null; var MessageCenterController = { instance: function() {"
                    " return { initialSettings: function(s) { got = s; } }; } };");
        const QJSValue result = js.evaluate(script);
        EXPECT_FALSE(result.isError()) << result.toString().toStdString();
        return js.globalObject().property("got").toString();
    }

    FakeWebView* web = nullptr;
};

TEST_F(PushCommandsTest, TheLiteralGivesThePageExactlyTheText)
{
    // The texts hold what could end or change a single-quoted literal: the quote itself,
    // backslashes, line breaks and the separators U+2028 and U+2029. A backslash followed by "n"
    // must arrive as those two characters and not as a line break.
    for (const QString& text : {QString("plain"), QString("it's"), QString("back\\slash \\' \\\\n"),
             QString("line\nbreak\r\nend"), QString("sep\u2028ara\u2029tors"), QString("\"quoted\"")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(received("MessageCenterController.instance().initialSettings(" + PushCommands::singleQuoted(text) + ")"),
            text);
    }
}

TEST_F(PushCommandsTest, RequestTopicStatesHandsThePageTheJsonTextWhileAuthorised)
{
    // The topic name has both kinds of quote and a backslash, so it must survive two layers of
    // escaping, first as JSON and then as a script literal.
    service().setAvailableTopics(Json::parse(R"([{"topic":"it's \"news\"\\","defaulttopic":true},{"topic":"events"}])"));
    service().topicState("it's \"news\"\\", true);

    run({{"action", "requestTopicStates"}});
    ASSERT_EQ(web->scripts.size(), 1);
    EXPECT_EQ(web->scripts.last(), "MessageCenterController.instance().notAuthed()");

    // The same command that was answered with notAuthed now delivers the states; only the
    // authorisation has changed.
    platform.push.systemAuthorised = true;
    run({{"action", "requestTopicStates"}});
    ASSERT_EQ(web->scripts.size(), 2);
    const QString text = received(web->scripts.last());
    EXPECT_EQ(text, QString::fromUtf8(JsonText::dump(service().getTopicStates())));
    EXPECT_EQ(JsonText::parse(text.toUtf8()), Json::parse(R"({"it's \"news\"\\":true,"events":false})"));
}

TEST_F(PushCommandsTest, UpdateTopicStatesAndTheSettingsPage)
{
    run({{"action", "updateTopicStates"}, {"data", {{"news", true}, {"events", false}}}});
    // A topic set to true is recorded with a plus, one set to false with a minus.
    EXPECT_EQ(platform.push.requests, (QStringList{"+news", "-events"}));

    platform.push.settingsAvailable = true;
    run({{"action", "openNotificationSettings"}});
    EXPECT_EQ(platform.push.settingsOpened, 1);
    const int reloads = web->reloads;
    // The first return to the front uses up the pending reload, so the second must not cause
    // another.
    platform.application.activate();
    platform.application.activate();
    EXPECT_EQ(web->reloads, reloads + 1) << "the page reloads once, at the next return to the front";
}
