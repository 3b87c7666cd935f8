#include "platform/PushService.h"

#include "core/AppContext.h"

PushService& PushService::instance() { return AppContext::current().get<PushService>(); }
