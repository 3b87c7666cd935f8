/*
 * Runs the application data sync of DataManager against a local HTTP server and a fake platform. A
 * test prepares the server's answers or a stored document, calls init and spins the event loop
 * until the "content store" signal is recorded; then it looks at the files, requests, dialogs and
 * signals left behind. Some tests call processData directly to see the download queue before
 * anything is fetched. Bad or failed answers must lead to the stored document, or to the shipped
 * default on a first start. The template check and the downloads list of the same sync are tested
 * through their requests and the files they write.
 */
#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/Configuration.h"
#include "downloads/ContentDownloadManager.h"
#include "downloads/SystemDownloadManager.h"
#include "templates/DataManager.h"
#include "templates/HTMLManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// A small application data document with one of every kind of asset.
Json sampleDocument()
{
    return Json::parse(R"({"data": {
      "application": {"id": 7, "template": "demo", "version": "2.3.1", "forceupdate": false,
        "appstore": "https://apps.test/app/x/id42?mt=8", "playstore": "https://play.test/details?id=com.x.y",
        "pushnotification": "Turn them on"},
      "advertisements": {"fullpage": [
          {"type": "image", "image": "ads/full.png", "target": "home"},
          {"type": "video", "image": "ads/still.png", "video": "ads/clip.mp4"},
          {"type": "html", "image": "ads/never.png"}]},
      "views": {"main": [{"label": "News", "icon": "icons/news.png"}], "sub": [{"label": "Legal", "icon": "icons/legal.png"}]},
      "product": {"packshot": "http://press.test/packshot.png", "auth_username": "press", "auth_password": "pw", "auth_domain": "127.0.0.1",
        "plattforms": [{"icon": "icons/ios.png"}, {"icon": ""}]},
      "graphics": [{"id": "logo", "file": "sys/lo%20go.png?v=2", "data": ""}, {"id": "back", "file": "sys/back.png"}],
      "pushnotificationtopics": [{"id": "news"}]
    }})");
}

}

