#include "TestFiles.h"

#include "platform/desktop/LibarchiveZipExtractor.h"
#include "templates/PackageSignature.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun tool(const QStringList& args, const QString& timeZone = {})
{
    QProcess p;
    if (!timeZone.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", timeZone);
        p.setProcessEnvironment(env);
    }
    p.start(TARVEL_PACKAGE_TOOL, args);
    EXPECT_TRUE(p.waitForFinished(10000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A package folder with a file of the builds, one of a game's own and one the server does not
// serve, and a folder of template archives.
class PackageTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestFiles::write(package() + "/package.json", R"({
  "files": [
    {"name": "tarvel.js", "version": 3, "type": "js", "path": "/js/"},
    {"name": "home.html", "version": 1, "type": "html", "path": "/"}
  ],
  "custom": {"com.studio.mobile.riftborne": [{"name": "custom.css", "version": 1, "type": "css", "path": "/css/"}]}
})");
        TestFiles::write(package() + "/files/js/tarvel.js", "var a = 1;\n");
        TestFiles::write(package() + "/files/custom/riftborne/css/custom.css", "h1 { margin: 0; }\n");
        TestFiles::write(archives() + "/riftborne.zip", QByteArray("PK\x03\x04 template", 14));
        const ToolRun keys = tool({"keygen", dir.path()});
        ASSERT_EQ(keys.code, 0) << keys.err.toStdString();
        publicKey = keys.out.trimmed();
    }

    QString package() const { return dir.path() + "/package"; }
    QString archives() const { return dir.path() + "/templates"; }
    ToolRun sign() { return tool({"sign", "--key", dir.path() + "/package-key.pem", "--archives", archives(), package()}); }
    ToolRun verify(const QString& key) { return tool({"verify", "--public-key", key, "--archives", archives(), package()}); }

    QTemporaryDir dir;
    QString publicKey;
};

}

TEST_F(PackageTool, SignsWhatTheAppThenAccepts)
{
    EXPECT_EQ(QByteArray::fromBase64(publicKey.toLatin1()).size(), 32);
    EXPECT_TRUE(TestFiles::read(dir.path() + "/package-key.pem").startsWith("-----BEGIN PRIVATE KEY-----"));
    const ToolRun signedRun = sign();
    ASSERT_EQ(signedRun.code, 0) << signedRun.err.toStdString();
    EXPECT_TRUE(signedRun.err.contains("/home.html: no file, not served")) << signedRun.err.toStdString();

    const QByteArray list = TestFiles::read(package() + "/package.json");
    EXPECT_TRUE(PackageSignature::verify(list, TestFiles::read(package() + "/package.json.sig"), publicKey));
    EXPECT_TRUE(PackageSignature::verify(TestFiles::read(archives() + "/riftborne.zip"),
        TestFiles::read(archives() + "/riftborne.zip.sig"), publicKey));
    const QJsonObject json = QJsonDocument::fromJson(list).object();
    const auto digest = [](const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); };
    EXPECT_EQ(json["files"].toArray()[0].toObject()["sha256"].toString(), digest("var a = 1;\n"));
    EXPECT_FALSE(json["files"].toArray()[1].toObject().contains("sha256"));
    EXPECT_EQ(json["custom"].toObject()["com.studio.mobile.riftborne"].toArray()[0].toObject()["sha256"].toString(),
        digest("h1 { margin: 0; }\n"));

    const ToolRun checked = verify(publicKey);
    EXPECT_EQ(checked.code, 0) << checked.err.toStdString();
    EXPECT_EQ(sign().code, 0) << "signing again over a signed folder";
    EXPECT_EQ(verify(publicKey).code, 0);
}

