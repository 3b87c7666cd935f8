/*
 * Runs the HTTP server on the loopback address and puts the same steps around the route handlers.
 * A request first passes the host check, then either the admin check or the injected status and
 * delay faults; its handler runs next, body faults may then damage the answer, and the log records
 * it before it is sent. Admin requests skip both the faults and the log. Routes are registered
 * first, then bind() fixes the port that origin() and the host check depend on, and serve() blocks
 * until stop() is called from another thread.
 */
#include "DemoServer.h"

#include <openssl/crypto.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The kernel may cap this at its own limit, net.core.somaxconn.
constexpr int ListenQueue = 128;

// cpp-httplib's library listens with a queue of 5, which its headers cannot change: a client
// opening ten connections at once sees some dropped and retried a second later. Listening again
// on the bound socket widens the queue.
void widenListenQueue(int port)
{
    // The library's socket is found by going through the process's open descriptors, which Linux
    // lists here as entries named by number.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_in address{};
        socklen_t addressSize = sizeof address;
        // getsockopt fails on files and pipes, and SO_ACCEPTCONN is set only on listening sockets.
        // Checking the family and port then keeps other listeners of the process untouched.
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening
            && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port)
            ::listen(fd, ListenQueue);
    }
}

// A gzip stream of the text (zlib's default level, as web servers use for dynamic bodies).
std::string gzip(const std::string& text)
{
    z_stream stream{};
    // 15 selects a window of 2^15 bytes, and adding 16 makes zlib write a gzip header and trailer
    // instead of its own format.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest size the output can reach, so a single deflate call with
    // Z_FINISH completes the stream. The string is cut to the bytes really written afterwards.
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool isAdmin(const std::string& path) { return path.rfind("/admin/", 0) == 0; }

}

// The data folder is stored with links and ".." resolved, because resolve() compares it part by
// part with paths resolved the same way.
DemoServer::DemoServer(fs::path dataFolder, fs::path databaseFile, std::string adminToken)
    : data_(fs::weakly_canonical(dataFolder)), database_(std::move(databaseFile)), adminToken_(std::move(adminToken))
{
    // A worker stays with its connection, and a delayed or trickled answer holds it for the whole
    // wait. The large pool lets tests stall several requests while others are still served. The
    // server takes ownership of the pool.
    http_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    http_.set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes; without this, Nagle and delayed ACKs add
    // 40 ms to every request on a kept-alive connection.
    http_.set_tcp_nodelay(true);
    http_.set_payload_max_length(MaxBodyBytes);
    // Runs before a body is read, so a refused request costs nothing.
    http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Paired with leave() in the logger below, which cpp-httplib calls after writing the
        // response. It comes before the checks, so refused and admin requests are counted in as
        // well.
        log_.enter();
        if (!knownHost(req)) {
            sendJson(res, {{"error", "unknown host"}}, 403);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Admin requests leave here before the faults are consulted, so a fault on the prefix "/"
        // cannot block the call that clears it.
        if (isAdmin(req.path))
            return admitAdmin(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                        : httplib::Server::HandlerResponse::Handled;
        // A status fault ends the request here: the route does not run, so neither does after(),
        // and no body fault is used up.
        return faults_.before(req, res) ? httplib::Server::HandlerResponse::Handled
                                        : httplib::Server::HandlerResponse::Unhandled;
    });
    // Recorded before the answer goes out, so a client that has its answer finds it in the log.
    http_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!isAdmin(req.path))
            log_.record(req, res.status);
    });
    http_.set_logger([this](const httplib::Request&, const httplib::Response&) { log_.leave(); });
    registerAdmin();
}

void DemoServer::route(const std::string& method, const std::string& pattern, Handler handler)
{
    // Body faults need the finished response, so they run after the handler. Since this wrapper is
    // the only place that calls after(), a path without a route can get a status or delay fault
    // but no body fault.
    auto wrapped = [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        handler(req, res);
        faults_.after(req, res);
    };
    if (method == "GET")
        http_.Get(pattern, wrapped);
    else if (method == "POST")
        http_.Post(pattern, wrapped);
    else if (method == "PUT")
        http_.Put(pattern, wrapped);
    else if (method == "DELETE")
        http_.Delete(pattern, wrapped);
}

// The queue can be widened only once the library's bind call has made the socket listen. On
// failure port_ is -1, and that is what the caller gets.
int DemoServer::bind(int port)
{
    port_ = port == 0 ? http_.bind_to_any_port("127.0.0.1") : (http_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ > 0)
        widenListenQueue(port_);
    return port_;
}

void DemoServer::serve() { http_.listen_after_bind(); }

void DemoServer::stop()
{
    // Stalled requests are woken first; otherwise serve() could not return until their workers had
    // waited out the delays.
    faults_.shutdown();
    http_.stop();
}

