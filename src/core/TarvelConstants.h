#pragma once

#include <QString>

// The server endpoints: three base addresses from the build settings, the rest composed from
// them and the major app version when the singleton is made.
class TarvelConstants {
public:
    TarvelConstants();
    static TarvelConstants& instance();

    QString FORUM, SERVER, BASE, IMAGEBASE, BASE2, PACKAGE, ERRORBASE, DOWNLOADS, APPLICATION, ISSUE_DETAILS,
        SOCIAL, NEWSSTAND_INFOS, USER_REGISTER, USER_LOGIN, USER_NAME, USER_RECOVERY, ARTICLES, GALERIES, VIDEOS,
        TWITTERAUTH, TEMPLATE_SERVICE, PROXY;
};