class DataManagerSync : public ::testing::Test {
protected:
    // The routes are registered before the server starts, and the platform gets the server's
    // origin before a test calls init. httplib tries handlers in the order they were registered,
    // so the general /data/live route has to come after the api routes, whose paths it would match
    // as well.
    void SetUp() override
    {
        server.get("/data/live/[^/]+/api/applications/(.+)\\.json", [this](const httplib::Request&, httplib::Response& res) {
            // The handlers run on the server's threads while the test runs on its own, so they
            // take the mutex before they touch the fixture's strings and lists.
            std::lock_guard lock(mutex);
            if (applicationStatus != 200)
                res.status = applicationStatus;
            else
                res.set_content(application, "application/json");
        });
        server.get("/data/live/[^/]+/api/templates/(.+)\\.json", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // Name and time are joined to one string, such as "demo?modified=0", so a test can
            // check both with one comparison.
            templateQueries.push_back(req.matches[1].str() + "?modified=" + req.get_param_value("modified"));
            res.set_content(templateAnswer, "application/json");
        });
        server.get("/data/live/[^/]+/api/downloads/(.+)\\.json", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // A test makes the downloads list fail by clearing the string; the other routes keep
            // answering.
            if (downloads.empty())
                res.status = 503;
            else
                res.set_content(downloads, "application/json");
        });
        server.get("/assets/(.+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("asset " + req.matches[1].str(), "image/png");
        });
        // The body repeats the requested path, which lets a test read from a saved file where it
        // was fetched from. The /assets route begins its body with "asset" instead, so the two
        // sources can be told apart.
        server.get("/data/live/[^/]+/(.+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("file " + req.matches[1].str(), "image/png");
        });
        server.post("/data/live/[^/]+/api/applogs.json", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            reports.push_back(req.get_param_value("source") + ": " + req.get_param_value("stacktrace"));
            res.set_content("{}", "application/json");
        });
        server.start();
        platform.useServer(server.origin());
        DataManager& data = DataManager::instance();
        // handOut keeps the signals in the order they arrive, and tests compare the whole list.
        // Push topics and newsstand starts are recorded separately so that they do not disturb
        // that order.
        QObject::connect(&data, &DataManager::advertisementsReady, [this](const Json& ads) { handOut << "ads " + JsonText::qt(ads.dump()); });
        QObject::connect(&data, &DataManager::viewsReady, [this](const Json& main, const Json& sub) {
            handOut << QString("views %1 %2").arg(main.size()).arg(sub.size());
        });
        QObject::connect(&data, &DataManager::graphicsReady, [this](const Json& g) { handOut << QString("graphics %1").arg(g.size()); });
        QObject::connect(&data, &DataManager::contentStoreStart, [this] { handOut << "content store"; });
        QObject::connect(&data, &DataManager::pushTopicsReady, [this](const Json& t) { topics << JsonText::qt(t.dump()); });
        QObject::connect(&data, &DataManager::newsstandStart, [this] { ++newsstandStarts; });
    }

    void serveApplication(const Json& document)
    {
        std::lock_guard lock(mutex);
        application = document.dump();
    }

    QString stored() const { return platform.folders.storage() + "/application.json"; }
    Json storedDocument() const { return Json::parse(TestFiles::read(stored()).toStdString()); }
    QString content() const { return platform.folders.storage() + "/content"; }

    // The "content store" signal ends the hand-out, so the advertisements, views and graphics are
    // already in handOut when this returns true.
    bool runUntilHandedOut()
    {
        DataManager::instance().init();
        return spinUntil([&] { return handOut.contains("content store"); });
    }

    // Returns a copy made under the lock, so the caller can read it while the server goes on
    // adding reports.
    std::vector<std::string> reportsSeen()
    {
        std::lock_guard lock(mutex);
        return reports;
    }

    TestPlatform platform;
    // What the server's routes read, declared before the server: it stops first, so no request
    // still in flight at the end reads them once they are gone.
    std::mutex mutex;
    std::string application = sampleDocument().dump();
    int applicationStatus = 200;
    std::string templateAnswer = R"({"response": {}})";
    std::string downloads = R"({"download": {"downloadcategories": []}})";
    std::vector<std::string> templateQueries;
    std::vector<std::string> reports;
    QStringList handOut;
    QStringList topics;
    int newsstandStarts = 0;
    LocalHttpServer server;
};

TEST_F(DataManagerSync, QueuesEveryAssetAndCutsItsReferenceToTheFileName)
{
    Json document = sampleDocument();
    document["data"]["product"]["packshot"] = (server.origin() + "/assets/packshot.png").toStdString();
    // processData changes the document it is given: a reference that is queued for download is cut
    // to its file name in place. The checks below therefore read the same object that went in.
    ASSERT_EQ(DataManager::instance().processData(document, "http://h.test/base/"), DataManager::Processed::Ok);
    // image ad 1, video ad 2, html ad 0, view icons 2, packshot 1, platform icons 1 (one empty), graphics 2
    EXPECT_EQ(SystemDownloadManager::instance().waiting(), 9);
    const Json& d = document["data"];
    EXPECT_EQ(d["advertisements"]["fullpage"][0]["image"], "full.png");
    EXPECT_EQ(d["advertisements"]["fullpage"][1]["video"], "clip.mp4");
    EXPECT_EQ(d["advertisements"]["fullpage"][2]["image"], "ads/never.png") << "not downloaded, not cut";
    EXPECT_EQ(d["views"]["main"][0]["icon"], "news.png");
    // A full address is cut like a relative one: the server's origin with /assets/packshot.png
    // becomes packshot.png.
    EXPECT_EQ(d["product"]["packshot"], "packshot.png");
    EXPECT_EQ(d["product"]["plattforms"][0]["icon"], "ios.png");
    EXPECT_EQ(d["graphics"][0]["file"], "lo%20go.png?v=2") << "the reference keeps what the file name drops";
    // The topics are announced during processData itself, without waiting for the hand-out at the
    // end of the sync.
    EXPECT_EQ(topics, QStringList{R"([{"id":"news"}])"});
}

