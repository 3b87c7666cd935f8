/*
 * Keeps the install, storage and shared documents paths, fixed at construction, and hands them out
 * through the Folders interface.
 */
#pragma once

#include "platform/Folders.h"

class DesktopFolders : public Folders {
public:
    DesktopFolders(QString install, QString storage, QString sharedDocuments);

    QString install() const override { return install_; }
    QString storage() const override { return storage_; }
    QString sharedDocuments() const override { return shared_; }

private:
    QString install_;
    QString storage_;
    QString shared_;
};
