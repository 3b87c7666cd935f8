#pragma once

#include "core/Json.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A tarvel-demo-server on a free loopback port for one test; stopped when destroyed.
class DemoServerProcess {
public:
    // dataFolder: the sample data by default; extra: more command-line options of the server.
    explicit DemoServerProcess(const QString& dataFolder = {}, const QStringList& extra = {});
    ~DemoServerProcess();

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString databaseFile() const { return databaseFolder_.path() + "/accounts.db"; }

    // The admin API, answered synchronously.
    Json requests() const;            // {"peakConcurrent": n, "requests": [...]}
    Json requestsTo(const QString& pathPart) const; // the logged requests whose path contains pathPart
    void clearRequests() const;
    void addFault(const Json& fault) const;
    void clearFaults() const;
    // Any admin or server call: status and body. Admin calls carry the admin token.
    std::pair<int, QByteArray> call(const QString& method, const QString& path, const QByteArray& body = {}) const;
    // The token this server was started with, for a client of its own.
    QString adminToken() const { return adminToken_; }

    // A request exactly as given (headers, body type; no admin token unless in headers), for
    // tests of the server's own checks.
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    std::pair<int, QByteArray> raw(const QString& method, const QString& path, const QByteArray& body,
        const QByteArray& contentType, const Headers& headers) const;

private:
    QProcess process_;
    QTemporaryDir databaseFolder_;
    QString adminToken_;
    int port_ = -1;
};
