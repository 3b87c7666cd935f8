/*
 * Runs whole-file writes on one background thread and hands each result back through the event
 * loop.
 */
#include "core/FileWriteQueue.h"

#include "core/AtomicFile.h"

#include <QMetaObject>

FileWriteQueue::FileWriteQueue(QObject* parent) : QObject(parent)
{
    pool_.setMaxThreadCount(1); // one thread: the writes land in the order asked
}

// Queued tasks hold this pointer, so they have to end before the object goes.
FileWriteQueue::~FileWriteQueue() { pool_.waitForDone(); }

void FileWriteQueue::write(const QString& path, QByteArray bytes, std::function<void(bool)> done)
{
    pool_.start([this, path, bytes = std::move(bytes), done = std::move(done)] {
        const bool ok = AtomicFile::write(path, bytes);
        if (done)
            QMetaObject::invokeMethod(this, [done, ok] { done(ok); }, Qt::QueuedConnection);
    });
}

void FileWriteQueue::waitForDone() { pool_.waitForDone(); }
