#pragma once

#include <QMutex>
#include <QStringList>

// The log lines ("category: message") written while it lives, in place of stderr.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // Whether a line starts with this text, e.g. "tarvel.package: package list refused".
    bool has(const QString& start) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};
