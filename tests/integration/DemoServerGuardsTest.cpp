/*
 * Sends hand-built HTTP requests to a freshly started demo server and checks the status codes and
 * the request log it keeps. raw() sends the headers a test gives it, so a test can leave the token
 * out or get it wrong, while call() brings the token along. The log is read back through
 * requests() and requestsTo().
 */
#include "DemoServerProcess.h"

#include "core/Json.h"

#include <gtest/gtest.h>

// The demo server's own guards, as a copy of it in production needs them: admin routes only
// with the token, a JSON body and the server's own Host; no oversized body; no secret in the log.
namespace {

using Headers = DemoServerProcess::Headers;

// One request and the status it must get. The name appears only in the failure message.
struct AdminCase {
    const char* name;
    const char* method;
    const char* path;
    QByteArray contentType;
    Headers headers; // "TOKEN" as a value stands for the server's token
    int status;
};

}

TEST(DemoServerGuards, AdminRoutesNeedTheTokenAJsonBodyAndTheServersOwnHost)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    const QByteArray body = R"({"payload":{"data":{"action":"showTab","target":"2"}}})";
    // Each refused row breaks one requirement and meets the others that apply to its route, so the
    // status shows which guard answered: 401 for the token, 415 for the content type, 403 for the
    // Host. The Host row on a data route shows that this guard is not limited to the admin routes.
    const std::vector<AdminCase> cases = {
        {"no token", "GET", "/admin/requests", {}, {}, 401},
        {"a wrong token", "GET", "/admin/requests", {}, {{"X-Admin-Token", "guess"}}, 401},
        {"the token as a prefix", "DELETE", "/admin/faults", {}, {{"X-Admin-Token", "TOKEN!"}}, 401},
        {"a push without a token", "POST", "/admin/push", "application/json", {}, 401},
        {"text/plain, as any page may post", "POST", "/admin/push", "text/plain", {{"X-Admin-Token", "TOKEN"}}, 415},
        {"a form post", "POST", "/admin/faults", "application/x-www-form-urlencoded", {{"X-Admin-Token", "TOKEN"}}, 415},
        {"a rebound name", "GET", "/admin/requests", {}, {{"X-Admin-Token", "TOKEN"}, {"Host", "attacker.example:80"}}, 403},
        {"the port of another server", "GET", "/admin/requests", {}, {{"X-Admin-Token", "TOKEN"}, {"Host", "127.0.0.1:1"}}, 403},
        {"a rebound name on a data route", "GET", "/data/live/2/beacon.json", {}, {{"Host", "attacker.example"}}, 403},
        {"the token and the loopback name", "GET", "/admin/requests", {}, {{"X-Admin-Token", "TOKEN"}, {"Host", "localhost:" + QByteArray::number(server.port())}}, 200},
        {"the token and a JSON body", "POST", "/admin/push", "application/json", {{"X-Admin-Token", "TOKEN"}, {"Host", host}}, 200},
    };
    for (const AdminCase& c : cases) {
        Headers headers;
        // Swaps the placeholder for the real token and keeps what follows its five letters:
        // "TOKEN!" becomes the token with "!" after it, which must fail, and "guess" goes out
        // unchanged.
        for (const auto& [name, value] : c.headers)
            headers.append({name, value.startsWith("TOKEN") ? server.adminToken().toUtf8() + value.mid(5) : value});
        EXPECT_EQ(server.raw(c.method, c.path, body, c.contentType, headers).first, c.status) << c.name;
    }
    EXPECT_EQ(server.call("GET", "/admin/push").first, 200) << "the shared helper carries the token";
}

TEST(DemoServerGuards, ABodyPastTheLimitIsRefusedUnread)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    // 2 << 20 is 2,097,152 bytes, so this checks that the limit lies below 2 MiB, not where
    // exactly.
    const QByteArray big(2 << 20, 'x');
    EXPECT_EQ(server.raw("POST", "/data/live/2/api/applogs.json", "stacktrace=" + big,
                  "application/x-www-form-urlencoded", {}).first, 413);
    // This request has the token and is sent through the admin helper, so the size is what gets it
    // refused, on an admin route as on the open one above.
    EXPECT_EQ(server.call("POST", "/admin/push", R"({"payload":")" + big + R"("})").first, 413);
    // Same route and content type as the first request, so its 413 came from the size alone.
    EXPECT_EQ(server.raw("POST", "/data/live/2/api/applogs.json", "stacktrace=short", "application/x-www-form-urlencoded", {})
                  .first, 200) << "a small body still goes through";
}

TEST(DemoServerGuards, TheRequestLogKeepsNoSecret)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    const QByteArray appAuth = "Basic " + QByteArray("7:com.tarvel.mobile.demo").toBase64();
    const QByteArray userAuth = "Basic " + QByteArray("demo@tarvel.example:tarvel-demo").toBase64();
    // The four requests carry their secrets in different places: a form field, a query parameter,
    // the Authorization and Cookie headers, and a query parameter with a longer name.
    server.raw("POST", "/data/live/2/subscribers/login.json", "email=demo%40tarvel.example&password=tarvel-demo",
        "application/x-www-form-urlencoded", {});
    server.raw("GET", "/data/live/2/api/articles/7.json?since=0&token=device-secret&v=2", {}, {}, {{"Authorization", appAuth}});
    server.raw("GET", "/data/live/2/beacon.json", {}, {}, {{"Authorization", userAuth}, {"Cookie", "session=cookie-secret"}});
    server.raw("GET", "/data/live/2/twitteroauth.php?screen_name=bird&oauth_token_secret=token-secret", {}, {}, {});

    const Json log = server.requests();
    // The whole log is searched as one text, so a secret is found whichever field it ended up in.
    const std::string text = JsonText::dump(log).toStdString();
    for (const char* secret : {"tarvel-demo", "device-secret", "cookie-secret", "token-secret"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // mid(6) cuts off "Basic " and leaves the Base64 part. It has to be searched for separately,
    // since it can be decoded back to the password but does not contain it as plain text.
    EXPECT_EQ(text.find(userAuth.mid(6).toStdString()), std::string::npos);
    EXPECT_EQ(text.find(appAuth.mid(6).toStdString()), std::string::npos);

    const Json login = server.requestsTo("login.json").at(0);
    EXPECT_EQ(login["params"]["email"], "demo@tarvel.example") << "what is no secret stays readable";
    EXPECT_EQ(login["params"]["password"], "[redacted]");
    const Json articles = server.requestsTo("articles").at(0);
    // Only the value is replaced; the parameter's name, its neighbours and their order stay as
    // they were sent.
    EXPECT_EQ(articles["query"], "since=0&token=[redacted]&v=2");
    EXPECT_EQ(articles["headers"]["Authorization"], "Basic [redacted]");
    EXPECT_TRUE(articles["appAuth"]) << "the log still tells the app's credentials from others";
    // This request carried a user's credentials, which must not be marked as the app's.
    EXPECT_FALSE(server.requestsTo("beacon").at(0)["appAuth"]);
}
