/*
 * Takes a snapshot of the names one level below a folder and answers existence questions from it.
 * list() opens the folder and hands its subfolders to listInto(), which fills the set that
 * contains() searches.
 */
#include "content/PresentFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool isEntry(const char* name) { return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0; }

void listInto(std::unordered_set<std::string>& files, int parent, const char* subfolder)
{
    const int fd = ::openat(parent, subfolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* folder = ::fdopendir(fd);
    // On success fdopendir takes over fd and closedir closes it; only after a failure must it be
    // closed here.
    if (!folder) {
        ::close(fd);
        return;
    }
    const std::string base = std::string(subfolder) + '/';
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_type != DT_DIR && isEntry(entry->d_name))
            files.insert(base + entry->d_name);
    ::closedir(folder);
}
}

PresentFiles PresentFiles::list(const QString& folder)
{
    PresentFiles present;
    present.prefix_ = folder + '/';
    DIR* top = ::opendir(QFile::encodeName(folder).constData());
    if (!top)
        return present;
    // Some file systems report no entry type. Those entries are tried too, and O_DIRECTORY makes
    // openat refuse what is not a folder.
    while (const dirent* entry = ::readdir(top))
        if (isEntry(entry->d_name) && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN))
            listInto(present.files_, ::dirfd(top), entry->d_name);
    ::closedir(top);
    return present;
}

bool PresentFiles::contains(const QString& path) const
{
    if (!path.startsWith(prefix_))
        return QFileInfo(path).isFile();
    const QByteArray relative = QFile::encodeName(path.mid(prefix_.size()));
    // "a/b.jpg" is answered from the set; "b.jpg" and "a/b/c.jpg" are not in its range.
    if (relative.count('/') != 1)
        return QFileInfo(path).isFile();
    return files_.count(relative.toStdString()) > 0;
}
