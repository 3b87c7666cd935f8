#include "core/FolderMerge.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool FolderMerge::moveInto(const QString& from, const QString& to)
{
    const QString base = QDir(from).absolutePath();
    bool moved = QFileInfo(base).isDir();
    QDirIterator it(base, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + '/' + file.mid(base.size() + 1);
        moved = QDir().mkpath(QFileInfo(target).absolutePath())
            && ::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0 && moved;
    }
    QDir(base).removeRecursively();
    return moved;
}
