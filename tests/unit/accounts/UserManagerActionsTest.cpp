/*
 * Drives login, registration, recovery, renaming and logout through canned answers, and checks the
 * request, the dialog, the page opened and the record stored. A test sets the server's answer,
 * starts the action, waits for the result and then answers the dialog by its id and a button
 * number. Two kinds of time are involved: network replies arrive while nextAlert() or spinUntil()
 * runs the event loop, whereas the manager's own delays pass when a test advances the platform's
 * scheduler.
 */
#include "AccountFixture.h"

// The five account actions against canned answers: requests, dialogs, navigation, failures.
class UserActions : public AccountFixture {
protected:
    // Without init() the manager would not save anything, and the checks on the stored record
    // would have nothing to read.
    UserActions() { user().init(); }

    // The wait dialog was dismissed before the given alert came up.
    bool waitGoneBefore(const RecordingDialogs::Event* alert) const
    {
        // Replays the recorded dialogs in order, tracking whether the wait dialog is open, up to
        // the given alert. The alert is found by its address, so it must be the pointer the
        // recorder returned and not a copy; one that is not in the list gives false. The result is
        // also true if no wait dialog was ever shown.
        bool waitOpen = false;
        for (const auto& e : platform.dialogs.events) {
            if (&e == alert)
                return !waitOpen;
            if (e.kind == "progress" && e.id == DialogCodes::WAIT)
                waitOpen = true;
            if ((e.kind == "dismiss" && e.id == DialogCodes::WAIT) || e.kind == "dismissAll")
                waitOpen = false;
        }
        return false;
    }
};

TEST_F(UserActions, LoginOutcomesLeadToTheirPages)
{
    struct Case {
        int status;
        int button;
        QString title, message;
        QStringList opened;
        bool recoveryAsked;
        bool loggedin;
    };
    // The button decides where the answer leads. After status 0, button 1 asks for a recovery
    // mail, and after status 2 it opens the registration page; button 0 goes to the user page in
    // both cases.
    const QList<Case> cases{
        {1, 1, "Success", "You have successfully logged in", {"user"}, false, true},
        {0, 0, "Wrong password", "Do you want to recover your password now?", {"user"}, false, false},
        {0, 1, "Wrong password", "Do you want to recover your password now?", {}, true, false},
        {2, 0, "Account doesn´t exist", "Do you want to register now?", {"user"}, false, false},
        {2, 1, "Account doesn´t exist", "Do you want to register now?", {"userregister"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " button " << c.button);
        // Undoes the previous case. A logout opens the user page 500 ms later, so the clock is
        // moved past that before the list is cleared; otherwise the late "user" would turn up
        // among this case's pages.
        user().logout();
        platform.scheduler.advance(1000);
        menu.opened.clear();
        server.answer("/subscribers/login.json", loginAnswer(c.status));
        server.answer("/passwordrecovery/ann@example.org.json", Json{{"response", {{"status", 1}}}});
        // Requests pile up over the cases, so the recovery check below compares with this count
        // instead of a fixed number.
        const size_t recoveries = server.receivedTo("/passwordrecovery/").size();

        user().login("ann@example.org", "pw123456");
        const auto* alert = nextAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title, c.title);
        EXPECT_EQ(alert->message, c.message);
        EXPECT_TRUE(waitGoneBefore(alert));
        EXPECT_EQ(user().loggedin(), c.loggedin);
        platform.dialogs.answer(DialogCodes::USER_DIALOG, c.button);
        EXPECT_EQ(menu.opened, c.opened);
        // Accepting the recovery offer sends a second request, which ends in an alert of its own
        // under the same id. No page has been opened up to then, so after that alert is answered
        // "userlogin" is the only entry.
        if (c.recoveryAsked) {
            const auto* recovery = nextAlert();
            ASSERT_NE(recovery, nullptr);
            EXPECT_EQ(recovery->title, "Recovery");
            EXPECT_EQ(server.receivedTo("/passwordrecovery/").size(), recoveries + 1);
            platform.dialogs.answer(DialogCodes::USER_DIALOG, 0);
            EXPECT_EQ(menu.opened, QStringList{"userlogin"});
        }
    }
}

