/*
 * Hands out the context's web view factory, which has to be provided before first use.
 */
#include "platform/NativeWebViewFactory.h"

#include "platform/AppContext.h"

NativeWebViewFactory& NativeWebViewFactory::instance() { return AppContext::current().get<NativeWebViewFactory>(); }
