/*
 * Ties the account commands that pages send as JSON to UserManager calls. Most handlers just pull
 * out the fields and pass them on; answers and dialogs are UserManager's business. The Twitter
 * sign-in spans two commands that share a remembered address: one leaves for the sign-in page, the
 * other stores the result and returns.
 */
#include "accounts/AccountCommands.h"

#include "accounts/UserManager.h"
#include "bridge/AppCallCommands.h"
#include "bridge/WebViewManager.h"
#include "core/TarvelConstants.h"

#include <memory>

namespace {
QString text(const Json& command, const char* key) { return JsonText::string(command, key); }

// true or a non-zero number → 1; false, absent or anything else → 0.
uint flag(const Json& command, const char* key)
{
    // find is used because a page may leave the flag out, which counts as 0.
    const auto it = command.find(key);
    if (it == command.end())
        return 0;
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    return it->is_number() && it->get<double>() != 0 ? 1 : 0;
}

void load(const QString& address)
{
    // Without a web view the request to load is dropped.
    if (HTMLView* view = WebViewManager::instance().html())
        view->load(address);
}
}

void AccountCommands::install(AppCallCommands& commands)
{
    commands.add("userRegister", [](const Json& c) {
        UserManager::instance().registerAccount(text(c, "email"), text(c, "password"), flag(c, "hasnewsletter"), text(c, "username"));
    });
    commands.add("login", [](const Json& c) { UserManager::instance().login(text(c, "email"), text(c, "password")); });
    commands.add("logout", [](const Json&) { UserManager::instance().logout(); });
    commands.add("changeUsername", [](const Json& c) { UserManager::instance().changeUsername(text(c, "username")); });
    commands.add("userRecover", [](const Json& c) { UserManager::instance().doRecover(text(c, "email")); });

    // Where the web view was when the Twitter sign-in began; it returns there afterwards.
    auto remembered = std::make_shared<QString>();
    // The location must be taken before load, which moves the view away from it.
    commands.add("twitterconnect", [remembered](const Json&) {
        *remembered = WebViewManager::instance().location();
        load(TarvelConstants::instance().TWITTERAUTH);
    });
    commands.add("twitterauthed", [remembered](const Json& c) {
        const Json data = c.contains("data") && c["data"].is_object() ? c["data"] : Json::object();
        UserManager& user = UserManager::instance();
        user.setTwitter(text(data, "screen_name"), text(data, "user_id"), text(data, "oauth_token"),
            text(data, "oauth_token_secret"));
        // setTwitter changes only the fields in memory; saveData writes them to the record and the
        // secure store.
        user.saveData();
        // Empty when no sign-in was started since the commands were installed, or its return was
        // already made; the view then stays where it is.
        if (remembered->isEmpty())
            return;
        load(*remembered);
        // Cleared so that a repeated "twitterauthed" does not send the view back a second time.
        remembered->clear();
    });
    commands.add("twitterdisconnect", [](const Json&) {
        UserManager& user = UserManager::instance();
        // Four empty values are the disconnected state; the save then also overwrites the stored
        // token secret.
        user.setTwitter({}, {}, {}, {});
        user.saveData();
    });
}
