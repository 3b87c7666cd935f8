#pragma once

#include "platform/Folders.h"

#include <QTemporaryDir>

// A fresh temporary tree: install/, storage/ and documents/. The install folder starts as a
// copy of the built bundle unless the test asks for an empty one.
class TestFolders : public Folders {
public:
    explicit TestFolders(bool copyBundle = true);

    QString install() const override { return root_.path() + "/install"; }
    QString storage() const override { return root_.path() + "/storage"; }
    QString sharedDocuments() const override { return root_.path() + "/documents"; }
    QString root() const { return root_.path(); }

private:
    QTemporaryDir root_;
};
