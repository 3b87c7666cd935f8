#include "platform/AppDescriptor.h"

#include "core/AppContext.h"

AppDescriptor& AppDescriptor::instance() { return AppContext::current().get<AppDescriptor>(); }
