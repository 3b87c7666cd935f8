#include "RequestLog.h"

#include <chrono>

void RequestLog::record(const httplib::Request& req, int status)
{
    nlohmann::ordered_json entry;
    entry["method"] = req.method;
    entry["path"] = req.path;
    const auto q = req.target.find('?');
    entry["query"] = q == std::string::npos ? "" : req.target.substr(q + 1);
    entry["headers"] = nlohmann::ordered_json::object();
    for (const auto& [name, value] : req.headers)
        entry["headers"][name] = value;
    // Query variables and URL-encoded form fields alike, as the server read them.
    entry["params"] = nlohmann::ordered_json::object();
    for (const auto& [name, value] : req.params)
        entry["params"][name] = value;
    entry["status"] = status;
    entry["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

nlohmann::ordered_json RequestLog::entries() const
{
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json out;
    out["peakConcurrent"] = peak_;
    out["requests"] = nlohmann::ordered_json::array();
    for (const auto& e : entries_)
        out["requests"].push_back(e);
    return out;
}

void RequestLog::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
    peak_ = active_;
}

void RequestLog::enter()
{
    std::lock_guard lock(mutex_);
    peak_ = std::max(peak_, ++active_);
}

void RequestLog::leave()
{
    std::lock_guard lock(mutex_);
    --active_;
}