TEST_F(DataManagerSync, TheChainStoresTheDocumentDownloadsTheAssetsAndHandsOutOnce)
{
    Json document = sampleDocument();
    // The sample's packshot lies on another host, so it is pointed at the test server, which can
    // answer the download.
    document["data"]["product"]["packshot"] = (server.origin() + "/assets/packshot.png").toStdString();
    serveApplication(document);
    ASSERT_TRUE(runUntilHandedOut());
    // The document is stored after its references were cut: sys/back.png is kept as back.png,
    // which is also the name of the downloaded file.
    const Json storedData = storedDocument()["data"];
    EXPECT_EQ(storedData["graphics"][1]["file"], "back.png");
    EXPECT_TRUE(platform.system.excluded.contains(stored()));
    // The body shows that the full path was requested, although the document itself now holds only
    // the file name.
    EXPECT_EQ(TestFiles::read(content() + "/images/system/back.png"), "file sys/back.png");
    // The reference sys/lo%20go.png?v=2 is requested with the path sys/lo go.png and saved as
    // logo.png, without the space and the query.
    EXPECT_EQ(TestFiles::read(content() + "/images/system/logo.png"), "file sys/lo go.png") << "the query went as variables";
    EXPECT_EQ(TestFiles::read(content() + "/images/adverts/clip.mp4"), "file ads/clip.mp4");
    EXPECT_EQ(TestFiles::read(content() + "/images/icon/legal.png"), "file icons/legal.png");
    EXPECT_EQ(TestFiles::read(content() + "/images/packshot.png"), "asset packshot.png");
    // The order is part of the check: advertisements, views, graphics, then the content store. The
    // html advertisement still carries its full path because its image was not queued.
    EXPECT_EQ(handOut, (QStringList{R"(ads [{"type":"image","image":"full.png","target":"home"},)"
                                    R"({"type":"video","image":"still.png","video":"clip.mp4"},)"
                                    R"({"type":"html","image":"ads/never.png"}])",
                           "views 1 1", "graphics 2", "content store"}));
    Configuration& c = Configuration::instance();
    EXPECT_EQ(c.id(), 7u);
    EXPECT_EQ(c.templateName(), "demo");
    EXPECT_EQ(c.customPush(), "Turn them on");
    // Both ids are taken from the store addresses in the document: 42 from /id42?mt=8 and com.x.y
    // from ?id=com.x.y.
    EXPECT_EQ(c.appstoreID(), "42");
    EXPECT_EQ(c.playstoreID(), "com.x.y");

    DataManager::instance().dataCompleted();
    EXPECT_EQ(handOut.count("content store"), 1) << "a later completion hands out nothing";
    EXPECT_TRUE(platform.dialogs.ofKind("toast").isEmpty()) << "the same version shows nothing";
}

TEST_F(DataManagerSync, ThePackshotIsFetchedWithTheProductsCredentials)
{
    // Declared before the press server, so it outlives the server whose handler writes to it.
    std::string authorization;
    LocalHttpServer press;
    press.get("/packshot.png", [&](const httplib::Request& req, httplib::Response& res) {
        authorization = req.get_header_value("Authorization");
        res.set_content("png", "image/png");
    });
    press.start();
    Json document = sampleDocument();
    document["data"]["product"]["packshot"] = (press.origin() + "/packshot.png").toStdString();
    serveApplication(document);
    ASSERT_TRUE(runUntilHandedOut());
    // Basic authentication sends user name and password joined by a colon and encoded in Base64;
    // both come from auth_username and auth_password of the sample's product.
    EXPECT_EQ(authorization, "Basic cHJlc3M6cHc=");
}

// version and force go into the document; toasts is the expected number of toasts, and forced
// tells whether processData must answer ForcedUpdate.
struct VersionCase {
    const char* name;
    const char* version;
    bool force;
    int toasts;
    bool forced;
};

class DataManagerVersions : public DataManagerSync, public ::testing::WithParamInterface<VersionCase> {};

