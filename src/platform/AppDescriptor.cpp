/*
 * Looks up the descriptor in the current AppContext, which must already hold one.
 */
#include "platform/AppDescriptor.h"

#include "platform/AppContext.h"

AppDescriptor& AppDescriptor::instance() { return AppContext::current().get<AppDescriptor>(); }
