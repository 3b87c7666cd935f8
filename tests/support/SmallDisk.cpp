#include "SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

SmallDisk::SmallDisk(qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        mounted_ = true;
    else
        error_ = QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    // Detached at once even while a killed app's files are still open.
    if (mounted_)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path()).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

bool SmallDisk::fillLeaving(qint64 bytes)
{
    const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    // The app under test may write between the measurement and the allocation: measure again
    // and retry when the disk took less than asked.
    bool filled = false;
    for (int attempt = 0; attempt < 20 && !filled; ++attempt) {
        const qint64 take = freeBytes() - bytes;
        if (take <= 0) { // already as full as asked
            filled = true;
            break;
        }
        struct stat info {};
        ::fstat(fd, &info);
        filled = ::posix_fallocate(fd, info.st_size, take) == 0;
    }
    ::close(fd);
    return filled;
}

void SmallDisk::freeSpace() { QFile::remove(filler()); }
