#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestSigningKey.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What a studio reads on stderr when its build is wrong: the warnings on by default, and none
// of Qt WebEngine's start-up noise around them.
TEST(Diagnostics, AWrongKeyAndAWrongAppIdSayWhatIsWrong)
{
    QTemporaryDir work;
    TestSigningKey serverKey, buildKey;
    ASSERT_TRUE(serverKey.writePem(work.path() + "/server-key.pem"));
    DemoServerProcess server({}, {"--package-key", work.path() + "/server-key.pem"});
    ASSERT_TRUE(server.started());
    QByteArray settings = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
    settings.replace("http://127.0.0.1:8080", server.origin().toUtf8());
    // A valid key, but not the one the server signs with.
    settings.replace("\"packageKey\": \"\"", "\"packageKey\": \"" + buildKey.publicKeyBase64().toUtf8() + "\"");
    TestFiles::write(work.path() + "/settings.json", settings);

    QProcess app;
    app.start(TARVEL_APP, {"--headless", "--settings", work.path() + "/settings.json", "--storage", work.path() + "/storage",
                              "--documents", work.path() + "/documents", "--app-id", "com.tarvel.mobile.nogame"});
    const QByteArray signature = "tarvel.package: package list refused: no valid signature";
    const QByteArray noData = "tarvel.data: no application data for the app id com.tarvel.mobile.nogame status 404";
    QByteArray errors, output;
    QElapsedTimer deadline;
    deadline.start();
    // Until both warnings are there and a page has loaded (so Qt WebEngine has started).
    while (!(errors.contains(signature) && errors.contains(noData) && output.contains("\"pageLoaded\""))
        && app.state() != QProcess::NotRunning && deadline.elapsed() < 60000) {
        app.waitForReadyRead(100);
        errors += app.readAllStandardError();
        output += app.readAllStandardOutput();
    }
    app.kill();
    app.waitForFinished();
    errors += app.readAllStandardError();
    EXPECT_TRUE(errors.contains(signature)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(noData)) << errors.toStdString();
    ASSERT_TRUE(output.contains("\"pageLoaded\"")) << output.toStdString();
    for (const char* noise : {"qt.webenginecontext", "Init Parameters", "is neither a QObject", "Sandboxing disabled"})
        EXPECT_FALSE(errors.contains(noise)) << noise << " in " << errors.toStdString();
}
