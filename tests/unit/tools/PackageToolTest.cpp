#include "TestFiles.h"

#include "templates/PackageSignature.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun tool(const QStringList& args)
{
    QProcess p;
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
