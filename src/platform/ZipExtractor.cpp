#include "platform/ZipExtractor.h"

#include "core/AppContext.h"

ZipExtractor& ZipExtractor::instance() { return AppContext::current().get<ZipExtractor>(); }
