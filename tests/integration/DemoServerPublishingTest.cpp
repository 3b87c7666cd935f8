/*
 * Compares what the demo server sends with files on disk, once for data prepared by the publishing
 * tool and once for the sample data as it stands. Both tests share one table of addresses and
 * files: the first walks all of it, the second uses only its signature rows and expects them to be
 * missing. The template archive is also unpacked and compared with its source folder.
 */
#include "DemoServerProcess.h"
#include "PublishingTool.h"
#include "TestFiles.h"

#include "platform/desktop/LibarchiveZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

// The demo server holds no key: what the app checks is served exactly as tarvel-package wrote it.
namespace {

struct Served {
    const char* path;
    const char* file; // inside the data folder
};

// Each file is followed by its signature. Address and folder differ for the app's data:
// /data/live/2/templates/demo.zip comes from app/templates/demo.zip.
const Served SIGNED[] = {
    {"/package/package.json", "package/package.json"},
    {"/package/package.json.sig", "package/package.json.sig"},
    {"/package/debug/package.json", "package/debug/package.json"},
    {"/package/debug/package.json.sig", "package/debug/package.json.sig"},
    {"/data/live/2/templates/demo.zip", "app/templates/demo.zip"},
    {"/data/live/2/templates/demo.zip.sig", "app/templates/demo.zip.sig"},
    {"/data/magazines/issues/TV02/TV02.zip", "magazines/issues/TV02/TV02.zip"},
    {"/data/magazines/issues/TV02/TV02.zip.sig", "magazines/issues/TV02/TV02.zip.sig"},
};

}

TEST(DemoServerPublishing, ServesWhatWasPublishedByteForByte)
{
    PublishingTool tool;
    const QString published = tool.publishedSample();
    ASSERT_FALSE(published.isEmpty());
    DemoServerProcess server(published);
    ASSERT_TRUE(server.started());
    for (const Served& s : SIGNED) {
        const QByteArray stored = TestFiles::read(published + '/' + s.file);
        // A file the tool did not write ends the test here, before an empty body could count as a
        // match.
        ASSERT_FALSE(stored.isEmpty()) << s.file << " was published";
        const auto [status, body] = server.call("GET", s.path);
        EXPECT_EQ(status, 200) << s.path;
        // Comparing inside EXPECT_TRUE keeps the bytes of whole archives out of the failure
        // message.
        EXPECT_TRUE(body == stored) << s.path;
    }
}

// The sample data as checked in: nothing is signed for it, nothing added to its lists, and its
// template folder goes out as the archive the app unpacks.
TEST(DemoServerPublishing, UnpublishedDataIsServedAsItStandsAndUnsigned)
{
    // Started without a folder, the server uses the sample data, so the lists are compared with
    // the source tree.
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    for (const char* list : {"package/package.json", "package/debug/package.json"}) {
        const auto [status, body] = server.call("GET", QString("/") + list);
        EXPECT_EQ(status, 200) << list;
        EXPECT_TRUE(body == TestFiles::read(TestFiles::sourcePath(QString("server/data/") + list))) << list;
    }
    for (const Served& s : SIGNED)
        if (QString(s.path).endsWith(".sig"))
            EXPECT_EQ(server.call("GET", s.path).first, 404) << s.path;

    QTemporaryDir dir;
    const auto [status, archive] = server.call("GET", "/data/live/2/templates/demo.zip");
    ASSERT_EQ(status, 200);
    TestFiles::write(dir.path() + "/demo.zip", archive);
    const auto unpacked = LibarchiveZipExtractor::unpack(dir.path() + "/demo.zip", dir.path() + "/demo");
    ASSERT_TRUE(unpacked.ok) << unpacked.error.toStdString();
    // The folder trees are compared, not the archive's bytes, because the sample data holds this
    // template as a folder and has no archive to compare with.
    EXPECT_EQ(TestFiles::tree(dir.path() + "/demo"), TestFiles::tree(TestFiles::sourcePath("server/data/app/templates/demo")));
}
