/*
 * Fetches the application adapter from the current context, where it must be provided beforehand.
 */
#include "platform/NativeApplication.h"

#include "platform/AppContext.h"

NativeApplication& NativeApplication::instance() { return AppContext::current().get<NativeApplication>(); }
