#pragma once

// Ids under which native dialogs are shown, updated, dismissed and recognised when they close.
namespace DialogCodes {
constexpr int ARTICLE_ERROR = 50;
constexpr int WAIT = 123;
constexpr int USER_DIALOG = 300;
constexpr int USER_USERNAME = 301;
constexpr int MAGAZINE_ERROR_DOWNLOAD = 501;
constexpr int MAGAZINE_DELETE = 666;
constexpr int DOWNLOAD_COMPLETE = 765;
constexpr int ALERT = 900;
constexpr int NO_CONNECTION = 909;
constexpr int PAGE_ERROR = 910;
constexpr int MAGAZINE_DOWNLOAD = 999;
constexpr int DISK_FULL = 2200;
constexpr int DOWNLOAD = 9999;
}
