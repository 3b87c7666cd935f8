/*
 * Checks which log categories HostLog::install switches on for a list of names, and how normalized
 * turns a name into its short form or into an empty string when it is unknown.
 */
#include "platform/desktop/HostLog.h"

#include "core/Log.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

// The host's rules are process-wide: each case starts from Qt's defaults and leaves them so.
struct Restore {
    ~Restore()
    {
        QLoggingCategory::setFilterRules({});
        qInstallMessageHandler(nullptr);
    }
};

}

TEST(HostLog, TurnsOnTheDebugOutputOfWhatWasAskedForOnly)
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "QT_LOGGING_RULES has the last word";
    // Qt applies new filter rules to categories that already exist, so these two can be made once,
    // before the loop.
    const QLoggingCategory js("js");
    const QLoggingCategory engine("qt.webenginecontext");
    const struct {
        QStringList asked;
        bool packageDebug, dataDebug, jsShown, engineShown;
    } cases[] = {
        {{}, false, false, false, false},
        {{"package"}, true, false, false, false},
        {{"js"}, false, false, true, false},
        {{"qt"}, false, false, false, true},
        {{"all"}, true, true, true, true},
    };
    for (const auto& c : cases) {
        Restore restore;
        HostLog::install(c.asked);
        const std::string name = c.asked.join(',').toStdString();
        EXPECT_EQ(lcPackage().isDebugEnabled(), c.packageDebug) << name;
        EXPECT_EQ(lcPackage().isInfoEnabled(), c.packageDebug) << name;
        EXPECT_EQ(lcData().isDebugEnabled(), c.dataDebug) << name;
        EXPECT_TRUE(lcData().isWarningEnabled()) << "warnings are always on: " << name;
        // Tested at warning level: the page's script output is silent even there until asked for,
        // unlike the data category above.
        EXPECT_EQ(js.isWarningEnabled(), c.jsShown) << name;
        EXPECT_EQ(engine.isInfoEnabled(), c.engineShown) << name;
    }
}

TEST(HostLog, KnowsTheSubsystemsByEitherName)
{
    EXPECT_EQ(HostLog::normalized("tarvel.push"), "push");
    EXPECT_EQ(HostLog::normalized("push"), "push");
    EXPECT_EQ(HostLog::normalized("qt"), "qt");
    // "all" is no subsystem, so it has no full name, and "pushes" shows that a matching beginning
    // is not enough.
    EXPECT_EQ(HostLog::normalized("tarvel.all"), "");
    EXPECT_EQ(HostLog::normalized("pushes"), "");
}
