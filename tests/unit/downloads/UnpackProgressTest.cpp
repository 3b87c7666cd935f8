/*
 * A real archive of many small files is fetched from a local server and unpacked, while the
 * platform records each progress update a dialog receives. Once the content store start is
 * reported, the recorded fractions are checked as one series: it has steps between empty and full,
 * it does not fall, and it ends at full.
 */
#include "LocalHttpServer.h"
#include "TestPlatform.h"
#include "ZipBuilder.h"

#include "core/Configuration.h"
#include "downloads/DownloadJob.h"
#include "downloads/ProgressDialogManager.h"
#include "downloads/SystemDownloadManager.h"
#include "platform/desktop/LibarchiveZipExtractor.h"
#include "templates/DataManager.h"

#include <gtest/gtest.h>

// The start-up progress goes on moving while the template archive is unpacked, instead of
// standing at full from the archive's last byte until the unpacking ends.
TEST(UnpackProgress, TheStartUpDialogFollowsTheArchivesUnpacking)
{
    ZipBuilder zip;
    // Many entries give the unpacking many points at which it can report; with one large file the
    // bar could jump straight to its end.
    for (int i = 0; i < 400; ++i)
        zip.file(QString("pages/p%1.html").arg(i), QByteArray(200, 'x'));
    const QByteArray archive = zip.bytes();
    LocalHttpServer server;
    // The handler only reads the archive, which is complete before the server starts and is
    // declared ahead of it, so it needs no lock and outlives the server.
    server.get("/t/demo.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(archive.toStdString(), "application/zip");
    });
    server.start();
    TestPlatform platform;
    platform.context.provide<ZipExtractor>(std::make_unique<LibarchiveZipExtractor>());
    Configuration::instance().setTemplateName("demo");
    bool handedOut = false;
    QObject::connect(&DataManager::instance(), &DataManager::contentStoreStart, [&] { handedOut = true; });
    SystemDownloadManager& queue = SystemDownloadManager::instance();
    queue.add(new DownloadJob(server.origin() + "/t/demo.zip", DownloadJob::TEMPLATE));
    queue.checkQueue();
    ASSERT_TRUE(spinUntil([&] { return handedOut; }));

    QList<double> shown;
    // Updates meant for other dialogs are left out, since mixing two series would spoil the order
    // check.
    for (const auto& e : platform.dialogs.ofKind("progressUpdate"))
        if (e.id == ProgressDialogManager::DIALOG_ID)
            shown << e.fraction;
    const auto between = std::count_if(shown.begin(), shown.end(), [](double f) { return f > 0 && f < 1; });
    EXPECT_GE(between, 10) << "the unpacking moves the bar: " << ::testing::PrintToString(std::vector<double>(shown.begin(), shown.end()));
    // Equal neighbours count as sorted, so the same fraction may be sent twice.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the bar never steps back: " << ::testing::PrintToString(std::vector<double>(shown.begin(), shown.end()));
    // The check has to end the test here, because last() needs a list with at least one element.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), 1.0) << ::testing::PrintToString(std::vector<double>(shown.end() - 5, shown.end()));
}
