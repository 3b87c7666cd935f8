/*
 * Makes the three paths absolute and creates the storage and shared folders; the install folder is
 * not created.
 */
#include "platform/desktop/DesktopFolders.h"

#include <QDir>

DesktopFolders::DesktopFolders(QString install, QString storage, QString sharedDocuments)
    : install_(QDir(install).absolutePath()), storage_(QDir(storage).absolutePath()),
      shared_(QDir(sharedDocuments).absolutePath())
{
    QDir().mkpath(storage_);
    QDir().mkpath(shared_);
}
