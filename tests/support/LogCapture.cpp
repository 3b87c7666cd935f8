/*
 * Swaps Qt's process-wide message handler for one that finds the living capture through a
 * file-level pointer. Captures must not overlap, since the destructor clears that pointer instead
 * of going back to an outer capture.
 */
#include "LogCapture.h"

#include <QMutexLocker>

#include <algorithm>

namespace {
LogCapture* current = nullptr;
}

LogCapture::LogCapture()
{
    current = this;
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    current = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (!current)
        return;
    // Messages can come from any thread, so the append shares its lock with lines().
    QMutexLocker lock(&current->mutex_);
    current->lines_ << QString::fromUtf8(context.category ? context.category : "default") + ": " + message;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&mutex_);
    return lines_;
}

bool LogCapture::has(const QString& start) const
{
    const QStringList all = lines();
    return std::any_of(all.begin(), all.end(), [&](const QString& l) { return l.startsWith(start); });
}
