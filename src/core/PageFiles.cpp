/*
 * Fetches the shared notifier from the current AppContext.
 */
#include "core/PageFiles.h"

#include "core/AppContext.h"

PageFiles& PageFiles::instance() { return AppContext::current().get<PageFiles>(); }
