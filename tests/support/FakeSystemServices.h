/*
 * Answers questions about the device from fields that a test can set, and records paths and
 * addresses instead of acting on them.
 */
#pragma once

#include "platform/SystemServices.h"

#include <QStringList>

class FakeSystemServices : public SystemServices {
public:
    QString osDescription() const override { return os; }
    QString deviceId() const override { return device; }
    QSize screenSize() const override { return screen; }
    double screenDpi() const override { return dpi; }
    /* The path is ignored: each folder reports the same 10 GiB until a test changes free. */
    qint64 freeSpace(const QString&) const override { return free; }
    void excludeFromBackup(const QString& path) override { excluded.append(path); }

    QString os = "Android 14";
    QString device = "test-device";
    QSize screen{1080, 1920};
    double dpi = 480;
    qint64 free = 10LL * 1024 * 1024 * 1024;
    QStringList opened;
    QStringList excluded;

protected:
    void handOver(const QUrl& url) override { opened.append(url.toString()); }
};
