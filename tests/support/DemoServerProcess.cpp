/*
 * Starts the demo server as a child process, learns its port from its output and offers blocking
 * HTTP calls to it. The admin helpers go through call(), which adds the token made here, and
 * call() goes through raw(), which adds no token of its own. Calls need the port the constructor
 * finds, so a test checks started() first.
 */
#include "DemoServerProcess.h"

#include "TestFiles.h"

#include <httplib.h>

#include <QRandomGenerator>
#include <QRegularExpression>

DemoServerProcess::DemoServerProcess(const QString& dataFolder, const QStringList& extra)
{
    const QString data = dataFolder.isEmpty() ? TestFiles::sourcePath("server/data") : dataFolder;
    adminToken_ = QString::number(QRandomGenerator::system()->generate64(), 16);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick a free port, so servers can run side by side; the actual number
    // is read from the output below.
    process_.start(TARVEL_DEMO_SERVER,
        QStringList{"--port", "0", "--data", data, "--db", databaseFile(), "--admin-token", adminToken_} + extra);
    if (!process_.waitForStarted(5000))
        return;
    QByteArray out;
    // Output may come in pieces, and half a line could show port 8080 as 80, so reading goes on to
    // the line's end. If 10 s pass without output or the process ends, the loop stops; with no
    // address found, port_ stays -1 and started() is false.
    while (!out.contains('\n') && process_.waitForReadyRead(10000))
        out += process_.readAllStandardOutput();
    const auto match = QRegularExpression("127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(out));
    if (match.hasMatch())
        port_ = match.captured(1).toInt();
}

DemoServerProcess::~DemoServerProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Asked to end first, and killed only if that takes more than 5 s.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

std::pair<int, QByteArray> DemoServerProcess::call(const QString& method, const QString& path, const QByteArray& body) const
{
    Headers headers;
    if (path.startsWith("/admin/"))
        headers.append({"X-Admin-Token", adminToken_.toUtf8()});
    return raw(method, path, body, "application/json", headers);
}

std::pair<int, QByteArray> DemoServerProcess::raw(const QString& method, const QString& path, const QByteArray& body,
    const QByteArray& contentType, const Headers& headers) const
{
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    httplib::Headers h;
    for (const auto& [name, value] : headers)
        h.emplace(name.toStdString(), value.toStdString());
    const std::string p = path.toStdString();
    const std::string b(body.constData(), size_t(body.size()));
    const std::string type = contentType.toStdString();
    // A method other than GET, DELETE or PUT is sent as POST. GET and DELETE go out without the
    // body and its type.
    httplib::Result r = method == "GET" ? client.Get(p, h)
        : method == "DELETE"            ? client.Delete(p, h)
        : method == "PUT"               ? client.Put(p, h, b, type)
                                        : client.Post(p, h, b, type);
    // No response at all, as when the connection is refused, becomes status 0, which no HTTP
    // response carries.
    if (!r)
        return {0, {}};
    return {r->status, QByteArray::fromStdString(r->body)};
}

Json DemoServerProcess::requests() const
{
    // A reply that does not parse becomes an empty object, from which requestsTo() makes an empty
    // array.
    return JsonText::parse(call("GET", "/admin/requests").second).value_or(Json::object());
}

Json DemoServerProcess::requestsTo(const QString& pathPart) const
{
    Json out = Json::array();
    const std::string part = pathPart.toStdString();
    for (const Json& r : requests().value("requests", Json::array()))
        if (r.value("path", std::string()).find(part) != std::string::npos)
            out.push_back(r);
    return out;
}

void DemoServerProcess::clearRequests() const { call("DELETE", "/admin/requests"); }

void DemoServerProcess::addFault(const Json& fault) const { call("POST", "/admin/faults", JsonText::dump(fault)); }

void DemoServerProcess::clearFaults() const { call("DELETE", "/admin/faults"); }
