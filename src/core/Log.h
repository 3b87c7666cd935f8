#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

struct HttpResponse;

// One logging category per subsystem ("tarvel.package", ...): warnings on by default, for what a
// studio must know; debug and info on through QT_LOGGING_RULES or the host's --log option.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
Q_DECLARE_LOGGING_CATEGORY(lcPackage)
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcContent)
Q_DECLARE_LOGGING_CATEGORY(lcDownloads)
Q_DECLARE_LOGGING_CATEGORY(lcBridge)
Q_DECLARE_LOGGING_CATEGORY(lcAccounts)
Q_DECLARE_LOGGING_CATEGORY(lcPush)
Q_DECLARE_LOGGING_CATEGORY(lcMagazines)

// What a log line may say about a request. Addresses lose their query, fragment and user part,
// where tokens, addresses and passwords travel, so no secret reaches a log line.
class Log {
public:
    static const QStringList& subsystems(); // "startup", "package", ...: the part after "tarvel."
    static QString address(const QString& url);
    // "status 404" or "network error ConnectionRefusedError"; never Qt's error text, which holds the address.
    static QString outcome(const HttpResponse& response);
};
