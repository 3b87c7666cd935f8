#include "core/PageFiles.h"

#include "platform/AppContext.h"

PageFiles& PageFiles::instance() { return AppContext::current().get<PageFiles>(); }
