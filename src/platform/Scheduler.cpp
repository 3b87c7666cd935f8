#include "platform/Scheduler.h"

#include "core/AppContext.h"

Scheduler& Scheduler::instance() { return AppContext::current().get<Scheduler>(); }
