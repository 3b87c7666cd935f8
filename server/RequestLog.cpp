#include "RequestLog.h"

#include "AppAuth.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace {

constexpr const char* REDACTED = "[redacted]";

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Form fields and query variables that carry a secret: passwords, token secrets, tokens.
bool isSecretName(const std::string& name)
{
    const std::string n = lower(name);
    return n.find("password") != std::string::npos || n.find("secret") != std::string::npos
        || n.find("token") != std::string::npos;
}

std::string redactedHeader(const std::string& name, const std::string& value)
{
    const std::string n = lower(name);
    if (n == "authorization" || n == "proxy-authorization") {
        // The scheme stays readable; the credentials do not.
        const auto space = value.find(' ');
        return space == std::string::npos ? REDACTED : value.substr(0, space + 1) + REDACTED;
    }
    if (n == "cookie" || n == "x-admin-token")
        return REDACTED;
    return value;
}

// The query as it came, with the values of secret variables replaced.
std::string redactedQuery(const std::string& query)
{
    std::string out;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string pair = query.substr(start, end - start);
        const auto equals = pair.find('=');
        if (equals != std::string::npos && isSecretName(pair.substr(0, equals)))
            pair = pair.substr(0, equals + 1) + REDACTED;
        out += (start ? "&" : "") + pair;
        start = end + 1;
    }
    return out;
}

}

void RequestLog::record(const httplib::Request& req, int status)
{
    nlohmann::ordered_json entry;
    entry["method"] = req.method;
    entry["path"] = req.path;
    const auto q = req.target.find('?');
    // Nothing secret is kept: the log is what a test or a person reads back.
    entry["query"] = q == std::string::npos ? "" : redactedQuery(req.target.substr(q + 1));
    entry["headers"] = nlohmann::ordered_json::object();
    for (const auto& [name, value] : req.headers)
        entry["headers"][name] = redactedHeader(name, value);
    // Whether the credentials were the app's Basic header, which the log no longer shows.
    entry["appAuth"] = AppAuth::check(req);
    // Query variables and URL-encoded form fields alike, as the server read them.
    entry["params"] = nlohmann::ordered_json::object();
    for (const auto& [name, value] : req.params)
        entry["params"][name] = isSecretName(name) ? REDACTED : value;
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
