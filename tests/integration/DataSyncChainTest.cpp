/*
 * Runs the app's data sync inside the test process against a separate demo server and checks what
 * ends up in the storage folder. A test first prepares what the sync will read, either a changed
 * copy of the sample data or the key in the platform settings, and then calls start(). That points
 * the platform at the server, sets the sync going and waits until DataManager signals the
 * hand-out. From then on the stored files, the Configuration singleton and the server's request
 * log can be compared with the sample data.
 */
#include "DemoServerProcess.h"
#include "PublishingTool.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "TestSigningKey.h"
#include "ZipBuilder.h"

#include "core/Configuration.h"
#include "templates/HTMLManager.h"
#include "downloads/ContentDownloadManager.h"
#include "platform/desktop/LibarchiveZipExtractor.h"
#include "templates/DataManager.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The application data sync against the demo server, up to the hand-out.
class DataSyncChain : public ::testing::Test {
protected:
    // Everything the sync reads must be in place before this call. The ASSERTs leave only this
    // helper, so after a failed start the failure is recorded but the test body still runs on.
    void start(const QString& dataFolder = {}, const QStringList& serverArguments = {})
    {
        server.emplace(dataFolder, serverArguments);
        ASSERT_TRUE(server->started());
        platform.useServer(server->origin());
        // The sync unpacks the template archive on its way to the hand-out, so the extractor has
        // to be in the context before init().
        platform.context.provide<ZipExtractor>(std::make_unique<LibarchiveZipExtractor>());
        Configuration::instance().setTemplatesFolder(HTMLManager::instance().templates());
        // Connected before init(), because a signal emitted with no one connected is lost and the
        // wait below would then run its full 30 seconds and fail.
        QObject::connect(&DataManager::instance(), &DataManager::contentStoreStart, [this] { handedOut = true; });
        DataManager::instance().init();
        ASSERT_TRUE(spinUntil([&] { return handedOut; }, 30000));
    }

    QString storage() const { return platform.folders.storage(); }
    QString content() const { return storage() + "/content"; }
    // Reads from the source tree, not from the folder given to start(), so a test that serves a
    // changed copy still compares with the checked-in files.
    static QByteArray sample(const QString& relative) { return TestFiles::read(TestFiles::sourcePath("server/data/app/" + relative)); }

    // Holds a writable copy of the server's data for tests that change it. Members are destroyed
    // in reverse order, so the folder is still there while the server stops.
    QTemporaryDir data;
    // Outlives the platform, whose clients close their connections first, so the server stops at once.
    std::optional<DemoServerProcess> server;
    TestPlatform platform;
    bool handedOut = false;
};

