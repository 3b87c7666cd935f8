#pragma once

#include "core/Json.h"

#include <QString>

#include <functional>
#include <map>

// The table from an app-call's "action" to the code that carries it out. The shell registers
// its commands here; each subsystem with page commands installs its own.
class AppCallCommands {
public:
    using Handler = std::function<void(const Json& command)>;

    static AppCallCommands& instance();

    // A second add of the same name replaces the first.
    void add(const QString& action, Handler handler);
    // Runs the command named by its "action" (exact case); false when there is none.
    bool run(const Json& command) const;
    bool has(const QString& action) const;

private:
    std::map<QString, Handler> handlers_;
};
