/*
 * Gives access to the context's timer source, real or virtual, whichever was provided.
 */
#include "platform/Scheduler.h"

#include "platform/AppContext.h"

Scheduler& Scheduler::instance() { return AppContext::current().get<Scheduler>(); }
