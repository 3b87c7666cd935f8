/*
 * Defines the logging categories and turns addresses and responses into short texts for log lines.
 * Callers pass addresses through address and results through outcome instead of logging them raw.
 */
#include "core/Log.h"

#include "core/HttpClient.h"

#include <QMetaEnum>
#include <QUrl>

Q_LOGGING_CATEGORY(lcStartup, "tarvel.startup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPackage, "tarvel.package", QtWarningMsg)
Q_LOGGING_CATEGORY(lcData, "tarvel.data", QtWarningMsg)
Q_LOGGING_CATEGORY(lcContent, "tarvel.content", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDownloads, "tarvel.downloads", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBridge, "tarvel.bridge", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAccounts, "tarvel.accounts", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPush, "tarvel.push", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMagazines, "tarvel.magazines", QtWarningMsg)

const QStringList& Log::subsystems()
{
    // Each name must match the part after "tarvel." in a category above; a new category needs its
    // entry here too.
    static const QStringList names = {"startup", "package", "data", "content", "downloads", "bridge", "accounts",
        "push", "magazines"};
    return names;
}

QString Log::address(const QString& url)
{
    // Scheme, host, port and path stay, enough to tell which file was meant.
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QString Log::outcome(const HttpResponse& response)
{
    // Status 0 stands for a request that got no HTTP status, so the error's enum name is given
    // instead.
    if (response.status != 0)
        return QStringLiteral("status %1").arg(response.status);
    return QStringLiteral("network error %1")
        .arg(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(response.error));
}
