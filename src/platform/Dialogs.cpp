#include "platform/Dialogs.h"

#include "core/AppContext.h"

Dialogs& Dialogs::instance() { return AppContext::current().get<Dialogs>(); }
