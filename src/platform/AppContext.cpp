#include "platform/AppContext.h"

namespace {
AppContext* currentContext = nullptr;
}

AppContext::AppContext() : previous_(currentContext) { currentContext = this; }

AppContext::~AppContext()
{
    // Newest first, and gone from the lookup before it dies, so no destructor reaches a dead object.
    while (!owned_.empty()) {
        Owned last = std::move(owned_.back());
        owned_.pop_back();
        if (auto it = objects_.find(last.type); it != objects_.end() && it->second == last.object.get())
            objects_.erase(it);
        last.object.reset();
    }
    currentContext = previous_;
}

AppContext& AppContext::current()
{
    if (!currentContext)
        qFatal("AppContext: none exists");
    return *currentContext;
}

bool AppContext::exists() { return currentContext != nullptr; }
