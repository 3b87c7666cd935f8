/*
 * Sends SQL fragments, wildcards and stacked statements through the login, registration, password
 * recovery and rename routes of a demo server, then opens that server's database file to see what
 * was really stored. The fixture's helpers reduce an answer to its status number, while rows()
 * bypasses the server and reads the table itself. The routes show what a caller is told; the file
 * shows that no other row was touched and how passwords are kept.
 */
#include "DemoServerProcess.h"
#include "TestFiles.h"

#include <httplib.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <set>

// SQL text in what the account routes are given stays data: no login, lookup or change goes
// wider than the one row it names, and the store keeps only salted keys.
namespace {

const char* APP_AUTH = "Basic Nzpjb20udGFydmVsLm1vYmlsZS5kZW1v"; // "7:com.tarvel.mobile.demo"
const std::string LIVE = "/data/live/2";
const std::string WILD_EMAIL = "robert');DROP_TABLE_subscribers;--@tarvel.example";
const std::string WILD_PASSWORD = "x' OR '1'='1";

class AccountStoreQuery : public ::testing::Test {
protected:
    DemoServerProcess server;
    httplib::Client client{"127.0.0.1", server.port()}; // encodes the paths it is given

    Json post(const std::string& path, const httplib::Params& form)
    {
        const auto r = client.Post(LIVE + path, {{"Authorization", APP_AUTH}}, form);
        return r ? JsonText::parse(QByteArray::fromStdString(r->body)).value_or(Json()) : Json();
    }
    // A response object without a status gives -1, a value no test expects, so it can't pass for
    // 0, 1 or 2.
    int status(const Json& answer) const { return answer["response"].value("status", -1); }
    int login(const std::string& email, const std::string& password)
    {
        return status(post("/subscribers/login.json", {{"email", email}, {"password", password}}));
    }
    Json registration(const std::string& email, const std::string& password, const std::string& username)
    {
        return post("/api/subscribers.json", {{"email", email}, {"password", password}, {"username", username},
                                                 {"hasnewsletter", "0"}, {"registeredin", "7"}});
    }
    int get(const std::string& path)
    {
        const auto r = client.Get(LIVE + path, {{"Authorization", APP_AUTH}});
        return r ? status(JsonText::parse(QByteArray::fromStdString(r->body)).value_or(Json())) : -1;
    }
    // The hash travels in the path, the name in a form body that is encoded here because this Put
    // overload sends its string as it stands.
    int rename(const std::string& hash, const std::string& username)
    {
        const auto r = client.Put(LIVE + "/api/subscribers/" + hash + ".json",
            {{"Authorization", APP_AUTH}}, httplib::detail::params_to_query_str({{"username", username}}),
            "application/x-www-form-urlencoded");
        return r ? status(JsonText::parse(QByteArray::fromStdString(r->body)).value_or(Json())) : -1;
    }

    // Every row's email, username, salt and derived key, read from the server's file.
    struct Row {
        std::string email, username, salt, key;
    };
    std::vector<Row> rows() const
    {
        // A file that can't be opened leaves the list empty, so the row count in the test fails
        // instead of the checks on rows passing over nothing.
        std::vector<Row> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(server.databaseFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            // Salt and key are binary. As hex they survive the conversion to std::string below,
            // which would stop at the first zero byte.
            sqlite3_prepare_v2(db, "SELECT email, username, hex(salt), hex(derived) FROM subscribers", -1, &s, nullptr);
            while (s && sqlite3_step(s) == SQLITE_ROW) {
                auto text = [s](int c) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c))); };
                out.push_back({text(0), text(1), text(2), text(3)});
            }
            sqlite3_finalize(s);
        }
        // SQLite wants the handle closed even when opening it failed.
        sqlite3_close(db);
        return out;
    }
};

TEST_F(AccountStoreQuery, SqlInTheFieldsIsDataAndTheFileHoldsOnlySaltedKeys)
{
    ASSERT_TRUE(server.started());
    // Both accounts get the same password on purpose: only then do the distinct salts and keys
    // counted at the end show that equal passwords are stored differently.
    ASSERT_EQ(status(registration(WILD_EMAIL, WILD_PASSWORD, "Robert_Tables")), 1);
    ASSERT_EQ(status(registration("second@tarvel.example", WILD_PASSWORD, "")), 1);

    struct Case {
        const char* what;
        std::string email, password;
        int status; // 1 logged in, 0 wrong password, 2 no such account
    };
    // The status tells how far a login came: 0 means a row was found and its password refused, 2
    // that no row matched. A "%" answered with 0 would therefore mean that the wildcard had
    // matched an account.
    const Case logins[] = {
        {"an always-true e-mail", "x' OR '1'='1", "anything", 2},
        {"an always-true password for a real account", "demo@tarvel.example", "' OR '1'='1", 0},
        {"the rest of the query commented out", "demo@tarvel.example'--", "anything", 2},
        {"a LIKE wildcard", "%", "anything", 2},
        {"a stacked statement", "a@b.example'; DELETE FROM subscribers;--", "anything", 2},
        {"the stored e-mail with its own password", WILD_EMAIL, WILD_PASSWORD, 1},
        {"the stored e-mail with another password", WILD_EMAIL, "x' OR '1'='2", 0},
    };
    for (const Case& c : logins)
        EXPECT_EQ(login(c.email, c.password), c.status) << c.what;

    EXPECT_EQ(get("/subscribers/passwordrecovery/x' OR '1'='1.json"), 2);
    EXPECT_EQ(get("/subscribers/passwordrecovery/%25.json"), 2);
    EXPECT_EQ(get("/subscribers/passwordrecovery/" + WILD_EMAIL + ".json"), 1);
    EXPECT_EQ(rename("' OR '1'='1", "Hijacked"), 2) << "a hash that matches every row names none";
    // The user-name rule refuses these letters before any query.
    const Json refused = registration("tables@tarvel.example", "long-enough", "Robert'); DROP TABLE subscribers;--");
    EXPECT_EQ(status(refused), 0);
    EXPECT_TRUE(refused["response"]["validation"].contains("username"));

    // The demo account is a row that the DELETE and DROP texts above would have removed had they
    // run.
    EXPECT_EQ(login("demo@tarvel.example", "tarvel-demo"), 1) << "the table is whole";
    const auto stored = rows();
    // The demo account and the two accepted registrations; the refused one must not have added a
    // row.
    ASSERT_EQ(stored.size(), 3u);
    std::set<std::string> emails, salts, keys;
    for (const Row& r : stored) {
        emails.insert(r.email);
        salts.insert(r.salt);
        keys.insert(r.key);
        EXPECT_NE(r.username, "Hijacked");
    }
    EXPECT_EQ(emails, (std::set<std::string>{"demo@tarvel.example", WILD_EMAIL, "second@tarvel.example"}))
        << "stored verbatim";
    EXPECT_EQ(salts.size(), 3u) << "one salt per account, also for the same password";
    EXPECT_EQ(keys.size(), 3u);
    // Searches the raw bytes of the file, so a password would also be found outside the columns
    // that rows() selects.
    const QByteArray file = TestFiles::read(server.databaseFile());
    for (const char* password : {"x' OR '1'='1", "tarvel-demo"})
        EXPECT_FALSE(file.contains(password)) << password;
}

}
