/*
 * The tests fill a map of file names to bytes, queue a download job, start the queue and wait
 * until the content store start is reported. They then compare the files on disk with what should
 * be there. Two signals write one line each into a shared list, so a single comparison shows both
 * what was reported and in which order: the unpacking comes first, the hand-out after it. The
 * delayed removal of an archive hangs on the platform's scheduler, which the tests move forward by
 * hand.
 */
#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "LogCapture.h"
#include "TestSigningKey.h"
#include "ZipBuilder.h"

#include "core/Configuration.h"
#include "downloads/DownloadJob.h"
#include "downloads/SystemDownloadManager.h"
#include "platform/desktop/LibarchiveZipExtractor.h"
#include "templates/DataManager.h"
#include "templates/HTMLManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// The system queue with the real extractor, archives served by an in-process server.
class SystemQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A name that was not passed to serve answers 404; that is how a case makes its download,
        // or its signature, fail.
        server.get("/t/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // The HTTP library calls this handler from its own threads while serve writes the map
            // from the test's thread, so both take the mutex.
            std::lock_guard lock(filesMutex);
            const auto it = files.find(req.matches[1].str());
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second.toStdString(), "application/zip");
        });
        server.start();
        platform.context.provide<ZipExtractor>(std::make_unique<LibarchiveZipExtractor>());
        // The templates folder and the name "demo" set here must agree with folder(), where the
        // tests look for the unpacked files.
        Configuration::instance().setTemplatesFolder(HTMLManager::instance().templates());
        Configuration::instance().setTemplateName("demo");
        QObject::connect(&DataManager::instance(), &DataManager::contentStoreStart, [this] { order << "handed out"; });
        // The text carries both values of the report: a success with two refused entries becomes
        // "unpacked 1 2", a failure with none "unpacked 0 0".
        QObject::connect(&queue, &SystemDownloadManager::templateUnpacked,
            [this](bool ok, int refused) { order << QString("unpacked %1 %2").arg(ok).arg(refused); });
    }

    void serve(const std::string& name, const QByteArray& bytes)
    {
        std::lock_guard lock(filesMutex);
        files[name] = bytes;
    }

    DownloadJob* archiveJob(const QString& name = "demo.zip")
    {
        return new DownloadJob(server.origin() + "/t/" + name, DownloadJob::TEMPLATE);
    }

    QString folder() const { return HTMLManager::instance().templates() + "/demo"; }

    // Waits for the hand-out, not just for the transfer. An entry from an earlier run would
    // satisfy the wait at once, so a test that needs a second run has to clear the list first.
    bool runToCompletion()
    {
        queue.checkQueue();
        return spinUntil([&] { return order.contains("handed out"); });
    }

    static QByteArray templateArchive()
    {
        return ZipBuilder().file("colors.json", R"({"submenubackgroundcolor":"#102030"})").file("index.html", "<p>").bytes();
    }

    LocalHttpServer server;
    TestPlatform platform;
    // Members are built in the order they are declared, so the platform stands before instance()
    // is called here.
    SystemDownloadManager& queue = SystemDownloadManager::instance();
    std::mutex filesMutex;
    std::map<std::string, QByteArray> files;
    QStringList order;
};

TEST_F(SystemQueue, UnpacksTheArchiveBeforeCompletingAndDeletesIt15SecondsLater)
{
    serve("demo.zip", templateArchive());
    DownloadJob* job = archiveJob();
    // The path is taken before the job goes to the queue; after that the test works with the path
    // alone.
    const QString archive = job->local();
    EXPECT_EQ(archive, QDir::cleanPath(platform.folders.storage() + "/templates/demo.zip"));
    queue.add(job);
    ASSERT_TRUE(runToCompletion());
    EXPECT_EQ(order, (QStringList{"unpacked 1 0", "handed out"}));
    EXPECT_EQ(TestFiles::read(folder() + "/index.html"), "<p>");
    // The archive holds the colour as "#102030" and the style gives it back as "0x102030", so this
    // also proves that the file was read and converted.
    EXPECT_EQ(JsonText::string(Configuration::instance().style(), "submenubackgroundcolor"), "0x102030")
        << "the colours are loaded at completion";
    // The two steps pin the delay to the millisecond: at 14999 the archive is still there, at
    // 15000 it is gone.
    platform.scheduler.advance(14999);
    EXPECT_TRUE(QFile::exists(archive));
    platform.scheduler.advance(1);
    EXPECT_FALSE(QFile::exists(archive));
}

