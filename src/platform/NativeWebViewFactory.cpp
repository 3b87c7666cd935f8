#include "platform/NativeWebViewFactory.h"

#include "core/AppContext.h"

NativeWebViewFactory& NativeWebViewFactory::instance() { return AppContext::current().get<NativeWebViewFactory>(); }
