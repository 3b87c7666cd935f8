/*
 * Checks what becomes of an exception that leaves a Qt event handler: the application hands it to
 * the core's handler, and a report is expected to reach the demo server. The fixture starts a
 * server, points the platform at it and connects the two. Each test then sets what the handler
 * throws, delivers events through the loop and reads the reports back from the server's request
 * log.
 */
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "core/Main.h"
#include "platform/desktop/TarvelApplication.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

// An event handler that throws what it was given.
class Thrower : public QObject {
public:
    std::function<void()> raise;
    int handled = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counted before the throw, since nothing after raise() runs once it throws; deliver()
        // waits on this count.
        ++handled;
        raise();
        return true;
    }
};

}

class UncaughtError : public ::testing::Test {
protected:
    DemoServerProcess server;
    TestPlatform platform;
    // The cast is unchecked, so the test program must have created a TarvelApplication before the
    // fixture is built.
    TarvelApplication& app = *static_cast<TarvelApplication*>(QCoreApplication::instance());
    Thrower thrower;

    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        platform.useServer(server.origin());
        app.uncaught = [](std::exception_ptr e) { Main::instance().uncaughtHandler(e); };
    }
    void TearDown() override { app.uncaught = nullptr; }
    void deliver()
    {
        const int before = thrower.handled;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        ASSERT_TRUE(spinUntil([&] { return thrower.handled > before; }));
    }
};

TEST_F(UncaughtError, IsReportedWithSourceZeroAndTheLoopGoesOn)
{
    thrower.raise = [] { throw std::runtime_error("escaped a handler"); };
    deliver();
    deliver();
    Json reports;
    // The second report shows that the loop still delivered events after the first throw.
    ASSERT_TRUE(spinUntil([&] { return (reports = server.requestsTo("applogs.json")).size() >= 2; }));
    EXPECT_EQ(reports[0]["params"]["source"], "0");
    const QStringList trace = QString::fromStdString(reports[0]["params"]["stacktrace"].get<std::string>()).split('\n');
    EXPECT_EQ(trace.first(), "escaped a handler");
    EXPECT_GE(trace.size(), 4) << "the message, then the frames where it was thrown";
}

TEST_F(UncaughtError, AThrownValueThatIsNoErrorIsDroppedSilently)
{
    thrower.raise = [] { throw 42; };
    deliver();
    thrower.raise = [] { throw std::logic_error("after"); };
    deliver();
    Json reports;
    ASSERT_TRUE(spinUntil([&] { return !(reports = server.requestsTo("applogs.json")).empty(); }));
    // A report for the 42 could arrive after the first one is seen, so it gets another 100 ms to
    // show up before the count is taken.
    spinFor(100);
    reports = server.requestsTo("applogs.json");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(reports[0]["params"]["stacktrace"].get<std::string>()).startsWith("after\n"));
}
