#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/TVKTools.h"
#include "downloads/DownloadJob.h"
#include "downloads/DownloadWorker.h"
#include "templates/DataManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include <memory>

#include <gtest/gtest.h>

namespace {

QString content(const TestPlatform& p) { return p.folders.storage() + "/content"; }

struct AddressCase {
    const char* name;
    QString address;
    QString type;
    QString owner;
    QString fileName;
    QString request;  // the address sent, fully encoded
    QString relative; // local file and page path below the content folder
};

class DownloadJobAddresses : public ::testing::TestWithParam<AddressCase> {
protected:
    TestPlatform platform;
};

}

TEST_P(DownloadJobAddresses, SettleRequestLocalFileAndPagePath)
{
    const AddressCase& c = GetParam();
    DownloadJob job(c.address, c.type, c.owner, c.fileName);
    ASSERT_TRUE(job.hasRequest());
    EXPECT_EQ(job.requestAddress(), c.request);
    EXPECT_EQ(job.local(), QDir::cleanPath(content(platform) + "/" + c.relative));
    EXPECT_EQ(job.localpath(), "../content/" + c.relative);
}

INSTANTIATE_TEST_SUITE_P(Forms, DownloadJobAddresses,
    ::testing::Values(
        AddressCase{"SpaceRemovedQueryCut", "http://h.test/img/a%20b.jpg?v=3", DownloadJob::ARTICLE, "12", "",
            "http://h.test/img/a%20b.jpg?v=3", "images/articles/12/ab.jpg"},
        AddressCase{"VideoNamedById", "http://h.test/vi/K3/maxresdefault.jpg", DownloadJob::VIDEO, "v5", "XYZ",
            "http://h.test/vi/K3/maxresdefault.jpg", "images/videos/v5/XYZ.jpg"},
        AddressCase{"CoverWithoutOwner", "http://h.test/c/7.jpg", DownloadJob::COVER, "", "A7", "http://h.test/c/7.jpg",
            "images/covers/A7.jpg"},
        AddressCase{"TemplateBesideContent", "http://h.test/t/demo.zip", DownloadJob::TEMPLATE, "", "",
            "http://h.test/t/demo.zip", "../templates/demo.zip"},
        AddressCase{"SchemeLessGetsHttp", "//cdn.test/x.png", DownloadJob::ICONS, "", "", "http://cdn.test/x.png",
            "images/icon/x.png"},
        AddressCase{"HttpsUnchanged", "https://cdn.test//x.png", DownloadJob::SYSTEM, "", "", "https://cdn.test//x.png",
            "images/system/x.png"},
        AddressCase{"ReferencesDecoded", "http://h.test/a.php?x=1&amp;y=&#50;", DownloadJob::DEFAULT, "", "",
            "http://h.test/a.php?x=1&y=2", "images/a.php"},
        AddressCase{"SecondQueryDropped", "http://h.test/q.png?a=1?b=2", DownloadJob::DOWNLOADS, "", "",
            "http://h.test/q.png?a=1", "images/downloads/q.png"},
        AddressCase{"VariablesEncodedAgain", "http://h.test/p.png?k=a+b%26c&flag", DownloadJob::FEEDITEM, "f9", "",
            "http://h.test/p.png?k=a%20b%26c&flag", "images/feeditems/f9/p.png"},
        AddressCase{"GalleryOwner", "http://h.test/g/1.jpg", DownloadJob::GALERYIMAGE, "g4", "",
            "http://h.test/g/1.jpg", "images/galeries/g4/1.jpg"},
        AddressCase{"AdvertFolder", "http://h.test/ad.mp4", DownloadJob::ADVERTISEMENT, "", "", "http://h.test/ad.mp4",
            "images/adverts/ad.mp4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadJob, TheCredentialPrefixIsRemovedOnce)
{
    TestPlatform platform;
    platform.settings.credentialPrefix = "demo:s3cret@";
    DownloadJob job("http://demo:s3cret@h.test/demo:s3cret@/x.png", DownloadJob::ICONS);
    EXPECT_EQ(job.requestAddress(), "http://h.test/demo:s3cret@/x.png");
}

TEST(DownloadJob, TheQueryBecomesGetVariables)
{
    TestPlatform platform;
    DownloadJob job("http://h.test/img.jpg?v=3&w=a%20b", DownloadJob::ARTICLE, "1");
    const QUrlQuery query(job.remotePath().url);
    EXPECT_EQ(query.queryItemValue("v"), "3");
    EXPECT_EQ(query.queryItemValue("w", QUrl::FullyDecoded), "a b");
    EXPECT_EQ(job.remotePath().method, "GET");
}

TEST(DownloadJob, TwoAddressesWithOneFileNameShareTheirFile)
{
    TestPlatform platform;
    DownloadJob a("http://one.test/x/pic.jpg", DownloadJob::ARTICLE, "7");
    DownloadJob b("http://two.test/y/pic.jpg?size=2", DownloadJob::ARTICLE, "7");
    EXPECT_EQ(a.local(), b.local());
    EXPECT_EQ(a.localpath(), b.localpath());
}

TEST(DownloadJob, AnEmptyAddressHoldsOnlyTypeAndOwner)
{
    TestPlatform platform;
    DownloadJob job("", DownloadJob::ARTICLE, "3");
    EXPECT_FALSE(job.hasRequest());
    EXPECT_TRUE(job.local().isEmpty());
    EXPECT_TRUE(job.localpath().isEmpty());
    EXPECT_EQ(job.type(), DownloadJob::ARTICLE);
    EXPECT_EQ(job.id(), "3");
}

struct UnsafeCase {
    const char* name;
    QString address;
    QString owner;
    QString fileName;
};

class DownloadJobUnsafe : public ::testing::TestWithParam<UnsafeCase> {};

TEST_P(DownloadJobUnsafe, GetsNoLocalFile)
{
    TestPlatform platform;
    const UnsafeCase& c = GetParam();
    DownloadJob job(c.address, DownloadJob::ARTICLE, c.owner, c.fileName);
    EXPECT_TRUE(job.local().isEmpty());
    EXPECT_TRUE(job.localpath().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, DownloadJobUnsafe,
    ::testing::Values(UnsafeCase{"DotDotName", "http://h.test/a/..", "1", ""},
        UnsafeCase{"EmptyName", "http://h.test/dir/", "1", ""},
        UnsafeCase{"OnlyQueryName", "http://h.test/dir/?x=1", "1", ""},
        UnsafeCase{"BackslashName", "http://h.test/a\\..\\..\\x.png", "1", ""},
        UnsafeCase{"NulName", QString("http://h.test/a") + QChar(0) + "b.png", "1", ""},
        UnsafeCase{"OwnerLeaves", "http://h.test/x.png", "../../html", ""},
        UnsafeCase{"OwnerWithSlash", "http://h.test/x.png", "a/b", ""},
        UnsafeCase{"OwnerDotDot", "http://h.test/x.png", "..", ""},
        UnsafeCase{"GivenNameLeaves", "http://h.test/x.png", "v1", "../../evil"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AuthCase {
    const char* name;
    QString user;
    QString password;
    QString domain;
    QString address;
    QByteArray header; // empty: none
};

class DownloadJobAuth : public ::testing::TestWithParam<AuthCase> {};

TEST_P(DownloadJobAuth, AddsBasicOnlyWhenItApplies)
{
    TestPlatform platform;
    const AuthCase& c = GetParam();
    DownloadJob job(c.address, DownloadJob::DEFAULT);
    job.setAuthData(c.user, c.password, c.domain);
    QByteArray sent;
    for (const auto& [name, value] : job.remotePath().headers)
        if (name == "Authorization")
            sent = value;
    EXPECT_EQ(sent, c.header);
}

INSTANTIATE_TEST_SUITE_P(Rules, DownloadJobAuth,
    ::testing::Values(AuthCase{"EmptyUser", "", "pw", "", "http://h.test/p.png", ""},
        AuthCase{"EmptyDomainMatchesAll", "u", "p", "", "http://h.test/p.png", "Basic dTpw"},
        AuthCase{"OtherDomain", "u", "p", "other.test", "http://h.test/p.png", ""},
        AuthCase{"DomainInAddress", "u", "p", "h.test", "http://h.test/p.png?d=x", "Basic dTpw"},
        AuthCase{"DomainOnlyInQuery", "u", "p", "h.test", "http://a.test/p.png?host=h.test", ""},
        AuthCase{"Utf8Credentials", "ü", "p:w", "", "http://h.test/p.png", "Basic w7w6cDp3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadJob, AuthDataOnAJobWithoutRequestDoesNothing)
{
    TestPlatform platform;
    DownloadJob job("", DownloadJob::DEFAULT);
    job.setAuthData("u", "p", "");
    EXPECT_TRUE(job.remotePath().headers.isEmpty());
}

// Transfers against an in-process server.
class DownloadJobTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.get("/ok/(.*)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("body of " + req.matches[1].str(), "image/png");
        });
        server.get("/missing/.*", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.get("/vi/ok/(maxresdefault|mqdefault)\\.jpg", [](const httplib::Request& req, httplib::Response& res) {
            if (req.matches[1] == "maxresdefault")
                res.status = 404;
            else
                res.set_content("mq", "image/jpeg");
        });
        server.get("/vi/gone/.*", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server.get("/stall/.*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "image/png", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0)
                    return sink.write("0123456789", 10);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.is_writable();
            });
        });
        server.start();
    }

    // Loads the job and waits for its one event.
    QString run(DownloadJob& job)
    {
        QString event;
        QObject::connect(&job, &DownloadJob::downloadComplete, [&] { event += DownloadJob::EVENT_COMPLETE; });
        QObject::connect(&job, &DownloadJob::downloadError, [&] { event += DownloadJob::EVENT_ERROR; });
        job.load(worker);
        EXPECT_TRUE(spinUntil([&] { return !event.isEmpty(); }));
        spinFor(50); // a second event would show here
        return event;
    }

    LocalHttpServer server; // outlives the platform and the worker, whose clients close their connections first
    TestPlatform platform;
    DownloadWorker worker;
};

TEST_F(DownloadJobTransfer, WritesTheBodyAndMarksItExcludedFromBackup)
{
    DownloadJob job(server.origin() + "/ok/a.png", DownloadJob::ARTICLE, "5");
    EXPECT_EQ(run(job), "downloadComplete");
    EXPECT_EQ(TestFiles::read(job.local()), "body of a.png");
    EXPECT_TRUE(platform.system.excluded.contains(job.local()));
}

// The new file is linked in where there is none, and renamed over an old one otherwise: either
// way the folder ends with the one whole file and no temporary beside it.
TEST_F(DownloadJobTransfer, ReplacesAnOlderFileWholeAndLeavesNoTemporary)
{
    DownloadJob job(server.origin() + "/ok/b.png", DownloadJob::ARTICLE, "6");
    TestFiles::write(job.local(), "older and longer bytes of b.png");
    EXPECT_EQ(run(job), "downloadComplete");
    EXPECT_EQ(TestFiles::read(job.local()), "body of b.png");
    EXPECT_EQ(QDir(QFileInfo(job.local()).absolutePath()).entryList(QDir::Files), QStringList{"b.png"});
}

struct FailureCase {
    const char* name;
    const char* type;
    QString path;
    QString event;
    int requests;
    QByteArray file; // expected content, empty: no file
};

class DownloadJobFailures : public DownloadJobTransfer, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadJobFailures, FallBackOnceForVideoPreviewsOnly)
{
    const FailureCase& c = GetParam();
    DownloadJob job(server.origin() + c.path, c.type, "v1");
    TestFiles::write(job.local(), "stale");
    EXPECT_EQ(run(job), c.event);
    EXPECT_EQ(server.requests(), c.requests);
    if (c.file.isEmpty())
        EXPECT_FALSE(QFile::exists(job.local()));
    else
        EXPECT_EQ(TestFiles::read(job.local()), c.file);
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadJobFailures,
    ::testing::Values(FailureCase{"VideoFallsBack", DownloadJob::VIDEO, "/vi/ok/maxresdefault.jpg", "downloadComplete", 2, "mq"},
        FailureCase{"VideoFailsTwice", DownloadJob::VIDEO, "/vi/gone/maxresdefault.jpg", "downloadError", 2, ""},
        FailureCase{"VideoWithoutMaxresTriedTwice", DownloadJob::VIDEO, "/missing/x.jpg", "downloadError", 2, ""},
        FailureCase{"OtherTypeFailsAtOnce", DownloadJob::FEEDITEM, "/missing/x.jpg", "downloadError", 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadJobTransfer, AStalledTransferEndsAtItsTimeLimitWithoutAPartialFile)
{
    DownloadJob job(server.origin() + "/stall/big.png", DownloadJob::ARTICLE, "5");
    job.setTimeoutMs(300);
    QString event;
    QObject::connect(&job, &DownloadJob::downloadError, [&] { event = DownloadJob::EVENT_ERROR; });
    job.load(worker);
    spinFor(150);
    EXPECT_FALSE(QFile::exists(job.local())) << "nothing sits at the final path while bytes arrive";
    EXPECT_TRUE(spinUntil([&] { return !event.isEmpty(); }, 5000));
    EXPECT_FALSE(QFile::exists(job.local()));
    EXPECT_TRUE(QDir(QFileInfo(job.local()).absolutePath()).entryList(QDir::Files).isEmpty()) << "no temporary left";
}

TEST_F(DownloadJobTransfer, AFileThatCannotBeWrittenStillCompletes)
{
    DownloadJob job(server.origin() + "/ok/a.png", DownloadJob::ARTICLE, "5");
    // A plain file where the owner folder should be: the folder cannot be made.
    TestFiles::write(QFileInfo(job.local()).absolutePath(), "in the way");
    EXPECT_EQ(run(job), "downloadComplete");
    EXPECT_FALSE(QFileInfo(job.local()).isFile());
}

TEST_F(DownloadJobTransfer, AnInstallFileIsCopiedNotFetched)
{
    const QString source = platform.folders.install() + "/default/pic.png";
    TestFiles::write(source, "shipped");
    for (const QString& address : {TVKTools::fileURL(source), source}) {
        DownloadJob job(address, DownloadJob::ARTICLE, "9");
        ASSERT_TRUE(job.hasRequest()) << address.toStdString();
        TestFiles::write(job.local(), "an older copy");
        EXPECT_EQ(run(job), "downloadComplete");
        EXPECT_EQ(TestFiles::read(job.local()), "shipped");
        EXPECT_EQ(QDir(QFileInfo(job.local()).absolutePath()).entryList(QDir::Files).size(), 1) << "no temporary file left";
    }
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(DownloadJobTransfer, ALocalFileOutsideTheInstallFolderIsNotRead)
{
    const QString outside = platform.folders.storage() + "/secret.png";
    TestFiles::write(outside, "private");
    DownloadJob job(outside, DownloadJob::ARTICLE, "9");
    EXPECT_FALSE(job.hasRequest());
    DownloadJob escaping(platform.folders.install() + "/../storage/secret.png", DownloadJob::ARTICLE, "9");
    EXPECT_FALSE(escaping.hasRequest());
}

// The transfer runs on the worker's thread and goes there after its job is cancelled or deleted:
// its reply is aborted and its temporary file removed, and the job hears nothing more.
TEST_F(DownloadJobTransfer, ACancelledOrDeletedJobReportsNothingAndLeavesNoTemporary)
{
    for (const bool deleted : {false, true}) {
        server.closeGate();
        auto job = std::make_unique<DownloadJob>(server.origin() + "/ok/a.png", DownloadJob::ARTICLE, "5");
        const QString folder = QFileInfo(job->local()).absolutePath();
        int events = 0;
        QObject::connect(job.get(), &DownloadJob::downloadComplete, [&] { ++events; });
        QObject::connect(job.get(), &DownloadJob::downloadError, [&] { ++events; });
        job->load(worker);
        ASSERT_TRUE(spinUntil([&] { return server.inFlight() == 1; }));
        if (deleted) {
            job.reset();
        } else {
            job->cancel();
            EXPECT_TRUE(job->cancelled());
        }
        server.openGate();
        EXPECT_TRUE(spinUntil([&] { return QDir(folder).entryList(QDir::Files).isEmpty(); }))
            << (deleted ? "deleted" : "cancelled");
        spinFor(200);
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(QFile::exists(folder + "/a.png"));
        if (job) {
            job->reset();
            EXPECT_FALSE(job->cancelled());
        }
    }
}

TEST(DownloadJob, DecodesCharacterReferencesLeniently)
{
    EXPECT_EQ(DownloadTarget::decodeReferences("a&amp;b&lt;&gt;&quot;&apos;&#65;&#x42;"), "a&b<>\"'AB");
    EXPECT_EQ(DownloadTarget::decodeReferences("x=1&y=2&unknown;&#xZZ;&"), "x=1&y=2&unknown;&#xZZ;&");
}
