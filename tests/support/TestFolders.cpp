/*
 * Creates the three folders up front and fills the install folder on request.
 */
#include "TestFolders.h"

#include "TestFiles.h"

#include <QDir>

TestFolders::TestFolders(bool copyBundle)
{
    QDir().mkpath(install());
    QDir().mkpath(storage());
    QDir().mkpath(sharedDocuments());
    if (copyBundle)
        TestFiles::copyTree(TARVEL_BUNDLE_DIR, install());
}
