/*
 * Answers the app's questions about the host through Qt: screen, free space, system name and a
 * lasting device id. Outside addresses are written to stdout and, unless headless, also opened.
 * Where Qt has no answer, the screen methods fall back to fixed values and freeSpace returns -1.
 */
#include "platform/desktop/DesktopSystemServices.h"

#include "core/AtomicFile.h"
#include "platform/desktop/StdoutLine.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUuid>

DesktopSystemServices::DesktopSystemServices(QString storageFolder, bool headless)
    : storage_(std::move(storageFolder)), headless_(headless)
{
}

void DesktopSystemServices::handOver(const QUrl& url)
{
    StdoutLine::write({{"event", "openExternal"}, {"url", JsonText::utf8(url.toString())}});
    if (!headless_)
        QDesktopServices::openUrl(url);
}

// The desktop stands in for Android: its rules (payload under "data", file addresses) apply.
QString DesktopSystemServices::osDescription() const { return "Android (desktop " + QSysInfo::prettyProductName() + ")"; }

// Looks in memory first, then in the file, and makes a new id last. The member is mutable so that
// this const method can remember the result.
QString DesktopSystemServices::deviceId() const
{
    if (!deviceId_.isEmpty())
        return deviceId_;
    const QString path = storage_ + "/.deviceid";
    // A file holding nothing but white space counts as missing, so the id is never empty.
    if (auto stored = AtomicFile::read(path); stored && !stored->trimmed().isEmpty()) {
        deviceId_ = QString::fromUtf8(stored->trimmed());
    } else {
        deviceId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        AtomicFile::write(path, deviceId_.toUtf8());
    }
    return deviceId_;
}

QSize DesktopSystemServices::screenSize() const
{
    // Qt gives the size in device-independent pixels; the ratio turns it into physical ones.
    // 1280x720 at a ratio of 2 gives 2560x1440.
    if (auto* screen = QGuiApplication::primaryScreen())
        return screen->size() * screen->devicePixelRatio();
    return {1080, 1920};
}

double DesktopSystemServices::screenDpi() const
{
    if (auto* screen = QGuiApplication::primaryScreen())
        return screen->physicalDotsPerInch() * screen->devicePixelRatio();
    return 160;
}

qint64 DesktopSystemServices::freeSpace(const QString& path) const
{
    // A folder that has not been created yet has no volume to ask about, so the storage folder's
    // volume is measured instead.
    QStorageInfo info(QDir(path).exists() ? path : storage_);
    return info.isValid() ? info.bytesAvailable() : -1;
}

// Desktop file systems have no backup mark; the mobile adapters set it.
void DesktopSystemServices::excludeFromBackup(const QString&) {}
