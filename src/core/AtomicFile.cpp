#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

bool AtomicFile::write(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> AtomicFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool AtomicFile::commit(QTemporaryFile& file, const QString& path)
{
    // rename(2) replaces the old file in one step; QFile::rename would refuse an existing one.
    if (!file.flush()
        || ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

bool AtomicFile::holds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

bool AtomicFile::replace(const QString& path, const QByteArray& bytes)
{
    if (holds(path, bytes))
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QTemporaryFile file(path + ".XXXXXX");
    return file.open() && file.write(bytes) == bytes.size() && commit(file, path);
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
    if (!target.open())
        return false;
    char buffer[64 * 1024];
    for (qint64 n; (n = source.read(buffer, sizeof buffer)) != 0;)
        if (n < 0 || target.write(buffer, n) != n)
            return false;
    return commit(target, to);
}