TEST_F(UserActions, ALoginSendsTheFormAndStoresTheSubscriber)
{
    server.answer("/subscribers/login.json", loginAnswer(1));
    user().login("ann@example.org", "pw123456");
    ASSERT_NE(nextAlert(), nullptr);
    const auto sent = server.receivedTo("/subscribers/login.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/data/live/2/subscribers/login.json");
    EXPECT_EQ(sent[0].form.at("email"), "ann@example.org");
    EXPECT_EQ(sent[0].form.at("password"), "pw123456");
    // A login identifies itself by its form alone, unlike a registration, which sends an
    // Authorization header.
    EXPECT_EQ(sent[0].headers.count("Authorization"), 0u);
    const Json r = storedRecord();
    EXPECT_EQ(r["subscriberID"], 42);
    EXPECT_EQ(r["hash"], "h42");
    EXPECT_EQ(r["username"], "Alice");
    // The password is kept in the secure store only; the file has an empty field for it.
    EXPECT_EQ(r["password"], "");
    EXPECT_EQ(store.entries["password"], "pw123456");
    // The forum cookie is a separate request that no dialog announces, so the test waits for the
    // request itself. Its address combines the configured app id 7 and identifier with the
    // subscriber id 42 from the answer.
    ASSERT_TRUE(spinUntil([&] { return !server.receivedTo("tvk_setcookie.php").empty(); }));
    EXPECT_EQ(server.receivedTo("tvk_setcookie.php")[0].target,
        "/forum/7/tvk_setcookie.php?userid=42&appid=com.tarvel.mobile.demo");
}

TEST_F(UserActions, AFailedLoginKeepsTheEarlierAccountInMemory)
{
    // These values differ from the ones typed below, so the test would notice if login() took over
    // the entered address or password before the server had accepted them.
    user().setEmail("old@example.org");
    user().setPassword("old-password");
    server.answer("/subscribers/login.json", loginAnswer(0));
    user().login("new@example.org", "typo");
    ASSERT_NE(nextAlert(), nullptr);
    EXPECT_EQ(user().email(), "old@example.org");
    EXPECT_EQ(user().password(), "old-password");
}

TEST_F(UserActions, ATwoLetterUserNameBringsTheNamePromptSevenSecondsAfterLogin)
{
    server.answer("/subscribers/login.json", loginAnswer(1, "Al"));
    user().login("ann@example.org", "pw123456");
    ASSERT_NE(nextAlert(), nullptr);
    // The prompt is due at 7000 ms: 6999 must not bring it, and one more must. It has its own
    // dialog id, so the login alert that is still open does not count as the prompt.
    platform.scheduler.advance(6999);
    EXPECT_EQ(platform.dialogs.lastAlert(DialogCodes::USER_USERNAME), nullptr);
    platform.scheduler.advance(1);
    const auto* prompt = platform.dialogs.lastAlert(DialogCodes::USER_USERNAME);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title, "Tarvel has evolved!");
}

TEST_F(UserActions, ARejectedRegistrationListsItsValidationInTheAnswersOrder)
{
    // password stands before email on purpose. A container sorted by key would swap the two, so
    // the message below shows that the order of the answer survives parsing.
    server.answer("/api/subscribers.json",
        R"({"response":{"status":0,"message":"Registration failed","validation":{"password":"too short","email":"already registered"}}})");
    user().registerAccount("ann@example.org", "pw", 1, "Ann");
    const auto* alert = nextAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Registration failed");
    // Each entry is put together as a line break, "- ", the field, ": " and its text, so the
    // message itself begins with a line break.
    EXPECT_EQ(alert->message, "\n- password: too short\n- email: already registered");
    EXPECT_EQ(user().email(), "") << "a rejected registration does not become the account";

    const auto sent = server.receivedTo("/api/subscribers.json");
    ASSERT_EQ(sent.size(), 1u);
    // Basic credentials made from the app id and the identifier, "7:com.tarvel.mobile.demo", as
    // set by the fixture.
    EXPECT_EQ(sent[0].headers.at("Authorization"), "Basic " + QByteArray("7:com.tarvel.mobile.demo").toBase64().toStdString());
    EXPECT_EQ(sent[0].form.at("hasnewsletter"), "1");
    EXPECT_EQ(sent[0].form.at("registeredin"), "7");
    // The hash sent is the scheduler's time in milliseconds. It can be compared exactly because
    // that clock does not move while the test waits for the answer.
    EXPECT_EQ(sent[0].form.at("hash"), std::to_string(platform.scheduler.nowMs()));
}

