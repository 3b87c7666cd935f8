/*
 * Checks how a JSON script is turned into a list of typed steps and how bad scripts are refused.
 * Parsing gives either the whole list or nothing plus a one-line message, so one bad step rejects
 * the script. The first test reads every kind of step with its defaults, the second runs a table
 * of bad scripts through the parser, and the last checks that loading from disk adds the file's
 * name to the message.
 */
#include "platform/desktop/ScriptSteps.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Bad {
    const char* script;
    const char* error; // a piece of the message
};

// Parses a script that is expected to be good. On failure it records the parser's message and
// returns an empty list, so callers must check the size before they index.
std::vector<ScriptStep> parsed(const char* script)
{
    QString error;
    auto steps = ScriptSteps::parse(script, error);
    // An ASSERT can't be used here, because it returns without a value and this function has to
    // return a list.
    EXPECT_TRUE(steps) << error.toStdString();
    return steps ? *steps : std::vector<ScriptStep>{};
}

}

TEST(ScriptSteps, ReadsEveryKindWithItsMembers)
{
    const auto steps = parsed(R"([
        {"waitFor": {"dialog": "sheet", "buttons": ["a"]}},
        {"waitFor": {"event": "pageLoaded"}, "timeout": 2.5},
        {"sleep": 300},
        {"tap": {"text": "Visit later"}, "timeout": 1},
        {"tap": {"tab": 3}},
        {"tap": {"button": "skip"}},
        {"tap": {"x": 10.5, "y": 20}},
        {"tapPage": "#login button"},
        {"typePage": {"selector": "input[name=email]", "text": ""}},
        {"screenshot": "shots/a.png"},
        {"resize": [800, 1280]},
        {"key": "Escape"},
        {"key": "a"}
    ])");
    // Fatal on purpose: the lines below index up to steps[12].
    ASSERT_EQ(steps.size(), 13u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::WaitFor);
    EXPECT_EQ(steps[0].pattern, Json({{"dialog", "sheet"}, {"buttons", {"a"}}}));
    // Without a timeout a wait gets WAIT_TIMEOUT_MS, while a tap gets FIND_TIMEOUT_MS, as steps[4]
    // shows.
    EXPECT_EQ(steps[0].timeoutMs, ScriptStep::WAIT_TIMEOUT_MS);
    // Timeouts are written in seconds and kept in milliseconds, so 2.5 becomes 2500. A sleep is
    // written in milliseconds already, and 300 stays 300.
    EXPECT_EQ(steps[1].timeoutMs, 2500);
    EXPECT_EQ(steps[2].sleepMs, 300);
    EXPECT_EQ(steps[3].target, ScriptStep::Target::Text);
    EXPECT_EQ(steps[3].text, "Visit later");
    EXPECT_EQ(steps[3].timeoutMs, 1000);
    EXPECT_EQ(steps[4].target, ScriptStep::Target::Tab);
    EXPECT_EQ(steps[4].tab, 3);
    EXPECT_EQ(steps[4].timeoutMs, ScriptStep::FIND_TIMEOUT_MS);
    EXPECT_EQ(steps[5].target, ScriptStep::Target::Button);
    EXPECT_EQ(steps[5].button, "skip");
    EXPECT_EQ(steps[6].target, ScriptStep::Target::Point);
    EXPECT_EQ(steps[6].point, QPointF(10.5, 20));
    EXPECT_EQ(steps[7].kind, ScriptStep::Kind::TapPage);
    EXPECT_EQ(steps[7].selector, "#login button");
    EXPECT_EQ(steps[8].kind, ScriptStep::Kind::TypePage);
    EXPECT_EQ(steps[8].selector, "input[name=email]");
    // Typing an empty text is allowed, whereas a tap on an empty text is refused in the next test.
    EXPECT_EQ(steps[8].text, "");
    EXPECT_EQ(steps[9].file, "shots/a.png");
    EXPECT_EQ(steps[10].size, QSize(800, 1280));
    EXPECT_EQ(steps[11].key, Qt::Key_Escape);
    // A named key such as Escape carries no text. A single character gives both the key code and
    // the text to type.
    EXPECT_EQ(steps[11].text, "");
    EXPECT_EQ(steps[12].key, Qt::Key_A);
    EXPECT_EQ(steps[12].text, "a");
    // An empty array is a valid script with no steps, not an error.
    EXPECT_TRUE(parsed("[]").empty());
}