// The web server that serves a publication seldom runs as the user who made it: what the tool
// publishes is readable by all, as the umask allows, and the private key by its owner alone.
TEST_F(PackageTool, WhatItPublishesIsReadableByTheServer)
{
    struct Umask {
        mode_t before = ::umask(022); // the tool inherits it
        ~Umask() { ::umask(before); }
    } umask;
    const QString keys = dir.path() + "/keys";
    ASSERT_EQ(tool({"keygen", keys}).code, 0);
    ASSERT_EQ(tool({"sign", "--key", keys + "/package-key.pem", "--archives", archives(), package()}).code, 0);
    TestFiles::write(dir.path() + "/demo/colors.json", "{}");
    ASSERT_EQ(tool({"pack", dir.path() + "/demo", archives() + "/demo.zip"}).code, 0);
    const struct {
        QString file;
        bool byAll;
    } cases[] = {
        {package() + "/package.json", true},
        {package() + "/package.json.sig", true},
        {archives() + "/riftborne.zip.sig", true},
        {archives() + "/demo.zip", true},
        {keys + "/package-key.pub", true},
        {keys + "/package-key.pem", false},
    };
    for (const auto& c : cases) {
        const QFile::Permissions p = QFileInfo(c.file).permissions();
        EXPECT_TRUE(p & QFile::ReadOwner) << c.file.toStdString();
        EXPECT_EQ(bool(p & QFile::ReadOther), c.byAll) << c.file.toStdString();
        EXPECT_FALSE(p & (QFile::WriteOther | QFile::WriteGroup)) << c.file.toStdString();
    }
}

TEST_F(PackageTool, VerifyRefusesWhatTheAppWouldRefuse)
{
    ASSERT_EQ(sign().code, 0);
    const auto append = [](const QString& file, const QByteArray& bytes) { TestFiles::write(file, TestFiles::read(file) + bytes); };
    struct Case {
        const char* name;
        std::function<void(const QString& package, const QString& archives)> spoil;
        const char* message;
    } cases[] = {
        {"a changed byte in a file", [&](const QString& package, const QString& archives) { append(package + "/files/js/tarvel.js", " "); },
            "/js/tarvel.js: the file does not match its digest"},
        {"a changed byte in a game's file", [&](const QString& package, const QString& archives) { append(package + "/files/custom/riftborne/css/custom.css", " "); },
            "/custom/riftborne/css/custom.css: the file does not match its digest"},
        {"a changed byte in the list", [&](const QString& package, const QString& archives) { append(package + "/package.json", " "); },
            "package.json: no valid signature"},
        {"a changed archive", [&](const QString& package, const QString& archives) { append(archives + "/riftborne.zip", "x"); },
            "riftborne.zip: no valid signature"},
        {"an entry without its file", [](const QString& package, const QString&) { QFile::remove(package + "/files/js/tarvel.js"); },
            "/js/tarvel.js: listed with a digest, but there is no file"},
        {"a file served without a digest", [](const QString& package, const QString&) { TestFiles::write(package + "/files/home.html", "<p>"); },
            "/home.html: served without a digest"},
    };
    for (const Case& c : cases) {
        const QByteArray list = TestFiles::read(package() + "/package.json");
        const QByteArray file = TestFiles::read(package() + "/files/js/tarvel.js");
        const QByteArray css = TestFiles::read(package() + "/files/custom/riftborne/css/custom.css");
        const QByteArray zip = TestFiles::read(archives() + "/riftborne.zip");
        c.spoil(package(), archives());
        const ToolRun run = verify(publicKey);
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
        TestFiles::write(package() + "/package.json", list);
        TestFiles::write(package() + "/files/js/tarvel.js", file);
        TestFiles::write(package() + "/files/custom/riftborne/css/custom.css", css);
        TestFiles::write(archives() + "/riftborne.zip", zip);
        QFile::remove(package() + "/files/home.html");
        ASSERT_EQ(verify(publicKey).code, 0) << "restored after " << c.name;
    }
}

TEST_F(PackageTool, RefusesAWrongKey)
{
    ASSERT_EQ(sign().code, 0);
    QTemporaryDir other;
    const QString otherKey = tool({"keygen", other.path()}).out.trimmed();
    for (const QString& key : {otherKey, QString("not base64!"), QString()}) {
        const ToolRun run = verify(key);
        EXPECT_EQ(run.code, 1) << key.toStdString();
        EXPECT_TRUE(run.err.contains("package.json: no valid signature")) << run.err.toStdString();
    }
    TestFiles::write(dir.path() + "/not-a-key.pem", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    EXPECT_EQ(tool({"sign", "--key", dir.path() + "/not-a-key.pem", package()}).code, 2);
    EXPECT_NE(tool({"keygen", dir.path()}).code, 0) << "a key pair is never overwritten";
}

TEST_F(PackageTool, RefusesAnEntryThatWouldLeaveTheFolder)
{
    TestFiles::write(package() + "/package.json",
        R"({"files": [{"name": "passwd", "version": 1, "type": "js", "path": "/../../etc/"}]})");
    const ToolRun run = sign();
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("not a valid entry")) << run.err.toStdString();
    EXPECT_FALSE(TestFiles::exists(package() + "/package.json.sig"));
}

