/*
 * Turns the subscriber and forum URLs into AccountStore calls and packs the results as JSON. One
 * store is opened and seeded before the routes are added, and the subscriber lambdas share it
 * through a shared_ptr, so it lives as long as they do. Registration, recovery and rename ask
 * AppAuth first and stop when it has already answered. The outcome travels in response.status, not
 * in the HTTP status: 1 for success, 0 for a refusal, 2 for an account that was not found.
 */
#include "AccountStore.h"
#include "AppAuth.h"
#include "DemoServer.h"
#include "Routes.h"

#include <fstream>
#include <memory>
#include <regex>

namespace {

std::vector<unsigned char> fromHex(const std::string& hex)
{
    std::vector<unsigned char> out;
    // Two digits make one byte: "0aff" gives 10 and 255. The bound i + 1 < size() leaves out an
    // unpaired last digit, so "0af" gives just 10, and an empty string gives an empty vector.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Demo accounts whose keys were derived beforehand (server/data/accounts/subscribers.json).
void seed(AccountStore& store, const std::filesystem::path& file)
{
    std::ifstream in(file);
    // Parsing with exceptions turned off yields a discarded value for a missing or malformed file.
    // That is no object, so the server then starts without seed accounts.
    const Json seeds = Json::parse(in, nullptr, false);
    if (!seeds.is_object())
        return;
    // Absent members fall back to empty strings and 0. The store skips an address it already
    // holds, so a restart on the same database keeps the existing rows.
    for (const Json& s : seeds.value("subscribers", Json::array()))
        store.seed(s.value("email", ""), s.value("username", ""),
            {fromHex(s.value("salt", "")), fromHex(s.value("key", "")), s.value("iterations", 0)});
}

bool plausibleEmail(const std::string& email)
{
    static const std::regex pattern(R"([^@\s]+@[^@\s.]+(\.[^@\s.]+)+)");
    return email.size() <= 254 && std::regex_match(email, pattern);
}

bool plausibleUsername(const std::string& name)
{
    static const std::regex pattern(R"([A-Za-z0-9_.-]{3,30})");
    return std::regex_match(name, pattern);
}

Json response(int status, const std::string& message) { return {{"status", status}, {"message", message}}; }

void login(AccountStore& store, const httplib::Request& req, httplib::Response& res)
{
    AccountStore::Subscriber s;
    // The store fills s only for Login::Ok, so the other two branches must not read it.
    switch (store.login(req.get_param_value("email"), req.get_param_value("password"), s)) {
    case AccountStore::Login::Ok: {
        Json r = response(1, "Logged in");
        // The hash sent here is what the client later puts in the path of the rename request.
        r["subscriber"] = {{"username", s.username}, {"id", s.id}, {"hash", s.hash}};
        DemoServer::sendJson(res, {{"response", r}});
        return;
    }
    case AccountStore::Login::WrongPassword:
        DemoServer::sendJson(res, {{"response", response(0, "Wrong password")}});
        return;
    case AccountStore::Login::NoAccount:
        DemoServer::sendJson(res, {{"response", response(2, "Unknown account")}});
        return;
    }
}

// Validation members always come in this order: email, password, username.
void registration(AccountStore& store, const httplib::Request& req, httplib::Response& res)
{
    if (!AppAuth::require(req, res))
        return;
    const std::string email = req.get_param_value("email");
    const std::string password = req.get_param_value("password");
    const std::string username = req.get_param_value("username");
    Json validation = Json::object();
    // The else-if lets the database be asked only about a well-formed address and leaves at most
    // one message per field.
    if (!plausibleEmail(email))
        validation["email"] = "is not a valid e-mail address";
    else if (store.emailTaken(email))
        validation["email"] = "is already registered";
    if (password.size() < 8)
        validation["password"] = "must have at least 8 characters";
    // A name is optional at registration: an empty one skips both tests and is stored empty. The
    // rename handler, in contrast, refuses it.
    if (!username.empty() && !plausibleUsername(username))
        validation["username"] = "must have 3 to 30 letters, digits, '.', '_' or '-'";
    else if (!username.empty() && store.usernameTaken(username))
        validation["username"] = "is already taken";
    // The answer waits until all fields have been judged, so the client gets every problem in one
    // reply.
    if (!validation.empty()) {
        Json r = response(0, "Registration failed");
        r["validation"] = validation;
        DemoServer::sendJson(res, {{"response", r}});
        return;
    }
    // Only the exact text "1" subscribes to the newsletter. A missing registeredin arrives as an
    // empty string, which atoll turns into 0.
    const AccountStore::Subscriber s = store.add(email, password, username, req.get_param_value("hasnewsletter") == "1",
        std::atoll(req.get_param_value("registeredin").c_str()));
    Json r = response(1, "Registered");
    r["subscriber"] = {{"username", s.username}, {"id", s.id}, {"hash", s.hash}};
    DemoServer::sendJson(res, {{"response", r}});
}

void recovery(AccountStore& store, const httplib::Request& req, httplib::Response& res)
{
    if (!AppAuth::require(req, res))
        return;
    // The path arrives decoded; the address is whatever stood between the prefix and ".json".
    const bool known = store.byEmail(req.matches[1].str()).has_value();
    DemoServer::sendJson(res, {{"response", response(known ? 1 : 2, known ? "Mail sent" : "Unknown account")}});
}

// The new name stands beside "response", at the top level of the answer.
void rename(AccountStore& store, const httplib::Request& req, httplib::Response& res)
{
    if (!AppAuth::require(req, res))
        return;
    const std::string hash = req.matches[1].str();
    const std::string username = req.get_param_value("username");
    // Looked up before the name is judged: an unknown hash gets status 2 whatever name came with
    // it, and the current name is needed for the comparison below.
    const auto subscriber = store.byHash(hash);
    if (!subscriber) {
        DemoServer::sendJson(res, {{"response", response(2, "Unknown subscriber")}});
        return;
    }
    std::string problem;
    // Sending the name already held is allowed. Without the comparison, usernameTaken would find
    // the subscriber's own row and report the name as taken.
    if (!plausibleUsername(username))
        problem = "must have 3 to 30 letters, digits, '.', '_' or '-'";
    else if (username != subscriber->username && store.usernameTaken(username))
        problem = "is already taken";
    if (!problem.empty()) {
        Json r = response(0, "User name not changed");
        r["validation"] = {{"username", problem}};
        DemoServer::sendJson(res, {{"response", r}});
        return;
    }
    store.rename(hash, username);
    DemoServer::sendJson(res, {{"response", response(1, "User name changed")}, {"subscriber", {{"username", username}}}});
}

void forumCookie(const httplib::Request& req, httplib::Response& res, bool set)
{
    const std::string user = req.get_param_value("userid");
    // The id is copied into a response header, so it may hold digits alone: "12" passes, while
    // "12; Path=/" or an empty value is refused when setting. Clearing the cookie ignores the id.
    const bool numeric = !user.empty() && user.find_first_not_of("0123456789") == std::string::npos;
    if (set && !numeric) {
        res.status = 400;
        res.set_content("userid must be a number", "text/plain");
        return;
    }
    // Max-Age=0 makes the browser drop the cookie. Both forms must name the same Path, since a
    // cookie is identified by its path as well as its name, and a different one would leave the
    // first cookie in place.
    res.set_header("Set-Cookie", set ? "tvk_userid=" + user + "; Path=/forum/; HttpOnly; SameSite=Lax"
                                     : std::string("tvk_userid=; Path=/forum/; Max-Age=0; HttpOnly; SameSite=Lax"));
    res.set_content(set ? "<html><body>signed in</body></html>" : "<html><body>signed out</body></html>",
        "text/html; charset=utf-8");
}

}

// Subscribers (login, registration, password recovery, user-name change), the forum's cookie pages and its board.
void registerAccountRoutes(DemoServer& server)
{
    auto store = std::make_shared<AccountStore>(server.database());
    seed(*store, server.data() / "accounts" / "subscribers.json");
    server.route("POST", R"(/data/live/[^/]+/subscribers/login\.json)",
        [store](const httplib::Request& req, httplib::Response& res) { login(*store, req, res); });
    server.route("POST", R"(/data/live/[^/]+/api/subscribers\.json)",
        [store](const httplib::Request& req, httplib::Response& res) { registration(*store, req, res); });
    server.route("GET", R"(/data/live/[^/]+/subscribers/passwordrecovery/(.*)\.json)",
        [store](const httplib::Request& req, httplib::Response& res) { recovery(*store, req, res); });
    server.route("PUT", R"(/data/live/[^/]+/api/subscribers/([^/]*)\.json)",
        [store](const httplib::Request& req, httplib::Response& res) { rename(*store, req, res); });
    server.route("GET", R"(/forum/[0-9]+/tvk_setcookie\.php)",
        [](const httplib::Request& req, httplib::Response& res) { forumCookie(req, res, true); });
    server.route("GET", R"(/forum/[0-9]+/tvk_killcookie\.php)",
        [](const httplib::Request& req, httplib::Response& res) { forumCookie(req, res, false); });
    // The board itself, the side menu's remote page.
    server.route("GET", R"(/forum/)", [&server](const httplib::Request&, httplib::Response& res) {
        server.sendFile(res, "forum/index.html");
    });
}
