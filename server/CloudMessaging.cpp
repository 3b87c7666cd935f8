/*
 * Keeps the devices in memory, keyed by token, so registrations and waiting payloads end with the
 * object. Every method holds mutex_ for its whole body and returns copies, so callers keep no
 * reference into the map. Only registerDevice adds a device; the others treat an unknown token as
 * a miss.
 */
#include "CloudMessaging.h"

#include "PasswordHash.h"

std::string CloudMessaging::registerDevice(const std::string& knownToken)
{
    std::lock_guard lock(mutex_);
    // A token from an earlier run is not in the map, so its device gets a new one and must
    // subscribe again.
    if (!knownToken.empty() && devices_.count(knownToken))
        return knownToken;
    const std::string token = PasswordHash::randomHex(24);
    devices_[token] = {};
    return token;
}

bool CloudMessaging::subscribe(const std::string& token, const std::string& topic)
{
    std::lock_guard lock(mutex_);
    auto it = devices_.find(token);
    if (it == devices_.end())
        return false;
    // Topics form a set, so subscribing twice changes nothing and still returns true.
    it->second.topics.insert(topic);
    return true;
}

bool CloudMessaging::unsubscribe(const std::string& token, const std::string& topic)
{
    std::lock_guard lock(mutex_);
    auto it = devices_.find(token);
    if (it == devices_.end())
        return false;
    it->second.topics.erase(topic);
    return true;
}

std::optional<std::set<std::string>> CloudMessaging::topics(const std::string& token)
{
    std::lock_guard lock(mutex_);
    auto it = devices_.find(token);
    if (it == devices_.end())
        return std::nullopt;
    return it->second.topics;
}

int CloudMessaging::send(const std::string& token, const std::string& payload)
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& [t, device] : devices_) {
        // Topics play no part here. An unknown token matches no device and gives 0.
        if (token.empty() || t == token) {
            device.waiting.push_back(payload);
            ++n;
        }
    }
    return n;
}

std::vector<std::string> CloudMessaging::take(const std::string& token)
{
    std::lock_guard lock(mutex_);
    auto it = devices_.find(token);
    if (it == devices_.end())
        return {};
    // Emptying the queue in the same step as reading it hands each payload out once, and one sent
    // afterwards waits for the next call.
    return std::exchange(it->second.waiting, {});
}

nlohmann::ordered_json CloudMessaging::state()
{
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [token, device] : devices_)
        out[token] = {{"topics", device.topics}, {"waiting", device.waiting.size()}};
    return out;
}