TEST_F(DataSyncChain, StoresEveryAssetTheDocumentAndTheTemplate)
{
    start();

    // Left is the path below content(), right the path below server/data/app. The folder names
    // differ between the two: assets/icons/icon_news.png is stored as images/icon/icon_news.png.
    // The last two entries climb out of content, so ../templates/demo/colors.json means
    // templates/demo/colors.json in the storage folder.
    const QList<QPair<QString, QString>> files{
        {"images/adverts/fullpage_1485542007.png", "assets/adverts/fullpage_1485542007.png"},
        {"images/adverts/trailer_still_1485542007.png", "assets/adverts/trailer_still_1485542007.png"},
        {"images/adverts/trailer_1485542007.mp4", "assets/adverts/trailer_1485542007.mp4"},
        {"images/adverts/banner_1485542007.png", "assets/adverts/banner_1485542007.png"},
        {"images/icon/icon_news.png", "assets/icons/icon_news.png"},
        {"images/icon/icon_legal.png", "assets/icons/icon_legal.png"},
        {"images/icon/platform_android.png", "assets/icons/platform_android.png"},
        {"images/system/logo_1485542007.png", "assets/system/logo_1485542007.png"},
        {"images/system/home_1485542007.png", "assets/system/home_1485542007.png"},
        {"images/system/back_1485542007.png", "assets/system/back_1485542007.png"},
        {"images/system/submenu_1485542007.png", "assets/system/submenu_1485542007.png"},
        {"images/packshot_tarvel.png", "packshots/packshot_tarvel.png"},
        {"../templates/demo/colors.json", "templates/demo/colors.json"},
        {"../templates/demo/template.css", "templates/demo/template.css"},
    };
    for (const auto& [local, served] : files) {
        const QByteArray expected = sample(served);
        // An empty sample would make the comparison below worthless, so it ends the test.
        ASSERT_FALSE(expected.isEmpty()) << served.toStdString();
        EXPECT_EQ(TestFiles::read(content() + "/" + local), expected) << local.toStdString();
    }
    EXPECT_FALSE(QFile::exists(content() + "/images/adverts/never_fetched.png")) << "an html advert is not fetched";
    EXPECT_FALSE(server->requestsTo("packshots").empty());
    // The headers are searched as one text, so the check does not depend on how the log spells the
    // header's name.
    EXPECT_TRUE(server->requestsTo("packshots")[0]["headers"].dump().find("Basic") != std::string::npos);

    const Json stored = Json::parse(TestFiles::read(storage() + "/application.json").toStdString());
    EXPECT_EQ(stored["data"]["graphics"][0]["file"], "logo_1485542007.png");
    EXPECT_EQ(stored["data"]["product"]["packshot"], "packshot_tarvel.png");
    EXPECT_EQ(stored["data"]["views"]["main"][0]["icon"], "icon_news.png");
    EXPECT_EQ(stored["data"]["application"]["legal"], "Tarvel Demo is a sample game. All names and pictures are made up.");

    Configuration& c = Configuration::instance();
    EXPECT_EQ(c.id(), 7u);
    EXPECT_EQ(c.appstoreID(), "1184305713");
    EXPECT_EQ(c.playstoreID(), "com.tarvel.mobile.demo");
    EXPECT_EQ(JsonText::string(c.style(), "actionbarcolor"), "0xc0392b");

    // The template check is sent once, and with 0 as its time because no template had been
    // unpacked before this sync.
    const Json checks = server->requestsTo("api/templates/demo.json");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0]["query"], "modified=0");
    EXPECT_TRUE(QFile::exists(storage() + "/templates/demo.zip"));
    // An archive that unpacked well stays until a delayed task removes it. The test moves the
    // scheduler's clock by 15000 ms itself, so the check before and the check after show that the
    // delay does the removal, without real waiting.
    platform.scheduler.advance(15000);
    EXPECT_FALSE(QFile::exists(storage() + "/templates/demo.zip"));

    // The hand-out does not promise that the downloads list is already written, so the test waits
    // for the file.
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(content() + "/downloads.json"); }));
    const Json downloads = Json::parse(TestFiles::read(content() + "/downloads.json").toStdString());
    int media = 0;
    for (const Json& category : downloads["downloadcategories"]) {
        // Media items sit at two levels, directly in a category and inside its download items.
        // Both go into one list so that the same check covers them: one direct item and two
        // downloads with two each would give five.
        std::vector<Json> items(category["mediaitems"].begin(), category["mediaitems"].end());
        for (const Json& download : category["downloaditems"])
            items.insert(items.end(), download["mediaitems"].begin(), download["mediaitems"].end());
        for (const Json& item : items) {
            EXPECT_EQ(item["image"], "../content/images/downloads/" + item["filename"].get<std::string>());
            ++media;
        }
    }
    // Without this, a list with no media items would pass, since the loops above would check
    // nothing.
    EXPECT_GT(media, 0);
    bool contentDone = false;
    // Connected before checkQueue() starts the queue, so that its completion cannot be missed.
    QObject::connect(&ContentDownloadManager::instance(), &ContentDownloadManager::queueCompleted, [&] { contentDone = true; });
    ContentDownloadManager::instance().checkQueue();
    ASSERT_TRUE(spinUntil([&] { return contentDone; }));
    EXPECT_EQ(TestFiles::read(content() + "/images/downloads/ringtone_thumb.png"), sample("assets/downloads/ringtone_thumb.png"));
}