TEST(ScriptSteps, RefusesBadInputNamingTheStep)
{
    // Each row pairs a script with a piece of the message it must give. Steps are counted from 0
    // and quoted as compact JSON, so the bad second step of a script is "step 1". A whole number
    // is wanted for sleep and tab, so 1.5 and "1" fail alike. A tap must name exactly one target,
    // which is why text and tab together are refused.
    const Bad cases[] = {
        {"", "a script is a JSON array of steps"},
        {"[{\"sleep\": 1}", "a script is a JSON array of steps"},
        {R"({"sleep": 1})", "a script is a JSON array of steps"},
        {R"("sleep")", "a script is a JSON array of steps"},
        {R"([1])", "step 0 1: a step is an object"},
        {R"([{}])", "step 0 {}: a step needs a kind"},
        {R"([{"timeout": 3}])", "step 0 {\"timeout\":3}: a step needs a kind"},
        {R"([{"sleep": 1}, {"click": "x"}])", "step 1 {\"click\":\"x\"}: unknown step click"},
        {R"([{"sleep": 1, "tap": {"tab": 0}}])", "step 0 {\"sleep\":1,\"tap\":{\"tab\":0}}: a step has one kind"},
        {R"([{"sleep": "100"}])", "sleep takes a whole number"},
        {R"([{"sleep": -1}])", "sleep takes a whole number"},
        {R"([{"sleep": 1.5}])", "sleep takes a whole number"},
        {R"([{"sleep": 10}, {"sleep": 10, "timeout": 1}])", "step 1 {\"sleep\":10,\"timeout\":1}: sleep takes no timeout"},
        {R"([{"waitFor": "pageLoaded"}])", "waitFor takes an object"},
        {R"([{"waitFor": {}}])", "waitFor takes an object"},
        {R"([{"waitFor": {"event": "x"}, "timeout": "5"}])", "timeout must be a number of seconds above 0"},
        {R"([{"waitFor": {"event": "x"}, "timeout": 0}])", "timeout must be a number of seconds above 0"},
        {R"([{"waitFor": {"event": "x"}, "timeout": -2}])", "timeout must be a number of seconds above 0"},
        {R"([{"tap": "Visit later"}])", "tap takes an object"},
        {R"([{"tap": {}}])", "tap takes one of"},
        {R"([{"tap": {"text": ""}}])", "tap takes one of"},
        {R"([{"tap": {"text": 5}}])", "tap takes one of"},
        {R"([{"tap": {"tab": -1}}])", "tap takes one of"},
        {R"([{"tap": {"tab": "1"}}])", "tap takes one of"},
        {R"([{"tap": {"tab": 1.5}}])", "tap takes one of"},
        {R"([{"tap": {"button": "menu"}}])", "tap takes one of"},
        {R"([{"tap": {"x": 10}}])", "tap takes one of"},
        {R"([{"tap": {"x": 10, "y": "20"}}])", "tap takes one of"},
        {R"([{"tap": {"text": "a", "tab": 1}}])", "tap takes one of"},
        {R"([{"tapPage": ""}])", "tapPage takes a CSS selector"},
        {R"([{"tapPage": {"selector": "a"}}])", "tapPage takes a CSS selector"},
        {R"([{"typePage": {"selector": "input"}}])", "typePage takes"},
        {R"([{"typePage": {"selector": "input", "text": 3}}])", "typePage takes"},
        {R"([{"typePage": {"selector": "input", "text": "a", "enter": true}}])", "typePage takes"},
        {R"([{"screenshot": ""}])", "screenshot takes a file name"},
        {R"([{"screenshot": true}])", "screenshot takes a file name"},
        {R"([{"resize": [800]}])", "resize takes [W, H]"},
        {R"([{"resize": [800, 0]}])", "resize takes [W, H]"},
        {R"([{"resize": ["800", "600"]}])", "resize takes [W, H]"},
        {R"([{"resize": {"w": 800, "h": 600}}])", "resize takes [W, H]"},
        {R"([{"key": "Ctrl+A"}])", "key takes the name of one key"},
        {R"([{"key": "ab"}])", "key takes the name of one key"},
        {R"([{"key": "NoSuchKey"}])", "key takes the name of one key"},
        {R"([{"key": ""}])", "key takes the name of one key"},
        {R"([{"key": 27}])", "key takes the name of one key"},
    };
    for (const Bad& c : cases) {
        // Fresh for each row, so a message left by an earlier row can't satisfy the check.
        QString error;
        EXPECT_FALSE(ScriptSteps::parse(c.script, error)) << c.script;
        EXPECT_TRUE(error.contains(c.error)) << c.script << " gave: " << error.toStdString();
        // The message has to stay on one line, even though it quotes the step.
        EXPECT_FALSE(error.contains('\n')) << c.script;
    }
}

TEST(ScriptSteps, LoadNamesTheFile)
{
    QTemporaryDir folder;
    QString error;
    // A file that can't be read is refused through the same result and error text as a bad script.
    EXPECT_FALSE(ScriptSteps::load(folder.path() + "/none.json", error));
    EXPECT_TRUE(error.contains("cannot read the script " + folder.path() + "/none.json")) << error.toStdString();

    QFile file(folder.path() + "/bad.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"sleep": 5}, {"tap": {"button": "menu"}}])");
    // Closing writes out what is still buffered; load() opens the file by name and would otherwise
    // not be sure to see it.
    file.close();
    EXPECT_FALSE(ScriptSteps::load(file.fileName(), error));
    // The sleep at index 0 is good, so the message must name the file first and then step 1.
    EXPECT_TRUE(error.startsWith(file.fileName() + ": step 1 ")) << error.toStdString();
}
