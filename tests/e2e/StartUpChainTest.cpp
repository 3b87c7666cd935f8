/*
 * Starts the app as a process with chosen arguments and judges it from outside, by its exit
 * status, the start-up steps it prints and the files it leaves. A chain that runs through ends
 * with 0, a failure while seeding stops it midway, and bad input is refused with 2 before the
 * first step. Where a test needs altered settings or an altered install folder, it writes them to
 * a temporary folder, so the bundle itself is only read.
 */
#include "AppRun.h"
#include "DemoServerProcess.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One start that must be refused. The loop adds --storage to the arguments, so all cases share one
// storage folder.
struct Refusal {
    const char* name;
    QStringList arguments;
    QString named; // what stderr must name
};

}

TEST(StartUpChain, RunsTheLinksInOrderAndQuitsCleanly)
{
    QTemporaryDir storage;
    // No server: the chain's own links do not wait for one.
    QByteArray settings = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
    // A plain text replacement: it takes effect only while the bundle's settings spell the origin
    // exactly like this, and otherwise changes nothing.
    settings.replace("http://127.0.0.1:8080", "http://127.0.0.1:9");
    QTemporaryDir work;
    TestFiles::write(work.path() + "/settings.json", settings);
    const AppRun::Outcome run = AppRun::withArguments({"--storage", storage.path(), "--settings", work.path() + "/settings.json", "--run-for", "1"});
    EXPECT_EQ(run.exitCode, 0);
    const QStringList steps = run.steps();
    ASSERT_GE(steps.size(), 5) << steps.join(",").toStdString();
    // The first five steps must match in order and without gaps; applicationComplete may come
    // anywhere, since other steps can lie between.
    EXPECT_EQ(steps.mid(0, 5), QStringList({"services", "diskCheck", "preinit", "contentSeed", "packageSync"}));
    EXPECT_TRUE(steps.contains("applicationComplete"));
}

TEST(StartUpChain, AnErrorWhileSeedingTheContentEndsWith666)
{
    QTemporaryDir storage;
    // A plain file takes the name where seeding needs a folder, which makes the seeding fail.
    TestFiles::write(storage.path() + "/content.seeding", "not a folder");
    QTemporaryDir install;
    TestFiles::copyTree(TARVEL_BUNDLE_DIR, install.path());
    // Gives the install folder content to seed, whatever the bundle holds.
    TestFiles::write(install.path() + "/content/images/a.png", "png");
    const AppRun::Outcome run = AppRun::withArguments({"--install", install.path(), "--storage", storage.path(), "--run-for", "20"});
    // 666 is 2 * 256 + 154, so the process status reads 154; the full code is found only in the
    // exit event checked below.
    EXPECT_EQ(run.exitCode, 666 & 0xff) << "a process status keeps eight bits";
    const Json exit = {{"event", "exit"}, {"code", 666}};
    const std::vector<Json> lines = run.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), exit), lines.end());
    EXPECT_FALSE(run.steps().contains("packageSync"));
}

TEST(StartUpChain, ReachesTheApplicationDataSyncAgainstTheDemoServer)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    QTemporaryDir work;
    QByteArray settings = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
    settings.replace("http://127.0.0.1:8080", server.origin().toUtf8());
    TestFiles::write(work.path() + "/settings.json", settings);
    const AppRun::Outcome run = AppRun::withArguments({"--settings", work.path() + "/settings.json", "--storage", work.path() + "/storage",
        "--documents", work.path() + "/documents", "--run-for", "3"});
    EXPECT_EQ(run.exitCode, 0);
    const QStringList steps = run.steps();
    // indexOf gives -1 for a step that did not run, so a missing templateFolders or
    // applicationDataSync fails these comparisons too.
    EXPECT_LT(steps.indexOf("packageSync"), steps.indexOf("templateFolders")) << steps.join(",").toStdString();
    EXPECT_LT(steps.indexOf("templateFolders"), steps.indexOf("applicationDataSync"));
    // One file from each source: the style sheet must be the one from the server's package, the
    // language file the one from the bundle.
    EXPECT_EQ(TestFiles::read(work.path() + "/storage/html/css/custom.css"),
        TestFiles::read(TestFiles::sourcePath("server/data/package/files/custom/demo/css/custom.css")));
    EXPECT_EQ(TestFiles::read(work.path() + "/storage/html/language.json"),
        TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/html/language.json"));
    EXPECT_FALSE(server.requestsTo("/package/package.json").empty());
    EXPECT_FALSE(server.requestsTo("/api/applications/com.tarvel.mobile.demo.json").empty());
}

