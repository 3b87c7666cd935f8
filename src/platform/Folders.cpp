/*
 * Resolves the folders adapter through AppContext; without a provided one, get() aborts.
 */
#include "platform/Folders.h"

#include "platform/AppContext.h"

Folders& Folders::instance() { return AppContext::current().get<Folders>(); }
