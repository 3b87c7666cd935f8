#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <vector>

// Every request the server received, for tests to inspect through the admin API, with its
// secrets (credentials, cookies, passwords, tokens) replaced by "[redacted]".
class RequestLog {
public:
    void record(const httplib::Request& req, int status);
    nlohmann::ordered_json entries() const;
    void clear();
    // Requests being served right now, and the most seen at once since the last clear.
    void enter();
    void leave();

private:
    mutable std::mutex mutex_;
    std::vector<nlohmann::ordered_json> entries_;
    int active_ = 0;
    int peak_ = 0;
};
