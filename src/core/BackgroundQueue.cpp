#include "core/BackgroundQueue.h"

BackgroundQueue::BackgroundQueue(QObject* parent) : QObject(parent)
{
    pool_.setMaxThreadCount(1); // one thread: the pieces run in the order given
}

BackgroundQueue::~BackgroundQueue() { pool_.waitForDone(); }

void BackgroundQueue::start(std::function<void()> task) { pool_.start(std::move(task)); }

void BackgroundQueue::waitForDone() { pool_.waitForDone(); }