TEST_F(SystemQueue, APresentArchiveIsUnpackedAgainWithoutATransfer)
{
    DownloadJob* job = archiveJob();
    // The archive is put where the job would have stored it, before the job is queued, so the
    // queue finds it and sends no request.
    TestFiles::write(job->local(), templateArchive());
    // This file differs from the one in the archive, so reading "<p>" afterwards proves that the
    // unpacking ran and replaced it.
    TestFiles::write(folder() + "/index.html", "changed by hand");
    queue.add(job);
    ASSERT_TRUE(runToCompletion());
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(TestFiles::read(folder() + "/index.html"), "<p>");
    platform.scheduler.advance(15000);
    EXPECT_FALSE(QFile::exists(platform.folders.storage() + "/templates/demo.zip"));
}

TEST_F(SystemQueue, TheFolderTakesTheArchivesTimeOnlyOnceTheMergeIsWhole)
{
    // Whole: the template check then sends the archive's time, whatever the renames did.
    DownloadJob* job = archiveJob();
    TestFiles::write(job->local(), templateArchive());
    // The time is read before the queue gets the archive, and in whole seconds, the unit
    // templateTime is compared in.
    const qint64 archiveTime = QFileInfo(job->local()).lastModified().toSecsSinceEpoch();
    queue.add(job);
    ASSERT_TRUE(runToCompletion());
    EXPECT_EQ(HTMLManager::instance().templateTime("demo"), archiveTime);
    // The staging folder must not outlive a merge that succeeded.
    EXPECT_FALSE(QFileInfo::exists(HTMLManager::instance().templateStaging("demo")));

    // Cut off: "index.html" cannot replace the folder in its way, so the merge stops half done
    // and the next check must ask for the archive again.
    order.clear();
    // The first run left a file of this name, and a folder cannot be created until it is gone.
    QFile::remove(folder() + "/index.html");
    TestFiles::write(folder() + "/index.html/inside", "in the way");
    DownloadJob* again = archiveJob();
    TestFiles::write(again->local(), templateArchive());
    queue.add(again);
    queue.checkQueue();
    // The hand-out happened in the first run and does not come a second time, so runToCompletion
    // would wait in vain; the unpacking report is what marks the end here.
    ASSERT_TRUE(spinUntil([&] { return order.contains("unpacked 0 0"); }));
    // A time of 0 means that the folder did not take the archive's time, although other entries
    // may already have been merged.
    EXPECT_EQ(HTMLManager::instance().templateTime("demo"), 0);
}

struct BadArchiveCase {
    const char* name;
    QByteArray bytes; // empty: not served (404)
    QString unpacked; // the report, empty: no unpacking
};

class SystemQueueBadArchives : public SystemQueue, public ::testing::WithParamInterface<BadArchiveCase> {};

