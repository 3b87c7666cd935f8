/*
 * Composes every endpoint once, by joining texts, when the object is made; later changes to the
 * settings do not reach it. Addresses under IMAGEBASE carry the app's major version, those under
 * BASE do not.
 */
#include "core/TarvelConstants.h"

#include "platform/AppContext.h"
#include "core/BuildSettings.h"
#include "core/KeyProvider.h"

TarvelConstants::TarvelConstants()
{
    const BuildSettings& settings = BuildSettings::instance();
    FORUM = settings.forum;
    SERVER = settings.server;
    PACKAGE = settings.package;
    // No slash is added between the parts, so the server setting must end with one.
    BASE = SERVER + "leafdeck/api/";
    // Version "3.2.1" gives "live/3/". This line and the next must come before the addresses built
    // on IMAGEBASE and BASE2, which would otherwise start with an empty text.
    IMAGEBASE = SERVER + "live/" + KeyProvider::majorAppVersion() + "/";
    BASE2 = IMAGEBASE + "api/";
    ERRORBASE = BASE2 + "applogs.json";
    DOWNLOADS = BASE2 + "downloads/";
    APPLICATION = BASE2 + "applications/";
    ISSUE_DETAILS = BASE + "issues/";
    SOCIAL = BASE2 + "feeds/";
    NEWSSTAND_INFOS = BASE + "newsstands/";
    USER_REGISTER = BASE2 + "subscribers.json";
    USER_LOGIN = IMAGEBASE + "subscribers/login.json";
    USER_NAME = BASE2 + "subscribers/";
    USER_RECOVERY = IMAGEBASE + "subscribers/passwordrecovery/";
    ARTICLES = BASE2 + "articles/";
    GALERIES = BASE2 + "galleries/";
    VIDEOS = BASE2 + "videos/";
    TWITTERAUTH = IMAGEBASE + "twitteroauth.php";
    TEMPLATE_SERVICE = BASE2 + "templates/";
    PROXY = IMAGEBASE + "proxy/";
}

TarvelConstants& TarvelConstants::instance() { return AppContext::current().get<TarvelConstants>(); }
