/*
 * Plays the Twitter sign-in for the app with one page address that serves two steps. Without a
 * screen name it shows a form, which sends the name back to the same address; a valid name is
 * answered with a page that navigates to an app-call address carrying the made-up account. An
 * admin route sets a name that the form then submits by itself, shared between requests through a
 * locked Autofill object.
 */
#include "DemoServer.h"
#include "PasswordHash.h"
#include "Routes.h"

#include <openssl/evp.h>

#include <functional>
#include <memory>
#include <mutex>
#include <regex>

namespace {

std::string base64(const std::string& text)
{
    // Room for the NUL that EVP_EncodeBlock adds; the resize below cuts the string to the returned
    // length, which leaves the NUL out.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    out.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()))));
    return out;
}

const char* FORM = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>Sign in with Twitter</title></head>
<body>
<h1>Sign in with Twitter</h1>
<p>%ERROR%</p>
<form method="GET" action="twitteroauth.php">
<label>Screen name <input id="screen_name" name="screen_name" maxlength="15" autocomplete="username"></label>
<button id="authorize" type="submit">Authorize app</button>
</form>
%AUTOFILL%</body></html>
)";

// A user who types the screen name and taps "Authorize app", for tests and demos.
const char* AUTOFILL = R"(<script>
window.addEventListener("load", function () {
  document.getElementById("screen_name").value = %NAME%;
  document.getElementById("authorize").click();
});
</script>
)";

// Used with regex_match, so the whole name must fit. It also keeps quotes and markup out of the
// pages built from a name.
const std::regex SCREEN_NAME("[A-Za-z0-9_]{1,15}");

// Replaces the first occurrence only. The placeholder must be in the text, as replace throws when
// find returns npos.
void fill(std::string& text, const std::string& placeholder, const std::string& value)
{
    text.replace(text.find(placeholder), placeholder.size(), value);
}

std::string page(const std::string& error, const std::string& autofillName)
{
    std::string html = FORM;
    fill(html, "%ERROR%", error);
    std::string script;
    if (!autofillName.empty()) {
        // The script gets its name before it goes into the page; without a name the placeholder
        // gives way to nothing.
        script = AUTOFILL;
        fill(script, "%NAME%", Json(autofillName).dump()); // a checked screen name, as a JS string
    }
    fill(html, "%AUTOFILL%", script);
    return html;
}

// The screen name that the form fills in and sends by itself; empty: none.
class Autofill {
public:
    std::string get()
    {
        // Requests can run on several threads, so the name is copied out under the lock.
        std::lock_guard lock(mutex_);
        return name_;
    }
    void set(std::string name)
    {
        std::lock_guard lock(mutex_);
        name_ = std::move(name);
    }

private:
    std::mutex mutex_;
    std::string name_;
};

// Ends the sign-in: the page navigates to the app-call with the four values.
std::string signedIn(const std::string& screenName)
{
    // The id comes from a hash of the name, below 1000000000, so a name keeps its id while the
    // server runs. The two tokens are new for each sign-in, 40 hex digits from 20 random bytes.
    const Json command = {{"action", "twitterauthed"},
        {"data", {{"screen_name", screenName}, {"user_id", std::to_string(std::hash<std::string>{}(screenName) % 1000000000)},
                     {"oauth_token", PasswordHash::randomHex(20)}, {"oauth_token_secret", PasswordHash::randomHex(20)}}}};
    // Base64 text holds no quote or backslash, so it can stand in the script's string literal
    // without escaping.
    const std::string address = "http://appcall/" + base64(command.dump());
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Signed in</title></head><body>"
           "<p>Signed in. Returning to the app...</p>"
           "<script>location.href = \"" + address + "\";</script></body></html>";
}

}

// The Twitter sign-in stand-in: a form for a screen name, then the hand-back to the app.
void registerTwitterRoutes(DemoServer& server)
{
    auto autofill = std::make_shared<Autofill>();
    server.route("GET", R"(/data/live/[^/]+/twitteroauth\.php)", [autofill](const httplib::Request& req, httplib::Response& res) {
        // Tests for presence, not content: a form sent with an empty name goes on to the check
        // below and gets the error text, not a fresh form.
        if (!req.has_param("screen_name")) {
            res.set_content(page("", autofill->get()), "text/html; charset=utf-8");
            return;
        }
        const std::string name = req.get_param_value("screen_name");
        if (!std::regex_match(name, SCREEN_NAME)) {
            // The empty autofill name leaves the script out, so the error stays on the screen
            // instead of the form being sent again at once.
            res.set_content(page("A screen name has 1 to 15 letters, digits or '_'.", ""), "text/html; charset=utf-8");
            return;
        }
        res.set_content(signedIn(name), "text/html; charset=utf-8");
    });
    server.route("POST", R"(/admin/twitter)", [autofill](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        // A body that is not an object and one without "autofill" both become null here, which the
        // check below refuses; "" passes it and switches the autofill off.
        const Json given = body.is_object() ? body.value("autofill", Json()) : Json();
        const std::string name = given.is_string() ? given.get<std::string>() : "";
        if (!given.is_string() || (!name.empty() && !std::regex_match(name, SCREEN_NAME))) {
            DemoServer::sendJson(res, {{"error", "needs {\"autofill\": a screen name, or \"\" for none}"}}, 400);
            return;
        }
        autofill->set(name);
        DemoServer::sendJson(res, {{"autofill", name}});
    });
}
