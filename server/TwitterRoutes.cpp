#include "DemoServer.h"
#include "PasswordHash.h"
#include "Routes.h"

#include <openssl/evp.h>

#include <functional>
#include <regex>

namespace {

std::string base64(const std::string& text)
{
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
</body></html>
)";

std::string page(const std::string& error)
{
    std::string html = FORM;
    html.replace(html.find("%ERROR%"), 7, error);
    return html;
}

// Ends the sign-in: the page navigates to the app-call with the four values.
std::string signedIn(const std::string& screenName)
{
    const Json command = {{"action", "twitterauthed"},
        {"data", {{"screen_name", screenName}, {"user_id", std::to_string(std::hash<std::string>{}(screenName) % 1000000000)},
                     {"oauth_token", PasswordHash::randomHex(20)}, {"oauth_token_secret", PasswordHash::randomHex(20)}}}};
    const std::string address = "http://appcall/" + base64(command.dump());
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Signed in</title></head><body>"
           "<p>Signed in. Returning to the app...</p>"
           "<script>location.href = \"" + address + "\";</script></body></html>";
}

}

// The Twitter sign-in stand-in: a form for a screen name, then the hand-back to the app.
void registerTwitterRoutes(DemoServer& server)
{
    server.route("GET", R"(/data/live/[^/]+/twitteroauth\.php)", [](const httplib::Request& req, httplib::Response& res) {
        static const std::regex screenName("[A-Za-z0-9_]{1,15}");
        if (!req.has_param("screen_name")) {
            res.set_content(page(""), "text/html; charset=utf-8");
            return;
        }
        const std::string name = req.get_param_value("screen_name");
        if (!std::regex_match(name, screenName)) {
            res.set_content(page("A screen name has 1 to 15 letters, digits or '_'."), "text/html; charset=utf-8");
            return;
        }
        res.set_content(signedIn(name), "text/html; charset=utf-8");
    });
}
