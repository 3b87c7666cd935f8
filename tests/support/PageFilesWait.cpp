#include "PageFilesWait.h"

#include "ManualScheduler.h"
#include "content/ArticleManager.h"

#include <QCoreApplication>

void waitForPageFiles(ArticleManager& store, ManualScheduler& scheduler)
{
    // The write asked for, then the one a request during it left due.
    for (int write = 0; write < 2; ++write) {
        QCoreApplication::processEvents();
        scheduler.advance(PageFileWriter::INTERVAL_MS);
        store.waitForStore();
        QCoreApplication::processEvents();
    }
}
