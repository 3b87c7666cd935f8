#pragma once

#include <httplib.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An in-process HTTP server on a free loopback port for tests that need answers the demo
// server does not give: a gate that holds requests until the test lets them go, counts of the
// requests seen and in flight. Stopped when destroyed; declare it before the TestPlatform so the
// app's connections close first.
class LocalHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LocalHttpServer();
    ~LocalHttpServer();

    // Registers a GET route (a regular expression over the path); call before start().
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    void start();
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    // While closed, every request (or those whose path starts with prefix) waits in the gate
    // until release() lets it through.
    void closeGate(const std::string& prefix = "");
    void release(int requests);
    void openGate();

    int requests() const { return requests_; }
    int inFlight() const { return inFlight_; }
    int peakInFlight() const { return peak_; }
    std::vector<std::string> paths() const;

private:
    void pass(const std::string& path); // waits at the gate

    httplib::Server http_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool gateClosed_ = false;
    std::string gatePrefix_;
    int permits_ = 0;
    bool stopping_ = false;
    std::atomic<int> requests_ = 0;
    std::atomic<int> inFlight_ = 0;
    std::atomic<int> peak_ = 0;
    std::vector<std::string> paths_;
};
