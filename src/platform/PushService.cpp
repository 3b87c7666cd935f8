/*
 * Returns the push adapter provided to the current AppContext; none is made on demand.
 */
#include "platform/PushService.h"

#include "platform/AppContext.h"

PushService& PushService::instance() { return AppContext::current().get<PushService>(); }
