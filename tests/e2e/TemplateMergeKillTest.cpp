#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// The real app after a SIGKILL in the middle of a template merge. The merge of the sample
// template takes microseconds, too short for a kill to land in it on purpose, so the test
// leaves what such a kill leaves: part of the files new, part old, the folder's time that of
// the last rename, the staging folder with the files not yet moved.
namespace {
constexpr const char* CHECK = "/api/templates/demo.json";
constexpr const char* ARCHIVE = "/templates/demo.zip";
}

TEST(TemplateMergeKill, AHalfMergedTemplateIsFetchedAgainAndThenLeftAlone)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin());
    ASSERT_EQ(AppRun::toEnd(storage).exitCode, 0);
    const QString folder = storage.path() + "/templates/demo";
    const QString css = folder + "/template.css";
    const QByteArray served = TestFiles::read(TestFiles::sourcePath("server/data/app/templates/demo/template.css"));
    ASSERT_EQ(TestFiles::read(css), served) << "the first run unpacked the template";

    TestFiles::write(storage.path() + "/templates/.demo.unpacking/template.css", served);
    TestFiles::write(css, "/* the old version */");
    server.clearRequests();
    ASSERT_EQ(AppRun::toEnd(storage).exitCode, 0);
    const Json checks = server.requestsTo(CHECK);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0]["query"], "modified=0") << "the half-merged folder must not pass for new";
    EXPECT_EQ(TestFiles::read(css), served) << "unpacked and merged again (from the archive kept from the first run)";
    EXPECT_FALSE(QFileInfo::exists(storage.path() + "/templates/.demo.unpacking"));

    server.clearRequests();
    ASSERT_EQ(AppRun::toEnd(storage).exitCode, 0);
    const Json again = server.requestsTo(CHECK);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]["query"], "modified=" + std::to_string(QFileInfo(folder).lastModified().toSecsSinceEpoch()))
        << "a whole merge is stamped, and not asked for again";
    EXPECT_TRUE(server.requestsTo(ARCHIVE).empty());
}