// The cases are built around 2.3.1, which counts as the same version. The force flag alone does
// nothing: with 2.3.1 or 2.2.9 it brings neither a toast nor a forced update.
TEST_P(DataManagerVersions, ToastOrForcedUpdateOnlyForANewerVersion)
{
    const VersionCase& c = GetParam();
    Json document = sampleDocument();
    document["data"]["application"]["version"] = c.version;
    document["data"]["application"]["forceupdate"] = c.force;
    const auto result = DataManager::instance().processData(document, "http://h.test/");
    EXPECT_EQ(result == DataManager::Processed::ForcedUpdate, c.forced);
    const auto toasts = platform.dialogs.ofKind("toast");
    ASSERT_EQ(toasts.size(), c.toasts);
    if (c.toasts) {
        EXPECT_EQ(toasts[0].message, "New App-Version available!");
        EXPECT_TRUE(toasts[0].longDuration);
    }
    // A forced update ends processing before any asset is queued; in the other cases all nine
    // assets of the sample wait.
    EXPECT_EQ(SystemDownloadManager::instance().waiting(), c.forced ? 0 : 9);
}

// A newer version leads to exactly one of two results: 2.4.0 without force shows one toast, while
// 3.0 with force shows none and returns ForcedUpdate. The names become part of the test names, so
// GoogleTest needs them unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Versions, DataManagerVersions,
    ::testing::Values(VersionCase{"Same", "2.3.1", true, 0, false}, VersionCase{"Older", "2.2.9", true, 0, false},
        VersionCase{"NewerNotForced", "2.4.0", false, 1, false}, VersionCase{"NewerForced", "3.0", true, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataManagerSync, AForcedUpdateStoresNothingAndComesBackTwoSecondsAfterEveryClose)
{
    Json document = sampleDocument();
    document["data"]["application"]["version"] = "9.0.0";
    document["data"]["application"]["forceupdate"] = true;
    serveApplication(document);
    DataManager::instance().init();
    ASSERT_TRUE(spinUntil([&] { return !platform.dialogs.ofKind("alert").isEmpty(); }));
    // Gives the sync time to go on if it were going to; without this wait, the missing file and
    // the missing template query would prove little.
    spinFor(100);
    EXPECT_FALSE(QFile::exists(stored()));
    EXPECT_TRUE(templateQueries.empty()) << "the chain stops";
    // A round starts with as many alerts as its number, and closing the newest opens the store
    // page. After 1999 ms there is still no new alert; one more millisecond brings the one that
    // the next round expects.
    for (int round = 1; round <= 3; ++round) {
        const auto alerts = platform.dialogs.ofKind("alert");
        ASSERT_EQ(alerts.size(), round);
        EXPECT_EQ(alerts.last().id, DataManager::UPDATE_ALERT);
        EXPECT_EQ(alerts.last().title, "Update required");
        EXPECT_EQ(alerts.last().buttons, QStringList{"OK"});
        EXPECT_TRUE(alerts.last().cancellableClose);
        platform.dialogs.answer(DataManager::UPDATE_ALERT, 0);
        EXPECT_EQ(platform.system.opened.size(), round);
        EXPECT_EQ(platform.system.opened.last(), "https://play.test/details?id=com.x.y");
        platform.scheduler.advance(1999);
        EXPECT_EQ(platform.dialogs.ofKind("alert").size(), round);
        platform.scheduler.advance(1);
    }
    EXPECT_TRUE(handOut.isEmpty());
}

TEST_F(DataManagerSync, AForcedUpdateOnIosOpensTheAppStore)
{
    // The document carries both store addresses, and the system name decides which one the alert
    // opens.
    platform.system.os = "iPhone OS 17";
    Json document = sampleDocument();
    document["data"]["application"]["version"] = "9.0.0";
    document["data"]["application"]["forceupdate"] = true;
    serveApplication(document);
    DataManager::instance().init();
    ASSERT_TRUE(spinUntil([&] { return !platform.dialogs.ofKind("alert").isEmpty(); }));
    platform.dialogs.answer(DataManager::UPDATE_ALERT, 0);
    EXPECT_EQ(platform.system.opened, QStringList{"https://apps.test/app/x/id42?mt=8"});
}

TEST_F(DataManagerSync, AForcedUpdateHandsTheSystemNoFileShareAddress)
{
    Json document = sampleDocument();
    document["data"]["application"]["version"] = "9.0.0";
    document["data"]["application"]["forceupdate"] = true;
    document["data"]["application"]["playstore"] = "smb://fileserver/share/app.apk";
    serveApplication(document);
    DataManager::instance().init();
    ASSERT_TRUE(spinUntil([&] { return !platform.dialogs.ofKind("alert").isEmpty(); }));
    // The first alert and one after each of the two closes make three. Closing it opens nothing
    // here, because an smb address is not passed on to the system.
    for (int round = 1; round <= 2; ++round) {
        platform.dialogs.answer(DataManager::UPDATE_ALERT, 0);
        platform.scheduler.advance(2000);
    }
    EXPECT_EQ(platform.dialogs.ofKind("alert").size(), 3) << "the update is still required";
    EXPECT_TRUE(platform.system.opened.isEmpty());
}

// The body is kept as text and not as Json, since one of the cases cannot be parsed at all.
struct BadDataCase {
    const char* name;
    std::string body;
};

class DataManagerBadData : public DataManagerSync, public ::testing::WithParamInterface<BadDataCase> {};

TEST_P(DataManagerBadData, IsReportedAndTheStoredCopyIsUsed)
{
    serveApplication(Json());
    {
        std::lock_guard lock(mutex);
        // Written directly because serveApplication takes a document that is already parsed.
        application = GetParam().body;
    }
    // The id 3 and the template "stored" differ from the sample's 7 and "demo", so the
    // configuration shows which document was used.
    const QByteArray earlier = R"({"data": {"application": {"id": 3, "template": "stored"}, "graphics": []}})";
    TestFiles::write(stored(), earlier);
    ASSERT_TRUE(runUntilHandedOut());
    EXPECT_EQ(Configuration::instance().templateName(), "stored");
    EXPECT_EQ(Configuration::instance().id(), 3u);
    EXPECT_EQ(TestFiles::read(stored()), earlier) << "the stored copy is kept as it was";
    EXPECT_EQ(SystemDownloadManager::instance().done(), 0u) << "nothing of the bad answer was queued";
    // The report travels to the server as a request of its own and may arrive after the hand-out,
    // so the test waits for it before reading.
    ASSERT_TRUE(spinUntil([&] { return !reportsSeen().empty(); }));
    EXPECT_EQ(reportsSeen().front().substr(0, 3), "1: ");
}

// The bodies fail at different depths, from text that is no JSON to a single value of the wrong
// type. The advertisements case also holds a well-formed graphics entry, so the test would notice
// if that asset were downloaded although another section is broken.
INSTANTIATE_TEST_SUITE_P(Answers, DataManagerBadData,
    ::testing::Values(BadDataCase{"NotJson", "<html>502</html>"}, BadDataCase{"NotAnObject", "[1, 2]"},
        BadDataCase{"DataNotAnObject", R"({"data": []})"},
        BadDataCase{"AdvertisementsNotAnObject", R"({"data": {"advertisements": [], "graphics": [{"file": "a/b.png"}]}})"},
        BadDataCase{"ReferenceNotText", R"({"data": {"graphics": [{"id": "logo", "file": 5}]}})"},
        BadDataCase{"VersionNotText", R"({"data": {"application": {"version": 3}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataManagerSync, AnUnreachableServerUsesTheStoredCopyAndQueuesNoAssets)
{
    {
        std::lock_guard lock(mutex);
        // Only the application route fails; the template and downloads routes still answer, so the
        // sync can run to its end with the stored document.
        applicationStatus = 503;
    }
    TestFiles::write(stored(), R"({"data": {"application": {"id": 3, "template": "stored"}, "graphics": [{"id": "logo", "file": "logo.png"}]}})");
    ASSERT_TRUE(runUntilHandedOut());
    EXPECT_EQ(Configuration::instance().templateName(), "stored");
    // The stored document does name logo.png, but its references were cut when it was stored and
    // no longer hold a server path to download from.
    EXPECT_EQ(SystemDownloadManager::instance().done(), 0u);
    EXPECT_TRUE(handOut.contains("graphics 1"));
    EXPECT_TRUE(reportsSeen().empty()) << "a failed request is no error report";
}

TEST(DataManager, AFirstStartWithoutServerRunsOnTheShippedDefault)
{
    TestPlatform platform; // servers point at a closed port
    QStringList handOut;
    QObject::connect(&DataManager::instance(), &DataManager::contentStoreStart, [&] { handOut << "content store"; });
    QObject::connect(&DataManager::instance(), &DataManager::graphicsReady, [&](const Json& g) { handOut << JsonText::qt(g.dump()); });
    DataManager::instance().init();
    ASSERT_TRUE(spinUntil([&] { return handOut.contains("content store"); }));
    const QString content = platform.folders.storage() + "/content";
    // The shipped files lie side by side in the default folder, while their copies are spread over
    // the content folders: images/icon/icon_news.png is compared with default/icon_news.png.
    for (const char* file : {"images/system/logo.png", "images/system/submenu.png", "images/icon/icon_news.png"})
        EXPECT_EQ(TestFiles::read(content + "/" + file), TestFiles::read(platform.folders.install() + "/default/" + QFileInfo(file).fileName()))
            << file;
    const Json stored = Json::parse(TestFiles::read(platform.folders.storage() + "/application.json").toStdString());
    // The shipped document is also written as application.json, so a later start finds a stored
    // copy.
    EXPECT_EQ(stored["data"]["graphics"][0]["file"], "logo.png");
    EXPECT_EQ(Configuration::instance().id(), 7u);
    EXPECT_TRUE(handOut.first().contains("logo.png"));
}

TEST(DataManager, StoreIdsComeFromTheirAddresses)
{
    struct Case {
        QString address;
        QString appstore;
        QString playstore;
    };
    // The App Store id is the run of digits after "/id", so "/identity" does not count and
    // id5?x=1?y=2 gives 5. The Play Store id follows "id=", also when a second question mark
    // stands in front of it. An address without the matching form gives an empty id.
    const Case cases[] = {
        {"https://apps.apple.com/de/app/tarvel/id1184305713?mt=8", "1184305713", ""},
        {"https://apps.apple.com/app/id77", "77", ""},
        {"https://apps.test/identity/app/id5?x=1?y=2", "5", ""},
        {"https://play.google.com/store/apps/details?id=com.tarvel.mobile.demo", "", "com.tarvel.mobile.demo"},
        {"https://play.test/details?hl=de?id=com.a.b", "", "com.a.b"},
        {"", "", ""},
        {"https://example.test/nothing", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataManager::appstoreID(c.address), c.appstore) << c.address.toStdString();
        EXPECT_EQ(DataManager::playstoreID(c.address), c.playstore) << c.address.toStdString();
    }
}

TEST_F(DataManagerSync, TheTemplateCheckSendsTheFoldersTimeInSeconds)
{
    // The template request is made before the hand-out, so its query can be checked as soon as
    // this returns.
    ASSERT_TRUE(runUntilHandedOut());
    ASSERT_EQ(templateQueries.size(), 1u);
    EXPECT_EQ(templateQueries[0], "demo?modified=0") << "no template folder yet";
}

TEST_F(DataManagerSync, TheTemplateCheckOfAnExistingFolderSendsItsModificationTime)
{
    const QString folder = platform.folders.storage() + "/templates/demo";
    QDir().mkpath(folder);
    // Read before the sync starts, so that the expected value is the time the folder has when the
    // request is built.
    const qint64 seconds = QFileInfo(folder).lastModified().toSecsSinceEpoch();
    ASSERT_TRUE(runUntilHandedOut());
    ASSERT_EQ(templateQueries.size(), 1u);
    EXPECT_EQ(templateQueries[0], "demo?modified=" + std::to_string(seconds));
}

TEST_F(DataManagerSync, AFolderThatAMergeWasCutOffInIsCheckedAsIfItWereMissing)
{
    // A kill during the merge: part of the archive's files are in, and the folder's time is
    // that of the last rename, newer than the archive; the staging folder is still there.
    const QString templates = platform.folders.storage() + "/templates";
    TestFiles::write(templates + "/demo/colors.json", "new");
    TestFiles::write(templates + "/demo/template.json", "old");
    // The leftover staging folder is the sign of an unfinished merge. It outweighs the existing
    // template folder, and the time is sent as 0. The path comes from HTMLManager, so the test
    // follows whatever place the staging folder has.
    TestFiles::write(HTMLManager::instance().templateStaging("demo") + "/template.json", "new");
    ASSERT_TRUE(runUntilHandedOut());
    ASSERT_EQ(templateQueries.size(), 1u);
    EXPECT_EQ(templateQueries[0], "demo?modified=0") << "the archive must be fetched again";
}

TEST_F(DataManagerSync, ATemplateCheckAnswerWithAnArchiveQueuesIt)
{
    // Atomic because the server's thread counts while the test reads, and declared before the
    // server so that it outlives the handler.
    std::atomic<int> archiveRequests = 0;
    LocalHttpServer archives;
    archives.get("/demo.zip", [&](const httplib::Request&, httplib::Response& res) {
        ++archiveRequests;
        // Only the request matters here. The hand-out still has to come, so an archive that cannot
        // be fetched does not hold up the sync.
        res.status = 404;
    });
    archives.start();
    templateAnswer = R"({"response": {"zip": ")" + archives.origin().toStdString() + R"(/demo.zip"}})";
    ASSERT_TRUE(runUntilHandedOut());
    EXPECT_EQ(archiveRequests, 1);
}

TEST_F(DataManagerSync, TheDownloadsListGetsALocalImageOnEveryMediaItem)
{
    // Media items occur at two depths, on a category and on a download item inside it, and both
    // need an image. The second category has neither list.
    downloads = R"({"download": {"downloadcategories": [
        {"name": "Music", "mediaitems": [{"path": "dl", "filename": "cat.png"}],
         "downloaditems": [{"file": "x.mp3", "mediaitems": [{"path": "dl/items", "filename": "theme.png", "title": "T"}]}]},
        {"name": "Empty"}]}})";
    ASSERT_TRUE(runUntilHandedOut());
    // The newsstand signal is separate from the content store signal, so it needs a wait of its
    // own before downloads.json is read.
    ASSERT_TRUE(spinUntil([&] { return newsstandStarts == 1; }));
    // The file holds what was inside "download", so downloadcategories is at its top level.
    const Json list = Json::parse(TestFiles::read(content() + "/downloads.json").toStdString());
    const Json& music = list["downloadcategories"][0];
    EXPECT_EQ(music["mediaitems"][0]["image"], "../content/images/downloads/cat.png");
    EXPECT_EQ(music["downloaditems"][0]["mediaitems"][0]["image"], "../content/images/downloads/theme.png");
    EXPECT_EQ(music["downloaditems"][0]["mediaitems"][0]["title"], "T");
    // A category without items is written back unchanged; no empty lists are added to it.
    EXPECT_EQ(list["downloadcategories"][1], Json({{"name", "Empty"}}));
    EXPECT_EQ(ContentDownloadManager::instance().waiting(), 2) << "waiting for the content queue";
    ContentDownloadManager::instance().checkQueue();
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(content() + "/images/downloads/theme.png"); }));
    // The request joins path and filename, dl/items and theme.png, while the local copy goes by
    // the file name alone.
    EXPECT_EQ(TestFiles::read(content() + "/images/downloads/theme.png"), "file dl/items/theme.png");
}

TEST_F(DataManagerSync, AFailedDownloadsListKeepsTheOldFileAndStartsTheNewsstandOnce)
{
    downloads.clear();
    TestFiles::write(content() + "/downloads.json", "old");
    ASSERT_TRUE(runUntilHandedOut());
    ASSERT_TRUE(spinUntil([&] { return newsstandStarts == 1; }));
    // Leaves time for a second signal to arrive, since the wait above ends at the first one.
    spinFor(50);
    EXPECT_EQ(newsstandStarts, 1);
    EXPECT_EQ(TestFiles::read(content() + "/downloads.json"), "old");
}
