/*
 * Resolves the provided extractor and supplies the fallback overload, which drops the limits it is
 * given.
 */
#include "platform/ZipExtractor.h"

#include "platform/AppContext.h"

ZipExtractor& ZipExtractor::instance() { return AppContext::current().get<ZipExtractor>(); }

int ZipExtractor::extract(const QString& archive, const QString& folder, const Limits&) { return extract(archive, folder); }