TEST_F(UserActions, ASuccessfulRegistrationStoresTheAccount)
{
    // The id comes as the text "17" here and is stored as the number 17. There is no hash either:
    // a registration accepts that, while a login answer without one is refused.
    server.answer("/api/subscribers.json",
        R"({"response":{"status":1,"message":"ok","subscriber":{"username":"Ann","id":"17"}}})");
    user().registerAccount("ann@example.org", "pw123456", 0, "Ann");
    const auto* alert = nextAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, "You have registered your account with Tarvel");
    // The user page opens as soon as the registration succeeds and once more when the dialog is
    // answered, hence the two entries below.
    EXPECT_EQ(menu.opened, QStringList{"user"});
    platform.dialogs.answer(DialogCodes::USER_DIALOG, 0);
    EXPECT_EQ(menu.opened, (QStringList{"user", "user"}));
    EXPECT_EQ(storedRecord()["subscriberID"], 17);
    EXPECT_TRUE(user().loggedin());
}

TEST_F(UserActions, ARegistrationTakesTheNewAccountsHashAndNeverKeepsAnEarlierOne)
{
    // The second subscriber has no hash, so the stored one must become empty instead of staying at
    // "h42" from the login before.
    const struct {
        const char* subscriber;
        const char* hash;
    } cases[] = {
        {R"({"username":"Ann","id":17,"hash":"h17"})", "h17"},
        {R"({"username":"Ann","id":17})", ""}, // a server that sends none
    };
    // Counts the rename requests seen so far. The registration's own address,
    // "/api/subscribers.json", lacks the slash after the word and is not among them.
    size_t renames = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subscriber);
        // Repeated for each case, so that there is an older hash which could be left behind.
        server.answer("/subscribers/login.json", loginAnswer(1)); // an earlier account, hash "h42"
        user().login("alice@example.org", "pw123456");
        ASSERT_NE(nextAlert(), nullptr);
        platform.dialogs.answer(DialogCodes::USER_DIALOG, 0);
        server.answer("/api/subscribers.json", std::string(R"({"response":{"status":1,"message":"ok","subscriber":)") + c.subscriber + "}}");
        user().registerAccount("ann@example.org", "pw123456", 0, "Ann");
        ASSERT_NE(nextAlert(), nullptr);
        platform.dialogs.answer(DialogCodes::USER_DIALOG, 0);
        EXPECT_EQ(storedRecord()["hash"], c.hash);
        // The rename address is built from the hash in memory, so it shows which account the
        // manager would change. An empty hash gives "/data/live/2/api/subscribers/.json". No
        // answer is set for the rename, since only the request matters.
        user().changeUsername("Annabel");
        ASSERT_TRUE(spinUntil([&] { return server.receivedTo("/api/subscribers/").size() > renames; }));
        EXPECT_EQ(server.receivedTo("/api/subscribers/").back().path, std::string("/data/live/2/api/subscribers/") + c.hash + ".json");
        renames = server.receivedTo("/api/subscribers/").size();
    }
    EXPECT_TRUE(server.receivedTo("/api/subscribers/h42.json").empty()) << "the earlier account is never renamed";
}

TEST_F(UserActions, LogoutKeepsTheTwitterConnectionAndRemovesTheForumCookie)
{
    server.answer("/subscribers/login.json", loginAnswer(1));
    user().login("ann@example.org", "pw123456");
    ASSERT_NE(nextAlert(), nullptr);
    // Twitter details are set and saved beside the login, so the record holds both kinds of data
    // and the logout has something to keep as well as something to clear.
    user().setTwitter("ann_tw", "99", "tok", "tok-secret");
    user().saveData();
    menu.opened.clear();

    user().logout();
    const Json r = storedRecord();
    EXPECT_EQ(r["email"], "");
    EXPECT_EQ(r["username"], "");
    EXPECT_EQ(r["hash"], "");
    EXPECT_EQ(r["subscriberID"], 0);
    EXPECT_EQ(r["twitterName"], "ann_tw");
    EXPECT_EQ(r["twitterID"], "99");
    EXPECT_EQ(r["twitterToken"], "tok");
    EXPECT_EQ(store.entries["twitterTokenSecret"], "tok-secret");
    // Looks for the key with count(), because reading it with [] would create an empty entry and
    // hide whether the password had been removed.
    EXPECT_EQ(store.entries.count("password"), 0u);
    EXPECT_FALSE(user().loggedin());
    // The user page follows the logout after 500 ms: nothing at 499, the page at 500.
    platform.scheduler.advance(499);
    EXPECT_TRUE(menu.opened.isEmpty());
    platform.scheduler.advance(1);
    EXPECT_EQ(menu.opened, QStringList{"user"});
    EXPECT_TRUE(spinUntil([&] { return !server.receivedTo("/forum/7/tvk_killcookie.php").empty(); }));
}

