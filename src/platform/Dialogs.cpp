/*
 * Finds the dialog adapter; the class is abstract, so get() cannot create it.
 */
#include "platform/Dialogs.h"

#include "platform/AppContext.h"

Dialogs& Dialogs::instance() { return AppContext::current().get<Dialogs>(); }