TEST_P(SystemQueueBadArchives, TouchNothingOutsideAndStillComplete)
{
    const BadArchiveCase& c = GetParam();
    // This file stands in the template folder before the download and must still hold the same
    // colour at the end, even where the archive brings its own colors.json.
    TestFiles::write(folder() + "/colors.json", R"({"submenubackgroundcolor":"#000000"})");
    if (!c.bytes.isEmpty())
        serve("demo.zip", c.bytes);
    queue.add(archiveJob());
    ASSERT_TRUE(runToCompletion());
    // A failed download has nothing to unpack, so only the hand-out is expected; in the other
    // cases the report must come before it.
    EXPECT_EQ(order, c.unpacked.isEmpty() ? QStringList{"handed out"} : (QStringList{c.unpacked, "handed out"}));
    // The scheduler is not moved in this test, so the archive has to go at once and not after the
    // 15 seconds a good one stays.
    EXPECT_FALSE(QFile::exists(platform.folders.storage() + "/templates/demo.zip")) << "the archive is removed";
    // One and two steps up from a folder inside templates lead to these two places, which is where
    // the entries of the ZipSlip case aim.
    EXPECT_FALSE(QFile::exists(platform.folders.storage() + "/escaped.txt"));
    EXPECT_FALSE(QFile::exists(platform.folders.storage() + "/templates/escaped.txt"));
    EXPECT_EQ(TestFiles::read(folder() + "/colors.json"), R"({"submenubackgroundcolor":"#000000"})");
}

// Entries that lead out of the folder are refused one by one and the unpacking still counts as
// done, hence "unpacked 1 2". The truncated archive keeps only its first 100 bytes and so loses
// the record a zip ends with, which fails as a whole, as does a page of HTML.
INSTANTIATE_TEST_SUITE_P(Archives, SystemQueueBadArchives,
    ::testing::Values(BadArchiveCase{"ZipSlip",
                          ZipBuilder().file("../escaped.txt", "x").file("../../escaped.txt", "x").bytes(), "unpacked 1 2"},
        BadArchiveCase{"NotAZip", "<html>oops</html>", "unpacked 0 0"},
        BadArchiveCase{"Truncated", ZipBuilder().file("colors.json", QByteArray(40000, ' ')).bytes().left(100),
            "unpacked 0 0"},
        BadArchiveCase{"DownloadFailed", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SignatureCase {
    const char* name;
    bool serveSignature;
    // Makes the signature cover the archive with one "x" added; it has no effect when no signature
    // is served.
    bool signOtherBytes;
    bool unpacked;
};

class SystemQueueSigned : public SystemQueue, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(SystemQueueSigned, UnpacksOnlyAValidlySignedArchive)
{
    const SignatureCase& c = GetParam();
    const TestSigningKey key;
    // With a key set, an archive needs a signature that fits it. The other tests set no key and
    // serve no signature, and their archives are unpacked all the same.
    platform.settings.packageKey = key.publicKeyBase64();
    const QByteArray archive = templateArchive();
    serve("demo.zip", archive);
    // The signature is found at the archive's own address with ".sig" added, as Base64 text.
    if (c.serveSignature)
        serve("demo.zip.sig", key.sign(c.signOtherBytes ? archive + "x" : archive).toBase64());
    // The capture starts before the job is queued, so that the refusal cannot slip past it.
    const LogCapture log;
    queue.add(archiveJob());
    ASSERT_TRUE(runToCompletion());
    EXPECT_EQ(QFile::exists(folder() + "/index.html"), c.unpacked);
    // The message must appear exactly when the archive is refused; a valid one must not log it.
    EXPECT_EQ(log.has("tarvel.package: template archive refused: no valid signature: " + server.origin() + "/"), !c.unpacked)
        << log.lines().join('\n').toStdString();
    if (!c.unpacked)
        EXPECT_FALSE(QFile::exists(platform.folders.storage() + "/templates/demo.zip"));
}

INSTANTIATE_TEST_SUITE_P(Signatures, SystemQueueSigned,
    ::testing::Values(SignatureCase{"Valid", true, false, true}, SignatureCase{"OfOtherBytes", true, true, false},
        SignatureCase{"Missing", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemQueue, AssetsLandInTheirFoldersAndTheHandOutHappensOnce)
{
    serve("logo.png", "png bytes");
    // A job of this kind has nothing to unpack, yet finishing it leads to the hand-out just as a
    // template does.
    queue.add(new DownloadJob(server.origin() + "/t/logo.png", DownloadJob::SYSTEM));
    ASSERT_TRUE(runToCompletion());
    EXPECT_EQ(TestFiles::read(platform.folders.storage() + "/content/images/system/logo.png"), "png bytes");
    // More time and another check give the queue a chance to complete again; the count must stay
    // at one.
    platform.scheduler.advance(2000);
    queue.checkQueue();
    EXPECT_EQ(order.count("handed out"), 1) << "a later completion hands out nothing";
}
