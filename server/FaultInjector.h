#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Faults that tests set per path through the admin API: a status, a delay, a truncated body,
// broken JSON, an endless or a trickled body, for a number of requests or until cleared.
class FaultInjector {
public:
    struct Fault {
        std::string path;
        bool prefix = false; // match every path that starts with path
        int status = 0;      // answer with this status instead of the route's
        int delayMs = 0;     // wait before answering
        bool truncate = false;   // close the connection after half of the body
        bool brokenJson = false; // replace the body by text that is not JSON
        bool endless = false;    // the body over and over, without end, as fast as the client reads
        int trickleMs = 0;       // the body one byte at a time, this long between bytes
        int count = -1;          // requests it still applies to; -1: until cleared
        int hits = 0;            // requests it met so far (a stalled one counts on arrival)
        int abandoned = 0;       // endless or trickled answers the client broke off
        int id = 0;
    };

    static std::optional<Fault> fromJson(const nlohmann::ordered_json& json, std::string& error);

    void add(Fault fault);
    nlohmann::ordered_json list(); // the faults in force, with their hits
    void clear();
    void shutdown(); // wakes every delayed request so the server can stop

    // Before the route runs: waits out a delay; true when a status fault answered already.
    bool before(const httplib::Request& req, httplib::Response& res);
    // After the route ran: damages the body as asked.
    void after(const httplib::Request& req, httplib::Response& res);

private:
    std::optional<Fault> take(const std::string& path, bool bodyFault);
    void stream(httplib::Response& res, const Fault& fault);
    void abandoned(const Fault& fault);
    // Waits ms unless the faults were cleared since cleared was read or the server stops;
    // false when the stream should end.
    bool pause(int ms, int cleared);
    bool sameClear(int cleared); // no clear() since cleared was read

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Fault> faults_;
    int next_ = 0; // each fault's id, to count its abandoned streams once the copy ends
    std::atomic<bool> stopping_ = false;
    int cleared_ = 0; // bumped by clear(): stalled requests then answer at once
};
