#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The cloud-messaging stand-in: device tokens, their topics, and notifications waiting to be
// fetched. Shared by the server's threads.
class CloudMessaging {
public:
    // A new token, or the given one again when it is known.
    std::string registerDevice(const std::string& knownToken);
    bool subscribe(const std::string& token, const std::string& topic);
    bool unsubscribe(const std::string& token, const std::string& topic);
    std::optional<std::set<std::string>> topics(const std::string& token);
    // Queues the payload text for one token, or for every token when token is empty; how many got it.
    int send(const std::string& token, const std::string& payload);
    // The waiting notifications of the token, taken out of the queue.
    std::vector<std::string> take(const std::string& token);
    nlohmann::ordered_json state();

private:
    struct Device {
        std::set<std::string> topics;
        std::vector<std::string> waiting;
    };
    std::mutex mutex_;
    std::map<std::string, Device> devices_;
};
