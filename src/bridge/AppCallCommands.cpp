/*
 * Keeps one handler per action in a map and runs it on the caller's stack, so a command must be
 * added before a page can call it.
 */
#include "bridge/AppCallCommands.h"

#include "platform/AppContext.h"

AppCallCommands& AppCallCommands::instance() { return AppContext::current().get<AppCallCommands>(); }

void AppCallCommands::add(const QString& action, Handler handler) { handlers_[action] = std::move(handler); }

bool AppCallCommands::run(const Json& command) const
{
    const QString action = JsonText::string(command, "action");
    if (action.isEmpty())
        return false;
    auto it = handlers_.find(action);
    if (it == handlers_.end())
        return false;
    it->second(command);
    // True says only that a handler ran; handlers return nothing.
    return true;
}

bool AppCallCommands::has(const QString& action) const { return handlers_.count(action) != 0; }
