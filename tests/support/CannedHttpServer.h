#pragma once

#include "core/Json.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A loopback HTTP server that answers each path with the body a test gave it, and records
// what arrived. For answers the demo server would never give (a two-letter name, a malformed
// member). Stopped when destroyed.
class CannedHttpServer {
public:
    struct Received {
        std::string method;
        std::string target; // the raw request target, as sent
        std::string path;   // decoded
        std::map<std::string, std::string> form;
        std::map<std::string, std::string> headers;
    };

    CannedHttpServer();
    ~CannedHttpServer();

    QString origin() const;
    // Answers every request whose decoded path ends in pathEnd.
    void answer(const std::string& pathEnd, const std::string& body, int status = 200);
    void answer(const std::string& pathEnd, const char* body, int status = 200) { answer(pathEnd, std::string(body), status); }
    void answer(const std::string& pathEnd, const Json& body) { answer(pathEnd, body.dump()); }

    std::vector<Received> received() const;
    std::vector<Received> receivedTo(const std::string& pathPart) const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::pair<int, std::string>>> answers_;
    std::vector<Received> received_;
};
