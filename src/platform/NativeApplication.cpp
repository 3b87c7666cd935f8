#include "platform/NativeApplication.h"

#include "core/AppContext.h"

NativeApplication& NativeApplication::instance() { return AppContext::current().get<NativeApplication>(); }
