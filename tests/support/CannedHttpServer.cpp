/*
 * Runs an httplib server on its own thread and answers from a table of path endings that tests can
 * extend while it runs. Each request is recorded first and matched afterwards, so unanswered ones
 * are on record too. One mutex guards both the table and the record, since the handler runs on the
 * server's threads while tests use them from their own.
 */
#include "CannedHttpServer.h"

#include <httplib.h>

CannedHttpServer::CannedHttpServer() : server_(std::make_unique<httplib::Server>())
{
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        Received r{req.method, req.target, req.path, {}, {}};
        // The map holds one value per name, so a repeated parameter keeps the last one visited.
        for (const auto& [k, v] : req.params)
            r.form[k] = v;
        for (const auto& [k, v] : req.headers)
            r.headers[k] = v;
        received_.push_back(r);
        // Searched from the newest answer back, so a later one wins. With "a.json" added first and
        // "/b/a.json" second, "/b/a.json" gets the second answer and "/c/a.json" the first.
        for (auto it = answers_.rbegin(); it != answers_.rend(); ++it) {
            const std::string& end = it->first;
            if (req.path.size() >= end.size() && req.path.compare(req.path.size() - end.size(), end.size(), end) == 0) {
                res.status = it->second.first;
                res.set_content(it->second.second, "application/json");
                return;
            }
        }
        res.status = 404;
    };
    server_->set_keep_alive_max_count(1); // no idle connection holds up the stop
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Put(".*", handle);
    server_->Delete(".*", handle);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() has no effect on a server that is not running yet, so an early destructor could
    // otherwise join a thread that never ends.
    while (!server_->is_running())
        std::this_thread::yield();
}

CannedHttpServer::~CannedHttpServer()
{
    server_->stop();
    thread_.join();
}

QString CannedHttpServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void CannedHttpServer::answer(const std::string& pathEnd, const std::string& body, int status)
{
    std::lock_guard lock(mutex_);
    answers_.push_back({pathEnd, {status, body}});
}

std::vector<CannedHttpServer::Received> CannedHttpServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<CannedHttpServer::Received> CannedHttpServer::receivedTo(const std::string& pathPart) const
{
    std::vector<Received> out;
    // No lock is taken here: received() takes it and returns a copy, and locking the mutex twice
    // on one thread would hang.
    for (const Received& r : received())
        if (r.path.find(pathPart) != std::string::npos)
            out.push_back(r);
    return out;
}
