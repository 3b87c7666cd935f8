/*
 * Gives the account tests a user manager whose surroundings are all under control: a canned HTTP
 * server, an in-memory secret store, recorded dialogs and a recorded side menu. The constructor
 * points the platform at the server and sets app id 7 and the identifier, which reappear in the
 * requests the tests check. It does not call init(), so a test can write a record first and then
 * have it loaded.
 */
#pragma once

#include "CannedHttpServer.h"
#include "FakeSideMenu.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "accounts/UserManager.h"
#include "core/Configuration.h"
#include "core/DialogCodes.h"
#include "core/EnvironmentData.h"

#include <gtest/gtest.h>

// A user manager against canned answers, with an in-memory secure store and a side menu that records.
class AccountFixture : public ::testing::Test {
protected:
    TestPlatform platform;
    // Refers into platform, which must therefore stay declared before it.
    MemorySecureStore& store = platform.secrets;
    CannedHttpServer server;
    FakeSideMenu menu;

    AccountFixture()
    {
        platform.useServer(server.origin());
        Configuration::instance().setId(7);
        Configuration::instance().setIdentifier("com.tarvel.mobile.demo");
        EnvironmentData::instance().setSubmenuView(&menu);
    }

    UserManager& user() { return UserManager::instance(); }
    QString recordPath() const { return platform.folders.storage() + "/user.json"; }
    // A record that cannot be parsed comes back as a null Json.
    Json storedRecord() const { return JsonText::parse(TestFiles::read(recordPath())).value_or(Json()); }
    void writeRecord(const Json& record) const { TestFiles::write(recordPath(), JsonText::dump(record)); }

    // Waits for the next account alert (id USER_DIALOG) after the ones already shown.
    const RecordingDialogs::Event* nextAlert(int id = DialogCodes::USER_DIALOG)
    {
        // Counted on entry: call this right after starting an action, because an alert already
        // raised by then is not taken for the new one. The result is null when none arrives in
        // time.
        const qsizetype before = alertsWith(id);
        if (!spinUntil([&] { return alertsWith(id) > before; }))
            return nullptr;
        return platform.dialogs.lastAlert(id);
    }
    qsizetype alertsWith(int id) const
    {
        qsizetype n = 0;
        for (const auto& e : platform.dialogs.events)
            n += e.kind == "alert" && e.id == id;
        return n;
    }

    // The message is the same for every status, so a success carries "Wrong password" too.
    static Json loginAnswer(int status, const std::string& username = "Alice")
    {
        return {{"response", {{"status", status}, {"message", "Wrong password"},
                                 {"subscriber", {{"username", username}, {"id", 42}, {"hash", "h42"}}}}}};
    }
};
