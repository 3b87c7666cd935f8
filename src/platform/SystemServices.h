#pragma once

#include <QSize>
#include <QString>
#include <QUrl>

// What the mobile system offers besides dialogs and views.
class SystemServices {
public:
    virtual ~SystemServices() = default;
    static SystemServices& instance();

    // Hands an address to the system's opener when ExternalAddress allows it; false when refused.
    bool openExternal(const QString& address);
    // The operating system's description, e.g. "iPhone OS 17" or "Android 14".
    virtual QString osDescription() const = 0;
    virtual QString deviceId() const = 0;
    // Screen in pixels and its density in dots per inch.
    virtual QSize screenSize() const = 0;
    virtual double screenDpi() const = 0;
    // Bytes available to the app in the folder that holds path; -1 when unknown.
    virtual qint64 freeSpace(const QString& path) const = 0;
    virtual void excludeFromBackup(const QString& path) = 0;

protected:
    // The system's opener (browser, store, the app registered for the scheme); only
    // openExternal calls it.
    virtual void handOver(const QUrl& url) = 0;
};
