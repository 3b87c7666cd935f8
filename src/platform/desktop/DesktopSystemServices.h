#pragma once

#include "platform/SystemServices.h"

// The desktop host: outside addresses are reported on stdout when headless, else opened by
// the desktop; the device id is made once and kept in the storage folder.
class DesktopSystemServices : public SystemServices {
public:
    DesktopSystemServices(QString storageFolder, bool headless);

    QString osDescription() const override;
    QString deviceId() const override;
    QSize screenSize() const override;
    double screenDpi() const override;
    qint64 freeSpace(const QString& path) const override;
    void excludeFromBackup(const QString& path) override;

protected:
    void handOver(const QUrl& url) override;

private:
    QString storage_;
    bool headless_;
    mutable QString deviceId_;
};
