#include "platform/Folders.h"

#include "core/AppContext.h"

Folders& Folders::instance() { return AppContext::current().get<Folders>(); }
