/*
 * Renames a folder's files into another folder one by one and records the outcome in the target's
 * modification time.
 */
#include "core/FolderMerge.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

bool moveFiles(const QString& base, const QString& to)
{
    // A missing source counts as a failure, though the loop would find nothing to move.
    bool moved = QFileInfo(base).isDir();
    QDirIterator it(base, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // With base /a/new, the file /a/new/img/x.png keeps img/x.png below the target.
        const QString target = to + '/' + file.mid(base.size() + 1);
        // The earlier result stands last so that a failure does not stop the remaining files from
        // being tried.
        moved = QDir().mkpath(QFileInfo(target).absolutePath())
            && ::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0 && moved;
    }
    return moved;
}

}

bool FolderMerge::moveInto(const QString& from, const QString& to, const QDateTime& stamp)
{
    const QString base = QDir(from).absolutePath();
    bool moved = moveFiles(base, to);
    if (QFileInfo(to).isDir())
        moved = setTime(to, moved ? stamp : QDateTime::fromSecsSinceEpoch(0)) && moved;
    QDir(base).removeRecursively();
    return moved;
}

bool FolderMerge::setTime(const QString& path, const QDateTime& time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    // 1500 ms becomes 1 s and 500000000 ns, set as both access and modification time.
    timespec times[2];
    times[0].tv_sec = time_t(ms / 1000);
    times[0].tv_nsec = long(ms % 1000) * 1000000;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