bool DemoServer::knownHost(const httplib::Request& req) const
{
    const std::string host = req.get_header_value("Host");
    const std::string port = ":" + std::to_string(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool DemoServer::admitAdmin(const httplib::Request& req, httplib::Response& res) const
{
    const std::string given = req.get_header_value(AdminTokenHeader);
    // Compared in constant time, so the answer's timing tells nothing of the token.
    if (given.size() != adminToken_.size() || CRYPTO_memcmp(given.data(), adminToken_.data(), given.size()) != 0) {
        sendJson(res, {{"error", "needs the admin token in X-Admin-Token"}}, 401);
        return false;
    }
    // A form a web page may post without asking first (text/plain, form encodings) is refused.
    const bool hasBody = req.method == "POST" || req.method == "PUT";
    // Only the start is compared, so "application/json; charset=utf-8" passes too. GET and DELETE
    // need no content type.
    if (hasBody && req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        sendJson(res, {{"error", "admin bodies are application/json"}}, 415);
        return false;
    }
    return true;
}

std::string DemoServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

fs::path DemoServer::resolve(const fs::path& relative) const
{
    // Appending an absolute path with "/" would replace the data folder instead of extending it.
    if (relative.is_absolute())
        return {};
    const fs::path full = fs::weakly_canonical(data_ / relative);
    // Whole path parts are compared, not characters. With /srv/data as the folder, "../data2/x"
    // becomes /srv/data2/x, and the walk stops at "data" against "data2", before the folder's end,
    // so the result is empty. The file itself need not exist.
    const auto [end, _] = std::mismatch(data_.begin(), data_.end(), full.begin(), full.end());
    return end == data_.end() ? full : fs::path{};
}

void DemoServer::sendFile(httplib::Response& res, const fs::path& relative) const
{
    const fs::path path = resolve(relative);
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        sendJson(res, {{"error", "not found"}}, 404);
        return;
    }
    const size_t size = fs::file_size(path, ec);
    std::string type = "application/octet-stream";
    const std::string ext = path.extension().string();
    if (ext == ".json") type = "application/json";
    else if (ext == ".png") type = "image/png";
    else if (ext == ".jpg" || ext == ".jpeg") type = "image/jpeg";
    else if (ext == ".html") type = "text/html; charset=utf-8";
    else if (ext == ".css") type = "text/css";
    else if (ext == ".js") type = "application/javascript";
    else if (ext == ".mp4") type = "video/mp4";
    else if (ext == ".mp3") type = "audio/mpeg";
    else if (ext == ".ogg") type = "audio/ogg";
    else if (ext == ".zip") type = "application/zip";
    else if (ext == ".pdf") type = "application/pdf";
    // The provider runs after this method has returned, so it shares ownership of the open file.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    // Called repeatedly with a growing offset, at most 64 KiB each time: 150000 bytes go out as
    // 65536, 65536 and 18928. If the file has shrunk and nothing can be read, false breaks off the
    // transfer.
    res.set_content_provider(size, type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
        char buffer[64 * 1024];
        file->seekg(std::streamoff(offset));
        const size_t n = std::min(length, sizeof buffer);
        file->read(buffer, std::streamsize(n));
        const auto got = size_t(file->gcount());
        if (got == 0)
            return false;
        return sink.write(buffer, got);
    });
}

void DemoServer::sendJson(httplib::Response& res, const Json& body, int status)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void DemoServer::sendLargeJson(const httplib::Request& req, httplib::Response& res, const Json& body)
{
    // The charset parameter keeps cpp-httplib from compressing the body a second time.
    const char* type = "application/json; charset=utf-8";
    std::string text = body.dump();
    if (req.get_header_value("Accept-Encoding").find("gzip") == std::string::npos) {
        res.set_content(std::move(text), type);
        return;
    }
    res.set_content(gzip(text), type);
    res.set_header("Content-Encoding", "gzip");
    // Tells caches that the body depends on Accept-Encoding, so a gzip copy is not handed to a
    // client that cannot read it.
    res.set_header("Vary", "Accept-Encoding");
}

// These handlers go to http_ directly rather than through route(), which keeps body faults away
// from them. The token has been checked before they run.
void DemoServer::registerAdmin()
{
    http_.Get("/admin/requests",
        [this](const httplib::Request& req, httplib::Response& res) { sendLargeJson(req, res, log_.entries()); });
    http_.Delete("/admin/requests", [this](const httplib::Request&, httplib::Response& res) {
        log_.clear();
        sendJson(res, {{"cleared", true}});
    });
    http_.Post("/admin/faults", [this](const httplib::Request& req, httplib::Response& res) {
        // Malformed text gives a discarded value instead of an exception. That is not an object,
        // so fromJson() rejects it and the client gets a 400.
        const Json body = Json::parse(req.body, nullptr, false);
        std::string error;
        auto fault = FaultInjector::fromJson(body, error);
        if (!fault) {
            sendJson(res, {{"error", error}}, 400);
            return;
        }
        faults_.add(*fault);
        sendJson(res, {{"added", fault->path}});
    });
    http_.Get("/admin/faults", [this](const httplib::Request&, httplib::Response& res) {
        sendJson(res, {{"faults", faults_.list()}});
    });
    http_.Delete("/admin/faults", [this](const httplib::Request&, httplib::Response& res) {
        faults_.clear();
        sendJson(res, {{"cleared", true}});
    });
}
