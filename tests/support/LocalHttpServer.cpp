/*
 * Runs an httplib server on its own thread and takes each request through counters and a gate
 * before its route handler. The counters are atomics; the paths and the gate's state share one
 * mutex, and wake_ announces changes to the gate. Routes come first, then start(), which binds the
 * port that origin() reports.
 */
#include "LocalHttpServer.h"

LocalHttpServer::LocalHttpServer()
{
    // A request held at the gate keeps its pool thread, so the pool's size limits how many can
    // wait together.
    http_.new_task_queue = [] { return new httplib::ThreadPool(48); };
    // One request per connection: stopping never waits for an idle connection to time out.
    http_.set_keep_alive_max_count(1);
    http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        ++requests_;
        {
            std::lock_guard lock(mutex_);
            paths_.push_back(req.path);
        }
        const int now = ++inFlight_;
        int peak = peak_;
        // A failed exchange reloads peak, so the loop also ends when another thread has stored
        // more: with now 3 and peak 2, a rival's 4 leaves nothing to do.
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
        pass(req.path);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_.set_logger([this](const httplib::Request&, const httplib::Response&) { --inFlight_; });
}

LocalHttpServer::~LocalHttpServer()
{
    {
        // Gated requests must be let go before the join below, which would otherwise wait for them
        // forever.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    http_.stop();
    if (thread_.joinable())
        thread_.join();
}

void LocalHttpServer::get(const std::string& pattern, Handler handler) { http_.Get(pattern, std::move(handler)); }

void LocalHttpServer::post(const std::string& pattern, Handler handler) { http_.Post(pattern, std::move(handler)); }

void LocalHttpServer::start()
{
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running())
        std::this_thread::yield();
}

void LocalHttpServer::closeGate(const std::string& prefix)
{
    std::lock_guard lock(mutex_);
    gateClosed_ = true;
    gatePrefix_ = prefix;
    permits_ = 0;
}

void LocalHttpServer::release(int requests)
{
    {
        std::lock_guard lock(mutex_);
        permits_ += requests;
    }
    wake_.notify_all();
}

void LocalHttpServer::openGate()
{
    {
        std::lock_guard lock(mutex_);
        gateClosed_ = false;
    }
    wake_.notify_all();
}

std::vector<std::string> LocalHttpServer::paths() const
{
    std::lock_guard lock(mutex_);
    return paths_;
}

void LocalHttpServer::pass(const std::string& path)
{
    std::unique_lock lock(mutex_);
    if (path.rfind(gatePrefix_, 0) != 0)
        return;
    wake_.wait(lock, [this] { return stopping_ || !gateClosed_ || permits_ > 0; });
    // Passing an open gate uses up no permit.
    if (gateClosed_ && permits_ > 0)
        --permits_;
}