TEST_F(UserActions, UnreadableAnswersAreReportedWithTheAccountSource)
{
    struct Case {
        const char* name;
        std::string body;
    };
    // 4294967297 is 2^32 + 1, which cut to 32 bits leaves 1, the status of a success.
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit number can hold. The cases
    // about an id have status 1, a name and a hash, so the id alone can be the reason for refusing
    // them. Text as such is no obstacle to an id, as the registration with "17" shows; it has to
    // consist of digits and fit.
    const QList<Case> cases{
        {"not JSON", "<html>oops"},
        {"no response", R"({"status":1})"},
        {"status 1 without subscriber", R"({"response":{"status":1}})"},
        {"subscriber without hash", R"({"response":{"status":1,"subscriber":{"username":"Al","id":1}}})"},
        {"status as text", R"({"response":{"status":"1"}})"},
        // Numbers that a cast to int would turn into 1, or that no int holds.
        {"status as a fraction", R"({"response":{"status":1.5,"subscriber":{"username":"Al","id":1,"hash":"h"}}})"},
        {"status beyond int", R"({"response":{"status":4294967297,"subscriber":{"username":"Al","id":1,"hash":"h"}}})"},
        {"status far beyond int", R"({"response":{"status":1e99}})"},
        // Ids that an unsigned cast or a lenient reading would turn into a subscriber.
        {"negative id", R"({"response":{"status":1,"subscriber":{"username":"Al","id":-1,"hash":"h"}}})"},
        {"negative id as text", R"({"response":{"status":1,"subscriber":{"username":"Al","id":"-1","hash":"h"}}})"},
        {"fractional id", R"({"response":{"status":1,"subscriber":{"username":"Al","id":1.5,"hash":"h"}}})"},
        {"id as text with a sign", R"({"response":{"status":1,"subscriber":{"username":"Al","id":"+7","hash":"h"}}})"},
        {"id as text with a space", R"({"response":{"status":1,"subscriber":{"username":"Al","id":" 7","hash":"h"}}})"},
        {"id as empty text", R"({"response":{"status":1,"subscriber":{"username":"Al","id":"","hash":"h"}}})"},
        {"id as text beyond 64 bits",
            R"({"response":{"status":1,"subscriber":{"username":"Al","id":"18446744073709551616","hash":"h"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("/subscribers/login.json", c.body);
        // Each case sends a report of its own, so the wait below is for one more than there were
        // before.
        const size_t reports = server.receivedTo("applogs.json").size();
        user().login("ann@example.org", "pw123456");
        const auto* alert = nextAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title, "Sorry");
        EXPECT_TRUE(waitGoneBefore(alert));
        ASSERT_TRUE(spinUntil([&] { return server.receivedTo("applogs.json").size() > reports; }));
        EXPECT_EQ(server.receivedTo("applogs.json").back().form.at("source"), "7");
        // Nothing from a refused answer is taken over, even where the name and the hash were
        // readable.
        EXPECT_EQ(user().email(), "");
        EXPECT_EQ(storedRecord()["subscriberID"], 0);
    }
    // Checked once after the loop, so it covers all the cases together.
    EXPECT_TRUE(server.receivedTo("tvk_setcookie.php").empty()) << "no forum cookie for an unreadable id";
}