TEST(StartUpChain, ABadCommandLineOrSettingsFileEndsWith2BeforeAnythingRuns)
{
    QTemporaryDir work;
    const QString broken = work.path() + "/broken.json", partial = work.path() + "/partial.json";
    TestFiles::write(broken, "{\"BASE\": ");
    TestFiles::write(partial, "{}");
    const QByteArray good = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
    const auto settingsWith = [&](const char* name, const QByteArray& from, const QByteArray& to) {
        const QString path = work.path() + "/" + name + ".json";
        // replace changes the array it is called on, so it gets a copy and the good settings stay
        // intact for the next case.
        TestFiles::write(path, QByteArray(good).replace(from, to));
        return path;
    };
    const QString typo = settingsWith("typo", "\"packageKey\"", "\"packagekey\"");
    // Four base64 characters carry three bytes, where the refusal asks for 32.
    const QString shortKey = settingsWith("short-key", "\"packageKey\": \"\"", "\"packageKey\": \"a2V5\"");
    // An install folder of nothing but its descriptor: the descriptor is read before anything else.
    const auto installWith = [&](const char* name, const QByteArray& descriptor) {
        // The folders named typo and broken do not clash with the settings files of those names,
        // which end in .json.
        const QString folder = work.path() + "/" + name;
        TestFiles::write(folder + "/app.json", descriptor);
        // The settings are the bundle's own, so the descriptor is what gets refused.
        return QStringList{"--install", folder, "--settings", QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json"};
    };
    const Refusal cases[] = {
        {"unknown option", {"--colour"}, "Unknown option 'colour'"},
        {"settings missing", {"--settings", work.path() + "/none.json"}, work.path() + "/none.json"},
        {"settings not JSON", {"--settings", broken}, broken + ": not JSON at line 1, column 10"},
        {"settings without members", {"--settings", partial}, partial},
        {"settings with a typo", {"--settings", typo}, "unknown member \"packagekey\": did you mean \"packageKey\"?"},
        {"a package key too short", {"--settings", shortKey}, "\"packageKey\" must be the base64 of a 32-byte Ed25519"},
        {"descriptor with a typo", installWith("typo", R"({"id":"a.b","version":"1","nmae":"x"})"),
            "app.json: unknown member \"nmae\": did you mean \"name\"?"},
        {"descriptor not JSON", installWith("broken", "{\"id\": \"a.b\",\n\"version\" 1}"),
            "app.json: not JSON at line 2, column 11"},
        {"descriptor without an id", installWith("empty", "{}"), "app.json: needs \"id\" and \"version\""},
        {"descriptor with a version the servers cannot know", installWith("lettered", R"({"id":"a.b","version":"v1.0"})"),
            "app.json: \"version\" must be dotted decimal"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray errors;
        const AppRun::Outcome run = AppRun::withArguments(c.arguments + QStringList{"--storage", work.path() + "/storage"}, &errors);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(errors.contains(c.named.toUtf8())) << errors.toStdString();
        // Counts only lines with the app's own prefix, so other output on stderr does not matter,
        // but a second complaint from the app does.
        EXPECT_EQ(errors.count("tarvel-app: "), 1) << "one line of ours: " << errors.toStdString();
        EXPECT_TRUE(run.steps().isEmpty());
    }
    // Checked once after the loop, which is enough because every case was given this same storage
    // folder.
    EXPECT_FALSE(QDir(work.path() + "/storage/html").exists());
}

TEST(StartUpChain, VersionAnswersOnStdoutAndEndsWith0)
{
    QProcess app;
    // Started without --run-for: the app must end by itself once it has answered.
    app.start(TARVEL_APP, {"--version"});
    ASSERT_TRUE(app.waitForFinished(60000));
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray out = app.readAllStandardOutput();
    EXPECT_TRUE(out.startsWith("tarvel-app ") && out.contains("(build ")) << out.toStdString();
    // The leading line break makes this a whole line, and the last one. Name, version and id are
    // spelled out here, so a change of them in the bundle has to be made here as well.
    EXPECT_TRUE(out.endsWith("\nTarvel Demo 2.3.1 (com.tarvel.mobile.demo)\n")) << "the build's own bundle: " << out.toStdString();
}
