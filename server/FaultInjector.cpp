/*
 * Keeps the list of faults and applies them at two points of a request: before() handles delays
 * and statuses, after() damages bodies. Both get their fault from take(), which counts the hit and
 * returns a copy, so no lock is held while an answer is stalled or streamed. Worker threads share
 * the list under mutex_. Waits and streams remember the value of cleared_ and end once clear() has
 * changed it or shutdown() has set stopping_.
 */
#include "FaultInjector.h"

#include <chrono>

// Only "path" is required. A fault with nothing else changes no answer but still counts hits on
// exactly that path until it is cleared.
std::optional<FaultInjector::Fault> FaultInjector::fromJson(const nlohmann::ordered_json& j, std::string& error)
{
    if (!j.is_object() || !j.contains("path") || !j["path"].is_string()) {
        error = "a fault needs a \"path\" string";
        return std::nullopt;
    }
    Fault f;
    f.path = j["path"];
    f.prefix = j.value("prefix", false);
    f.status = j.value("status", 0);
    f.delayMs = j.value("delayMs", 0);
    f.truncate = j.value("truncate", false);
    f.brokenJson = j.value("brokenJson", false);
    f.endless = j.value("endless", false);
    f.trickleMs = j.value("trickleMs", 0);
    f.count = j.value("count", -1);
    return f;
}

void FaultInjector::add(Fault fault)
{
    std::lock_guard lock(mutex_);
    fault.id = ++next_;
    faults_.push_back(std::move(fault));
}

nlohmann::ordered_json FaultInjector::list()
{
    std::lock_guard lock(mutex_);
    auto out = nlohmann::ordered_json::array();
    for (const Fault& f : faults_)
        out.push_back(
            {{"path", f.path}, {"prefix", f.prefix}, {"count", f.count}, {"hits", f.hits}, {"abandoned", f.abandoned}});
    return out;
}

void FaultInjector::clear()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
    // A counter needs no resetting, unlike a flag: each waiter compares it with the value it read
    // itself, so a wait that begins after this clear is not cut short by it.
    ++cleared_;
    wake_.notify_all();
}

void FaultInjector::shutdown()
{
    // Set before clear() wakes the waiters, and never reset, so that requests which start waiting
    // later return at once too.
    stopping_ = true;
    clear();
}

// The first match in the order of adding wins, so one request meets at most one fault of each
// kind. With a count of 2, two requests use it up and the third passes on to the next match.
std::optional<FaultInjector::Fault> FaultInjector::take(const std::string& path, bool bodyFault)
{
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const bool matches = it->prefix ? path.rfind(it->path, 0) == 0 : path == it->path;
        // A fault with any body setting belongs to after() alone. Given status 500 and truncate
        // together, before() passes it over and the answer is cut with the route's own status.
        const bool isBodyFault = it->truncate || it->brokenJson || it->endless || it->trickleMs > 0;
        // A spent fault stays listed, so that its hits can still be read.
        if (!matches || isBodyFault != bodyFault || it->count == 0)
            continue;
        ++it->hits;
        if (it->count > 0)
            --it->count;
        return *it;
    }
    return std::nullopt;
}

bool FaultInjector::before(const httplib::Request& req, httplib::Response& res)
{
    auto fault = take(req.path, false);
    if (!fault)
        return false;
    if (fault->delayMs > 0) {
        std::unique_lock lock(mutex_);
        const int cleared = cleared_;
        // The mutex is released during the wait, so other requests and the admin API carry on.
        // Being woken early ends only the delay; a status that was set is still sent.
        wake_.wait_for(lock, std::chrono::milliseconds(fault->delayMs),
            [this, cleared] { return stopping_.load() || cleared_ != cleared; });
    }
    if (fault->status == 0)
        return false;
    res.status = fault->status;
    res.set_content("{\"error\":\"injected fault\"}", "application/json");
    return true;
}

