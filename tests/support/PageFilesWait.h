#pragma once

class ArticleManager;
class ManualScheduler;

// Runs the content store's coalesced page-file writes to their end. Each is made on the store's
// thread and reported on a later pass of the loop, and a request that came during it leaves one
// more write due, after the coalescing interval.
void waitForPageFiles(ArticleManager& store, ManualScheduler& scheduler);
