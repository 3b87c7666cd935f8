/*
 * Passes download targets on to the download manager.
 */
#include "content/ContentJobs.h"

#include "platform/AppContext.h"
#include "downloads/ContentDownloadManager.h"

// Asks the current context on each call, keeping no pointer.
ContentJobs& ContentJobs::instance() { return AppContext::current().get<ContentJobs>(); }

void ContentJobs::add(DownloadTarget target) { ContentDownloadManager::instance().add(std::move(target)); }
