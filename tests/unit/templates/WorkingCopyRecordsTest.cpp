#include "TestFiles.h"
#include "TestPlatform.h"

#include "templates/HTMLManager.h"
#include "templates/PackageManager.h"

#include <gtest/gtest.h>

// Records of files the install folder has are written by the copy of that folder, where it
// writes at all; only the records of files it lacks are written on their own.
TEST(WorkingCopyRecords, ARecordOfAShippedFileThatTheCopyLeavesOutStaysOut)
{
    TestPlatform platform{false};
    const QString base = platform.folders.install() + "/html";
    const QString working = HTMLManager::instance().working();
    TestFiles::write(base + "/package.json", R"({"files":[
        {"name":"deep.js","version":1,"type":"js","path":"/quorvane/sub/"},
        {"name":"style.scss","version":1,"type":"css","path":"/css/"}]})");
    TestFiles::write(base + "/quorvane/sub/deep.js", "deep");
    TestFiles::write(base + "/css/style.scss", "scss");
    TestFiles::write(base + "/css/style.css", "css");
    PackageManager::instance().init();
    ASSERT_TRUE(spinUntil([] { return PackageManager::instance().isComplete(); }));
    ASSERT_TRUE(PackageManager::instance().fileAvailable("deep.js"));
    EXPECT_TRUE(HTMLManager::instance().init().isEmpty());
    EXPECT_EQ(TestFiles::read(working + "/css/style.css"), "css");
    EXPECT_FALSE(TestFiles::exists(working + "/quorvane/sub")) << "the copy does not go below a quorvane folder";
    EXPECT_FALSE(TestFiles::exists(working + "/css/style.scss")) << "the copy skips scss files";
}
