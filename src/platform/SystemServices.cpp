#include "platform/SystemServices.h"

#include "platform/AppContext.h"

SystemServices& SystemServices::instance() { return AppContext::current().get<SystemServices>(); }
