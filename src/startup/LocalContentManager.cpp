/*
 * Copies the shipped content folder to storage when storage has none, and excludes the stored
 * folder from backup at each check. DataManager::init() creates the same folder, so check() has to
 * run before it; otherwise the target would exist already and the seed would be skipped.
 */
#include "startup/LocalContentManager.h"

#include "platform/AppContext.h"
#include "core/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/SystemServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <stdexcept>

namespace {

void copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        throw std::runtime_error("cannot create " + to.toStdString());
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The path below the source is kept: for a source "a/content", the file
        // "a/content/img/x.png" goes to "img/x.png" below the target.
        if (!AtomicFile::copy(file, to + "/" + source.relativeFilePath(file)))
            throw std::runtime_error("cannot copy " + file.toStdString());
    }
}

}

LocalContentManager& LocalContentManager::instance() { return AppContext::current().get<LocalContentManager>(); }

QString LocalContentManager::folder() const { return Folders::instance().storage() + "/content"; }

void LocalContentManager::check()
{
    const QString seed = Folders::instance().install() + "/content";
    const QString target = folder();
    if (QFileInfo(seed).isDir() && !QFileInfo::exists(target))
        copyAside(seed, target);
    if (QFileInfo(target).isDir())
        SystemServices::instance().excludeFromBackup(target);
}

void LocalContentManager::copyAside(const QString& seed, const QString& target)
{
    // Copied aside and moved into place whole: an interrupted first launch seeds again.
    const QString partial = target + ".seeding";
    // Clears what an interrupted copy left, so old and new files cannot mix.
    QDir(partial).removeRecursively();
    copyTree(seed, partial);
    if (!QDir().rename(partial, target))
        throw std::runtime_error("cannot move the seeded content into place");
}