void FaultInjector::after(const httplib::Request& req, httplib::Response& res)
{
    auto fault = take(req.path, true);
    if (!fault)
        return;
    // When several body settings are combined, streaming comes first, then broken JSON, then
    // truncation.
    if (fault->endless || fault->trickleMs > 0) {
        stream(res, *fault);
        return;
    }
    if (fault->brokenJson) {
        // A file answer has a provider and a length; both are removed so that the replacement text
        // is what gets sent.
        res.content_provider_ = nullptr;
        res.content_length_ = 0;
        res.set_content("{\"broken\": [1, 2", "application/json");
        return;
    }
    // Half of the announced bytes, then the connection closes.
    if (res.content_provider_) {
        const size_t length = res.content_length_;
        auto inner = res.content_provider_;
        // The announced length stays whole. For 1000 bytes the inner provider is asked for no more
        // than the first 500, and at offset 500 false makes the library drop the connection.
        res.content_provider_ = [inner, half = length / 2](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset >= half)
                return false;
            return inner(offset, half - offset, sink);
        };
    } else {
        const std::string body = res.body;
        const std::string type = res.get_header_value("Content-Type");
        res.body.clear();
        res.set_content_provider(body.size(), type, [body](size_t offset, size_t, httplib::DataSink& sink) {
            const size_t half = body.size() / 2;
            if (offset >= half)
                return false;
            sink.write(body.data() + offset, half - offset);
            return true;
        });
    }
}

bool FaultInjector::pause(int ms, int cleared)
{
    std::unique_lock lock(mutex_);
    // wait_for returns the condition's value, which is false if the time simply ran out. Negated,
    // true means the stream may go on.
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this, cleared] { return stopping_.load() || cleared_ != cleared; });
}

bool FaultInjector::sameClear(int cleared)
{
    std::lock_guard lock(mutex_);
    return cleared_ == cleared;
}

void FaultInjector::abandoned(const Fault& fault)
{
    std::lock_guard lock(mutex_);
    // The stream holds a copy, so the listed fault is found by id. If it has been cleared
    // meanwhile, nothing is counted.
    for (Fault& f : faults_)
        if (f.id == fault.id)
            ++f.abandoned;
}

// Chunked, so no length tells the client when it is over. The stream ends when the client
// breaks off (counted), when the faults are cleared, or when the server stops.
void FaultInjector::stream(httplib::Response& res, const Fault& fault)
{
    std::string body = res.body;
    if (res.content_provider_) { // a file: its first bytes are enough to repeat
        body.clear();
        // Runs the file's provider once into memory, as if the string were the connection, and
        // takes at most 64 KiB.
        httplib::DataSink collect;
        collect.write = [&body](const char* data, size_t n) {
            body.append(data, n);
            return true;
        };
        res.content_provider_(0, std::min<size_t>(res.content_length_, 64 * 1024), collect);
        res.content_provider_ = nullptr;
        res.content_length_ = 0;
    }
    // An empty body would make the modulo below divide by zero and the loop that fills the block
    // run forever.
    if (body.empty())
        body = " ";
    std::string type = res.get_header_value("Content-Type");
    // cpp-httplib would gzip a text type, holding back the trickle's bytes in its compressor;
    // with a charset parameter it sends them as they come.
    if (type.find(';') == std::string::npos && (type == "application/json" || type.rfind("text/", 0) == 0))
        type += "; charset=utf-8";
    res.body.clear();
    // The headers can hold a name twice, and setting the chunked provider adds its own
    // Content-Type, so the old one is removed first.
    res.headers.erase("Content-Type");
    const int cleared = [this] {
        std::lock_guard lock(mutex_);
        return cleared_;
    }();
    res.set_chunked_content_provider(type, [this, fault, body, cleared](size_t offset, httplib::DataSink& sink) {
        // offset counts the bytes sent so far. A trickled body of 5 bytes goes out at offsets 0 to
        // 4, and at 5 done() closes the stream properly. With endless set as well, 5 % 5 = 0
        // starts it again.
        if (fault.trickleMs > 0 && offset >= body.size() && !fault.endless) {
            sink.done();
            return true;
        }
        bool written = false;
        if (fault.trickleMs > 0) {
            if (!pause(fault.trickleMs, cleared))
                return false;
            written = sink.write(body.data() + offset % body.size(), 1);
        } else {
            std::string block;
            // Whole copies are joined until the block has at least 256 KiB, so each block starts
            // at the body's beginning: a body of 100000 bytes gives three copies.
            while (block.size() < 256 * 1024)
                block += body;
            if (stopping_ || !sameClear(cleared))
                return false;
            written = sink.write(block.data(), block.size());
        }
        // A failed write means the client has gone. Streams ended by a clear or a stop have
        // returned above and are not counted.
        if (!written)
            abandoned(fault);
        return written;
    });
}
