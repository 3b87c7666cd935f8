#include "platform/SystemServices.h"

#include "core/AppContext.h"

SystemServices& SystemServices::instance() { return AppContext::current().get<SystemServices>(); }