TEST_F(UserActions, ATransferFailureDismissesEveryDialogAndAlertsALittleLater)
{
    // The HTTP status 503 makes this a failed transfer; the body is valid JSON, so it is not the
    // reason for the failure.
    server.answer("/subscribers/login.json", "{}", 503);
    const QByteArray before = TestFiles::read(recordPath());
    user().login("ann@example.org", "pw123456");
    // nextAlert() would not help here: the alert waits on the scheduler, which spinning the event
    // loop does not advance. The dismissal of the dialogs is the sign that the failure has been
    // handled.
    ASSERT_TRUE(spinUntil([&] { return !platform.dialogs.ofKind("dismissAll").isEmpty(); }));
    EXPECT_EQ(platform.dialogs.lastAlert(DialogCodes::USER_DIALOG), nullptr);
    // The alert comes 100 ms after the dismissal: not at 99, but with the next millisecond.
    platform.scheduler.advance(99);
    EXPECT_EQ(platform.dialogs.lastAlert(DialogCodes::USER_DIALOG), nullptr);
    platform.scheduler.advance(1);
    const auto* alert = platform.dialogs.lastAlert(DialogCodes::USER_DIALOG);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Sorry");
    EXPECT_TRUE(platform.dialogs.openProgress().isEmpty());
    // Compared byte for byte with the file from before the login, so a failed transfer must leave
    // the record's content exactly as it was.
    EXPECT_EQ(TestFiles::read(recordPath()), before);
    EXPECT_EQ(user().email(), "");
}

TEST_F(UserActions, TheRecoveryAddressIsOnePathElement)
{
    server.answer(".json", Json{{"response", {{"status", 2}}}});
    // The address contains characters that would change the request if sent as they are: slashes
    // and ".." would move the path, "?" would begin a query, "#" a fragment and "%" an escape.
    user().doRecover("a/../../b?c=1#d%@x.y");
    const auto* alert = nextAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Recovery");
    EXPECT_EQ(alert->message, "Account doesn´t exist");
    const auto sent = server.receivedTo("passwordrecovery");
    ASSERT_EQ(sent.size(), 1u);
    // The target is what went over the wire. "/" has become %2F, "?" %3F, "=" %3D, "#" %23 and "%"
    // %25, so the address stays one element; the dots and "@" need no escape. The path in the next
    // check is the decoded form and gives back the address as entered.
    EXPECT_EQ(sent[0].target, "/data/live/2/subscribers/passwordrecovery/a%2F..%2F..%2Fb%3Fc%3D1%23d%25%40x.y.json");
    EXPECT_EQ(sent[0].path, "/data/live/2/subscribers/passwordrecovery/a/../../b?c=1#d%@x.y.json");
}

TEST_F(UserActions, ASentRecoveryMailLeadsToTheLoginPage)
{
    server.answer("/passwordrecovery/ann@example.org.json", Json{{"response", {{"status", 1}}}});
    user().doRecover("ann@example.org");
    const auto* alert = nextAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->message.startsWith("An email has been sent"));
    // Answering the notice opens the login page, where the user can go on with the new password.
    platform.dialogs.answer(DialogCodes::USER_DIALOG, 0);
    EXPECT_EQ(menu.opened, QStringList{"userlogin"});
}

TEST_F(UserActions, AUserNameChangeTakesTheNameBesideTheResponse)
{
    server.answer("/subscribers/login.json", loginAnswer(1));
    user().login("ann@example.org", "pw123456");
    ASSERT_NE(nextAlert(), nullptr);
    menu.opened.clear();
    // Here the subscriber stands next to "response", not inside it as in the answers to a login or
    // a registration.
    server.answer("/api/subscribers/h42.json",
        R"({"response":{"status":1,"message":"ok"},"subscriber":{"username":"Annabel"}})");
    user().changeUsername("Annabel");
    // An accepted change is awaited through the name itself, which is taken from the answer.
    // Comparing the stored record afterwards shows that it was saved as well.
    ASSERT_TRUE(spinUntil([&] { return user().username() == "Annabel"; }));
    EXPECT_EQ(storedRecord()["username"], "Annabel");
    const auto sent = server.receivedTo("/api/subscribers/h42.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].form.at("username"), "Annabel");
    platform.scheduler.advance(500);
    EXPECT_EQ(menu.opened, QStringList{"user"});

    // In a refusal the answer's message becomes the title, and the validation text alone is the
    // message, without the "- username:" that a registration would put before it. The name stays
    // at the last one accepted.
    server.answer("/api/subscribers/h42.json",
        R"({"response":{"status":0,"message":"Name taken","validation":{"username":"already in use"}}})");
    user().changeUsername("Bob");
    const auto* alert = nextAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Name taken");
    EXPECT_EQ(alert->message, "already in use");
    EXPECT_EQ(user().username(), "Annabel");
}
