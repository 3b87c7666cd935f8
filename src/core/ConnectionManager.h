#pragma once

#include "platform/Scheduler.h"

#include <QObject>

// Keeps the connectivity flag up to date with a beacon request every ten seconds.
class ConnectionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
public:
    static constexpr int RECHECK_MS = 10000;

    static ConnectionManager& instance();

    bool online() const { return online_; }
    // Cancels a pending re-check and sends the beacon now; each answer re-arms the next check.
    void check();
    // The standard "No Internet Connection" alert.
    void alert();

signals:
    void onlineChanged();

private:
    void checkHandler(bool reachable);
    void setOnline(bool online);

    bool online_ = true;
    bool inFlight_ = false;
    Scheduler::TimerId recheck_ = 0;
};
