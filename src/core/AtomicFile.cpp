#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
std::atomic<AtomicFile::SyncCall> syncCall{::fsync};
}

AtomicFile::SyncCall AtomicFile::setSyncCall(SyncCall call) { return syncCall.exchange(call); }

bool AtomicFile::write(const QString& path, const QByteArray& bytes) { return writeWhole(path, bytes, ToDisk); }

// Not QSaveFile: on a full disk its commit reports success and puts an empty file in place.
bool AtomicFile::writeWhole(const QString& path, const QByteArray& bytes, Durability durability)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QTemporaryFile file(path + ".XXXXXX");
    return file.open() && file.write(bytes) == bytes.size() && commit(file, path, durability);
}

std::optional<QByteArray> AtomicFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool AtomicFile::commit(QTemporaryFile& file, const QString& path, Durability durability)
{
    // A full disk shows at the flush or the sync, never later: both are checked before the
    // rename(2), which replaces the old file in one step (QFile::rename would refuse it).
    if (!file.flush() || (durability == ToDisk && syncCall.load()(file.handle()) != 0)
        || ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

// Compared in chunks: the page files run to tens of megabytes, and a second copy of one in
// memory would only be thrown away.
bool AtomicFile::holds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    char buffer[64 * 1024];
    for (qsizetype at = 0; at < bytes.size();) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n <= 0 || n > bytes.size() - at || std::memcmp(buffer, bytes.constData() + at, size_t(n)) != 0)
            return false;
        at += n;
    }
    return file.read(buffer, 1) == 0;
}

bool AtomicFile::replace(const QString& path, const QByteArray& bytes)
{
    return holds(path, bytes) || writeWhole(path, bytes, InPageCache);
}

bool AtomicFile::copy(const QString& from, const QString& to)
{
    // Template files are small: read whole, they are compared and written in one go.
    QFile source(from);
    if (source.size() <= 4 * 1024 * 1024) {
        const auto bytes = read(from);
        return bytes && replace(to, *bytes);
    }
    if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    QTemporaryFile target(to + ".XXXXXX");
    return target.open() && stream(source, target) && commit(target, to, InPageCache);
}

bool AtomicFile::stream(QIODevice& from, QIODevice& to)
{
    char buffer[64 * 1024];
    for (qint64 n; (n = from.read(buffer, sizeof buffer)) != 0;)
        if (n < 0 || to.write(buffer, n) != n)
            return false;
    return true;
}