namespace {

void writeTemplate(const QString& folder, bool reversed)
{
    const std::pair<const char*, const char*> files[] = {
        {"colors.json", R"({"submenubackgroundcolor": "#222222"})"},
        {"css/template.css", "h1 { color: #111; }"},
        {"template.json", R"({"name": "demo"})"},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& [name, text] = files[reversed ? 2 - i : i];
        TestFiles::write(folder + '/' + name, text);
    }
}

}

TEST(PackageToolPack, PacksATemplateFolderAsTheAppUnpacksIt)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/demo";
    writeTemplate(folder, false);
    TestFiles::write(dir.path() + "/secret.txt", "not for the archive");
    ASSERT_TRUE(QFile::link(dir.path() + "/secret.txt", folder + "/linked.txt"));
    const ToolRun run = tool({"pack", folder, dir.path() + "/demo.zip"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    const auto unpacked = LibarchiveZipExtractor::unpack(dir.path() + "/demo.zip", dir.path() + "/storage/templates/demo");
    ASSERT_TRUE(unpacked.ok) << unpacked.error.toStdString();
    EXPECT_EQ(unpacked.refused, 0);
    QFile::remove(folder + "/linked.txt");
    EXPECT_EQ(TestFiles::tree(dir.path() + "/storage/templates/demo"), TestFiles::tree(folder)) << "every file, at its path, and no link";
}

// The archive a studio signs is the archive of its folder's contents: not of when or where it was packed.
TEST(PackageToolPack, TheSameFolderGivesTheSameBytes)
{
    QTemporaryDir dir;
    writeTemplate(dir.path() + "/demo", false);
    ASSERT_EQ(tool({"pack", dir.path() + "/demo", dir.path() + "/first.zip"}, "UTC0").code, 0);
    const QByteArray first = TestFiles::read(dir.path() + "/first.zip");
    ASSERT_FALSE(first.isEmpty());
    const struct {
        const char* name;
        const char* timeZone;
        bool copy; // packs a copy written in the other order, a day later
    } cases[] = {
        {"packed again", "UTC0", false},
        {"in another time zone", "JST-9", false},
        {"in a zone west of UTC", "PST8PDT", false},
        {"a copy written in another order at another time", "UTC0", true},
    };
    for (const auto& c : cases) {
        QString folder = dir.path() + "/demo";
        if (c.copy) {
            folder = dir.path() + "/copy";
            writeTemplate(folder, true);
            for (const QString& name : {"colors.json", "css/template.css", "template.json"}) {
                QFile file(folder + '/' + name);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.setFileTime(QDateTime::currentDateTimeUtc().addDays(1), QFileDevice::FileModificationTime);
            }
        }
        const QString out = dir.path() + "/again.zip";
        ASSERT_EQ(tool({"pack", folder, out}, c.timeZone).code, 0) << c.name;
        EXPECT_TRUE(TestFiles::read(out) == first) << c.name;
    }
}

// The template check sends the time of the device's unpacked copy, which took the archive's time
// when it came; an archive rewritten with the same files would be newer and fetched again.
TEST(PackageToolPack, AnUnchangedFolderLeavesTheArchiveAndItsTimeAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/demo", out = dir.path() + "/demo.zip";
    writeTemplate(folder, false);
    const QDateTime published = QDateTime::currentDateTimeUtc().addSecs(-7200).addMSecs(-123);
    const struct {
        const char* name;
        std::function<void()> change;
        bool rewritten;
    } cases[] = {
        {"packed again", [] {}, false},
        {"a file touched, its bytes the same", [&] { TestFiles::write(folder + "/colors.json", R"({"submenubackgroundcolor": "#222222"})"); }, false},
        {"a file changed", [&] { TestFiles::write(folder + "/css/template.css", "h1 { color: #000; }"); }, true},
        {"a file added", [&] { TestFiles::write(folder + "/images/logo.svg", "<svg/>"); }, true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(tool({"pack", folder, out}).code, 0) << c.name;
        const QByteArray before = TestFiles::read(out);
        {
            QFile archive(out);
            ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
            ASSERT_TRUE(archive.setFileTime(published, QFileDevice::FileModificationTime));
        }
        c.change();
        const ToolRun run = tool({"pack", folder, out});
        ASSERT_EQ(run.code, 0) << c.name << ": " << run.err.toStdString();
        const QDateTime time = QFileInfo(out).lastModified();
        if (c.rewritten) {
            EXPECT_NE(TestFiles::read(out), before) << c.name;
            EXPECT_GT(time, published.addSecs(3600)) << c.name;
            EXPECT_EQ(run.out.trimmed(), "packed") << c.name;
        } else {
            EXPECT_EQ(TestFiles::read(out), before) << c.name;
            EXPECT_EQ(time, published) << c.name;
            EXPECT_TRUE(run.out.startsWith("unchanged")) << c.name << ": " << run.out.toStdString();
        }
    }
}

TEST(PackageToolPack, RefusesWhatItCannotPackAndWritesNothing)
{
    QTemporaryDir dir;
    writeTemplate(dir.path() + "/demo", false);
    const struct {
        const char* name;
        QString folder, out;
        const char* message;
    } cases[] = {
        {"no such folder", dir.path() + "/missing", dir.path() + "/missing.zip", "not a template folder that can be read"},
        {"a file, not a folder", dir.path() + "/demo/colors.json", dir.path() + "/colors.zip", "not a template folder that can be read"},
        {"the archive inside its own folder", dir.path() + "/demo", dir.path() + "/demo/demo.zip", "inside the template folder it packs"},
    };
    for (const auto& c : cases) {
        const ToolRun run = tool({"pack", c.folder, c.out});
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(c.out)) << c.name;
    }
}

// Archives stored a folder down, as magazine issues are ("issues/<id>/<id>.zip"), from several folders.
TEST_F(PackageTool, SignsAndChecksTheArchivesOfEverySubfolder)
{
    const QString issues = dir.path() + "/issues";
    TestFiles::write(issues + "/TV01/TV01.zip", "first issue");
    TestFiles::write(issues + "/TV02/TV02.zip", "second issue");
    const QStringList both = {"--archives", archives(), "--archives", issues};
    const ToolRun signedRun = tool(QStringList{"sign", "--key", dir.path() + "/package-key.pem"} + both);
    ASSERT_EQ(signedRun.code, 0) << signedRun.err.toStdString();
    for (const QString& archive : {archives() + "/riftborne.zip", issues + "/TV01/TV01.zip", issues + "/TV02/TV02.zip"})
        EXPECT_TRUE(PackageSignature::verify(TestFiles::read(archive), TestFiles::read(archive + ".sig"), publicKey)) << archive.toStdString();
    EXPECT_FALSE(QFile::exists(package() + "/package.json.sig")) << "no package folder was named";
    EXPECT_EQ(tool(QStringList{"verify", "--public-key", publicKey} + both).code, 0);

    TestFiles::write(issues + "/TV02/TV02.zip", "second issue, changed");
    const ToolRun changed = tool(QStringList{"verify", "--public-key", publicKey} + both);
    EXPECT_EQ(changed.code, 1);
    EXPECT_TRUE(changed.err.contains("TV02/TV02.zip: no valid signature")) << changed.err.toStdString();
    EXPECT_FALSE(changed.err.contains("TV01")) << changed.err.toStdString();
}

TEST_F(PackageTool, AMistypedArchiveFolderStopsTheSigningBeforeAnythingIsWritten)
{
    const QByteArray list = TestFiles::read(package() + "/package.json");
    const ToolRun run = tool({"sign", "--key", dir.path() + "/package-key.pem", "--archives", dir.path() + "/templtes", package()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("templtes: not a folder of archives")) << run.err.toStdString();
    EXPECT_EQ(TestFiles::read(package() + "/package.json"), list);
    EXPECT_FALSE(QFile::exists(package() + "/package.json.sig"));
}
