#pragma once

#include "FaultInjector.h"
#include "RequestLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>

using Json = nlohmann::ordered_json;

// The reference server for the app: data, package and forum servers under three path prefixes
// of one loopback origin, plus an admin API for tests. Route modules register through route().
class DemoServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    static constexpr const char* DataPrefix = "/data/";
    static constexpr const char* PackagePrefix = "/package/";
    static constexpr const char* ForumPrefix = "/forum/";

    // Request bodies past this are refused with 413 before they are read: nothing the app
    // sends comes near it.
    static constexpr size_t MaxBodyBytes = 1 << 20;
    static constexpr const char* AdminTokenHeader = "X-Admin-Token";

    // adminToken: what every /admin/ request must carry in X-Admin-Token.
    DemoServer(std::filesystem::path dataFolder, std::filesystem::path databaseFile, std::string adminToken);

    // method: "GET", "POST", "PUT" or "DELETE"; pattern: a regular expression over the path.
    void route(const std::string& method, const std::string& pattern, Handler handler);

    // Binds 127.0.0.1:port (0 picks a free one) and returns the bound port, or -1.
    int bind(int port);
    void serve(); // blocks until stop()
    void stop();

    const std::filesystem::path& data() const { return data_; }
    const std::filesystem::path& database() const { return database_; }
    std::string origin() const; // "http://127.0.0.1:PORT"

    // A file inside the data folder, streamed with its Content-Length; 404 when missing or outside.
    void sendFile(httplib::Response& res, const std::filesystem::path& relative) const;
    static void sendJson(httplib::Response& res, const Json& body, int status = 200);
    // A body of up to megabytes (the content lists, the request log), gzip-compressed at zlib's
    // default level when the client accepts gzip, and as it is otherwise. cpp-httplib alone
    // would pick brotli at its highest quality, which takes seconds for a list of a few megabytes.
    static void sendLargeJson(const httplib::Request& req, httplib::Response& res, const Json& body);
    // The data folder's path for a relative path, or empty when it would leave the folder.
    std::filesystem::path resolve(const std::filesystem::path& relative) const;

private:
    void registerAdmin();
    // A Host other than this server's loopback names is refused: a page whose name was
    // rebound to 127.0.0.1 cannot reach it.
    bool knownHost(const httplib::Request& req) const;
    // Handles a refused /admin/ request; true when it may go on.
    bool admitAdmin(const httplib::Request& req, httplib::Response& res) const;

    httplib::Server http_;
    std::filesystem::path data_;
    std::filesystem::path database_;
    int port_ = -1;
    std::string adminToken_;
    RequestLog log_;
    FaultInjector faults_;
};
