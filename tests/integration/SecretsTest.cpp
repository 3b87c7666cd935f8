/*
 * Signs in through the demo server, adds a Twitter account, provokes a failed login and an error
 * report, then searches everything the app left behind for the two secrets. Log lines are gathered
 * by a message handler installed for that stretch only. The search covers stored files, the log,
 * dialogs and the reports the server received.
 */
#include "DemoServerProcess.h"
#include "FakeSideMenu.h"
#include "MemorySecureStore.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "accounts/UserManager.h"
#include "core/Configuration.h"
#include "core/EnvironmentData.h"
#include "core/ErrorHandler.h"

#include <QDirIterator>

#include <gtest/gtest.h>

// After a login through the demo server, a Twitter sign-in and error reports, neither the account
// password nor the Twitter token secret is in a stored file, a log line, a dialog or a report.
namespace {

// Distinctive texts, so a match in a file or a log line can hardly be chance.
const QString PASSWORD = QStringLiteral("tarvel-demo");
const QString TOKEN_SECRET = QStringLiteral("tw-secret-5f2c91");

// At namespace scope because Qt takes a plain function as handler, which can't carry state of its
// own.
QStringList logged;

void record(QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; }

// Files under root whose bytes hold needle.
QStringList filesHolding(const QString& root, const QString& needle)
{
    QStringList found;
    // Hidden files and subfolders are included, so a secret is found wherever below root it was
    // written.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (TestFiles::read(file).contains(needle.toUtf8()))
            found << file;
    }
    // Returns the paths and not a count, so a failed comparison names the files.
    return found;
}

}

TEST(Secrets, NeverLeaveTheSecureStore)
{
    TestPlatform platform;
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    FakeSideMenu menu;
    // Provided before the user manager starts, so the secrets have a secure place to go that
    // leaves no file in the searched folders.
    platform.context.provide<SecureStore>(std::make_unique<MemorySecureStore>());
    platform.useServer(server.origin());
    Configuration::instance().setId(7);
    Configuration::instance().setIdentifier("com.tarvel.mobile.demo");
    EnvironmentData::instance().setSubmenuView(&menu);
    logged.clear();
    // Keeps the earlier handler, which is put back before the checks so that their own output is
    // not recorded.
    const QtMessageHandler previous = qInstallMessageHandler(record);

    UserManager& user = UserManager::instance();
    user.init();
    user.login("demo@tarvel.example", PASSWORD);
    ASSERT_TRUE(spinUntil([&] { return user.loggedin(); }, 20000));
    // Puts the token secret into the user's data just before saving, so the save has something to
    // leak.
    user.setTwitter("DemoBird", "4242", "tw-token", TOKEN_SECRET);
    user.saveData();
    // A wrong password, then reports of errors while signed in.
    user.login("demo@tarvel.example", "wrong-" + PASSWORD);
    // The failed login before this used "wrong-" plus the real password, so an echo of that
    // attempt would also contain the secret and be found.
    ErrorHandler::handle("TypeError: a page failed", ErrorHandler::UNKNOWN);
    EXPECT_TRUE(spinUntil([&] { return !server.requestsTo("/api/applogs.json").empty(); }, 20000));
    // The condition is never true; this simply spins for 200 ms to catch late log lines and
    // writes.
    spinUntil([] { return false; }, 200);
    qInstallMessageHandler(previous);

    // Without a stored record, the search of the storage folder would pass without having looked
    // at anything.
    ASSERT_TRUE(TestFiles::exists(platform.folders.storage() + "/user.json")) << "the record was stored";
    for (const QString& secret : {PASSWORD, TOKEN_SECRET}) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_EQ(filesHolding(platform.folders.storage(), secret), QStringList());
        EXPECT_EQ(filesHolding(platform.folders.sharedDocuments(), secret), QStringList());
        for (const QString& line : logged)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        for (const auto& event : platform.dialogs.events)
            EXPECT_FALSE((event.title + event.message).contains(secret));
        // Searches the whole logged request as text, so a secret would be found in any of its
        // fields.
        for (const Json& report : server.requestsTo("/api/applogs.json"))
            EXPECT_EQ(JsonText::qt(report.dump()).indexOf(secret), -1) << report.dump();
    }
}
