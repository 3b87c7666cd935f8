#include "DemoServerProcess.h"
#include "PublishingTool.h"
#include "TestFiles.h"
#include "TestSigningKey.h"

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The app's stderr once every one of wanted has appeared in it (or the app ended, or a minute
// passed), and whether a page had loaded by then.
QByteArray errorsOnceSaid(QProcess& app, const QList<QByteArray>& wanted, bool* pageLoaded = nullptr)
{
    QByteArray errors, output;
    const auto done = [&] {
        return std::all_of(wanted.begin(), wanted.end(), [&](const QByteArray& w) { return errors.contains(w); })
            && (!pageLoaded || output.contains("\"pageLoaded\""));
    };
    QElapsedTimer deadline;
    deadline.start();
    while (!done() && app.state() != QProcess::NotRunning && deadline.elapsed() < 60000) {
        app.waitForReadyRead(100);
        errors += app.readAllStandardError();
        output += app.readAllStandardOutput();
    }
    app.kill();
    app.waitForFinished();
    errors += app.readAllStandardError();
    if (pageLoaded)
        *pageLoaded = output.contains("\"pageLoaded\"");
    return errors;
}

}

// What a studio reads on stderr when its build is wrong: the warnings on by default, and none
// of Qt WebEngine's start-up noise around them.
TEST(Diagnostics, AWrongKeyAndAWrongAppIdSayWhatIsWrong)
{
    QTemporaryDir work;
    PublishingTool publisher;
    const TestSigningKey buildKey;
    const QString published = publisher.publishedSample();
    ASSERT_FALSE(published.isEmpty());
    DemoServerProcess server(published);
    ASSERT_TRUE(server.started());
    QByteArray settings = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
    settings.replace("http://127.0.0.1:8080", server.origin().toUtf8());
    // A valid key, but not the one the package was published with.
    settings.replace("\"packageKey\": \"\"", "\"packageKey\": \"" + buildKey.publicKeyBase64().toUtf8() + "\"");
    TestFiles::write(work.path() + "/settings.json", settings);

    QProcess app;
    app.start(TARVEL_APP, {"--headless", "--settings", work.path() + "/settings.json", "--storage", work.path() + "/storage",
                              "--documents", work.path() + "/documents", "--app-id", "com.tarvel.mobile.nogame"});
    const QByteArray signature = "tarvel.package: package list refused: no valid signature";
    const QByteArray noData = "tarvel.data: no application data for the app id com.tarvel.mobile.nogame status 404";
    // Until a page has loaded too, so that Qt WebEngine has started and had its say.
    bool pageLoaded = false;
    const QByteArray errors = errorsOnceSaid(app, {signature, noData}, &pageLoaded);
    EXPECT_TRUE(errors.contains(signature)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(noData)) << errors.toStdString();
    ASSERT_TRUE(pageLoaded);
    for (const char* noise : {"qt.webenginecontext", "Init Parameters", "is neither a QObject", "Sandboxing disabled"})
        EXPECT_FALSE(errors.contains(noise)) << noise << " in " << errors.toStdString();
}

TEST(Diagnostics, AServerThatCannotBeReachedIsNamed)
{
    QTemporaryDir work;
    QByteArray settings = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
    settings.replace("http://127.0.0.1:8080", "http://127.0.0.1:9"); // the discard port: nothing listens
    TestFiles::write(work.path() + "/settings.json", settings);
    QProcess app;
    app.start(TARVEL_APP, {"--headless", "--settings", work.path() + "/settings.json", "--storage", work.path() + "/storage",
                              "--documents", work.path() + "/documents"});
    const QList<QByteArray> wanted = {
        "tarvel.startup: server unreachable: http://127.0.0.1:9/data/live/2/beacon.json",
        "tarvel.package: package list not loaded: http://127.0.0.1:9/package/package.json network error ConnectionRefusedError",
    };
    const QByteArray errors = errorsOnceSaid(app, wanted);
    for (const QByteArray& w : wanted)
        EXPECT_TRUE(errors.contains(w)) << errors.toStdString();
}