TEST_F(DataSyncChain, AZipSlipTemplateArchiveTouchesNothingOutsideItsFolder)
{
    TestFiles::copyTree(TestFiles::sourcePath("server/data"), data.path());
    // Seen from templates/demo, the entries aim at the storage folder, at templates and at an
    // absolute path. The link comes before the file that goes through it: if "up" were created as
    // a link to ../.., the next entry would land in the storage folder as
    // escaped-through-link.txt.
    ZipBuilder()
        .file("colors.json", R"({"submenubackgroundcolor": "#222222"})")
        .file("../../escaped.txt", "climbed")
        .file("../escaped.txt", "climbed")
        .file("/tmp/tarvel-integration-absolute.txt", "absolute")
        .symlink("up", "../..")
        .file("up/escaped-through-link.txt", "linked")
        .write(data.path() + "/app/templates/demo.zip");
    start(data.path());

    // The harmless entry is still unpacked, so the bad entries are left out one by one and do not
    // stop the rest.
    EXPECT_EQ(TestFiles::read(storage() + "/templates/demo/colors.json"), R"({"submenubackgroundcolor": "#222222"})");
    EXPECT_FALSE(QFile::exists(storage() + "/escaped.txt"));
    EXPECT_FALSE(QFile::exists(storage() + "/templates/escaped.txt"));
    EXPECT_FALSE(QFile::exists(storage() + "/escaped-through-link.txt"));
    EXPECT_FALSE(QFile::exists("/tmp/tarvel-integration-absolute.txt"));
    EXPECT_FALSE(QFileInfo(storage() + "/templates/demo/up").isSymLink());
    // The scheduler has not been advanced here, so this removal does not wait for the delay that
    // an ordinary archive gets.
    EXPECT_FALSE(QFile::exists(storage() + "/templates/demo.zip")) << "a hostile archive is removed at once";
}

// The template check compares the time it sends with the server's archive: the unpacked folder
// takes the server's time of the archive, not the device's clock at the download, so a device
// whose clock is off neither fetches the same archive on every launch nor misses a newer one.
TEST_F(DataSyncChain, TheTemplateFolderTakesTheServersTimeOfItsArchive)
{
    TestFiles::copyTree(TestFiles::sourcePath("server/data"), data.path());
    // This is noon UTC on that day, far from the clock of the running test, so a folder stamped
    // with the download time cannot match by chance.
    const QDateTime published = QDateTime::fromSecsSinceEpoch(1622548800, Qt::UTC); // 2021-06-01
    // Every file gets the same time, so it does not matter which of them the archive's time is
    // taken from.
    QDirIterator files(data.path() + "/app/templates/demo", QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // setFileTime() needs an open file, and ReadWrite opens it without emptying it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(published, QFileDevice::FileModificationTime));
    }
    start(data.path());
    ASSERT_EQ(TestFiles::read(storage() + "/templates/demo/colors.json"), sample("templates/demo/colors.json"));
    EXPECT_EQ(HTMLManager::instance().templateTime("demo"), published.toSecsSinceEpoch());
}

// The parameter tells whether the app holds the publisher's key. The base fixture already derives
// from testing::Test, so only the parameter interface is added.
class DataSyncSigned : public DataSyncChain, public ::testing::WithParamInterface<bool> {};

// The sample data as tarvel-package publishes it: the template folder packed, its archive signed.
TEST_P(DataSyncSigned, UnpacksTheTemplateArchiveOnlyUnderThePublishersKey)
{
    const bool sameKey = GetParam();
    PublishingTool tool;
    const TestSigningKey otherKey;
    const QString published = tool.publishedSample();
    ASSERT_FALSE(published.isEmpty());
    // Set before start(), because the signature is checked during the sync.
    platform.settings.packageKey = sameKey ? tool.publicKey() : otherKey.publicKeyBase64();
    start(published);
    // The signature is fetched under both keys, so under the other key the missing template below
    // is not down to a signature that was never asked for.
    EXPECT_FALSE(server->requestsTo("templates/demo.zip.sig").empty());
    EXPECT_EQ(QFile::exists(storage() + "/templates/demo/colors.json"), sameKey);
    if (sameKey)
        EXPECT_EQ(TestFiles::read(storage() + "/templates/demo/colors.json"), sample("templates/demo/colors.json"));
}

INSTANTIATE_TEST_SUITE_P(Keys, DataSyncSigned, ::testing::Bool(),
    [](const auto& info) { return info.param ? "PublishersKey" : "AnotherKey"; });
