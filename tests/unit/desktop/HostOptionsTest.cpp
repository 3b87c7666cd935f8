/*
 * Tests how the host's command line becomes a HostOptions value. parse takes the arguments and the
 * binary's folder and gives back either the options or nothing with a message in error. Without
 * --install it looks for a bundle beside the binary, then in the XDG data directories, so most
 * tests pass "/nowhere" as the binary's folder and name a temporary install folder themselves.
 * Help and version requests fill reply and succeed even where no install folder can be found.
 */
#include "platform/desktop/HostOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

struct Bad {
    QStringList args;
    const char* error; // a piece of the message
};

// Sets an environment variable for one test and puts back what was there.
struct ScopedEnv {
    const char* name;
    // Empty when the variable was not set at all, which is not the same as set to an empty text:
    // the destructor then removes it instead of leaving an empty value behind.
    std::optional<QByteArray> before;
    ScopedEnv(const char* n, const QByteArray& value)
        : name(n), before(qEnvironmentVariableIsSet(n) ? std::optional(qgetenv(n)) : std::nullopt)
    {
        // Runs after the member initialisers, so the old value is already saved when it is
        // overwritten.
        qputenv(name, value);
    }
    ~ScopedEnv() { before ? void(qputenv(name, *before)) : void(qunsetenv(name)); }
};

// One value as the parser gave it, so a table can name the member it expects to be set.
struct Expect {
    QStringList args;
    // A pointer to member: (*o).*c.field reads whichever text the row names, so one loop can check
    // them all.
    QString HostOptions::*field;
    QString value;
};

}

TEST(HostOptions, DefaultsComeFromTheBinarysBundle)
{
    QTemporaryDir binary;
    ASSERT_TRUE(QDir(binary.path()).mkpath("bundle"));
    QString error;
    const auto o = HostOptions::parse({}, binary.path(), error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_EQ(o->install, binary.path() + "/bundle");
    EXPECT_EQ(o->settings, binary.path() + "/bundle/settings.json");
    EXPECT_FALSE(o->headless);
    EXPECT_FALSE(o->reportsLines()) << "a window of its own prints no dialogs";
    EXPECT_TRUE(o->answerYes);
    // A negative number stands for no --run-for. The parser refuses negative values, so a given
    // one cannot be mistaken for it.
    EXPECT_LT(o->runForSeconds, 0);
    EXPECT_EQ(o->windowSize, QSize(360, 640));
    EXPECT_TRUE(o->reply.isEmpty());
}

TEST(HostOptions, InstalledTheBundleIsFoundInTheDataDirectories)
{
    QTemporaryDir binary, home, shared;
    ASSERT_TRUE(QDir(shared.path()).mkpath("tarvel-app/bundle"));
    // Points the user's own data folder at an empty one, so a copy installed on the developer's
    // machine cannot be found in place of the test's.
    const ScopedEnv dataHome("XDG_DATA_HOME", home.path().toUtf8());
    // Held in an optional so that the test can end this setting early and try another. The first
    // entry, "/nowhere", does not exist and must be passed over for the second.
    std::optional<ScopedEnv> dataDirs;
    dataDirs.emplace("XDG_DATA_DIRS", ("/nowhere:" + shared.path()).toUtf8());
    QString error;
    const auto o = HostOptions::parse({}, binary.path(), error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_EQ(o->install, shared.path() + "/tarvel-app/bundle");
    EXPECT_EQ(o->settings, shared.path() + "/tarvel-app/bundle/settings.json");
    // Neither beside the binary nor installed: the message names where it looked.
    dataDirs.reset();
    dataDirs.emplace("XDG_DATA_DIRS", "/nowhere");
    // The binary's folder was left without a bundle, so with the shared folder gone from the
    // search both places come up empty.
    EXPECT_FALSE(HostOptions::parse({}, binary.path(), error));
    EXPECT_TRUE(error.contains("no install folder: neither " + binary.path() + "/bundle nor tarvel-app/bundle in "))
        << error.toStdString();
    EXPECT_TRUE(error.contains("/nowhere")) << error.toStdString();
}

TEST(HostOptions, TakesEveryValueInBothSpellings)
{
    QTemporaryDir install;
    // Each option appears twice, as two arguments and joined by "=", and both must give the same
    // text. Most of these paths do not exist: parse takes them as written and looks only for the
    // install folder.
    const Expect cases[] = {
        {{"--storage", "/s"}, &HostOptions::storage, "/s"},
        {{"--storage=/s"}, &HostOptions::storage, "/s"},
        {{"--documents", "/d"}, &HostOptions::documents, "/d"},
        {{"--documents=/d"}, &HostOptions::documents, "/d"},
        {{"--settings", "/x.json"}, &HostOptions::settings, "/x.json"},
        {{"--settings=/x.json"}, &HostOptions::settings, "/x.json"},
        {{"--app-id", "com.example.game"}, &HostOptions::appId, "com.example.game"},
        {{"--app-id=com.example.game"}, &HostOptions::appId, "com.example.game"},
        {{"--app-version", "2.1"}, &HostOptions::appVersion, "2.1"},
        {{"--app-version=2.1"}, &HostOptions::appVersion, "2.1"},
        {{"--screenshot", "/a.png"}, &HostOptions::screenshot, "/a.png"},
        {{"--screenshot=/a.png"}, &HostOptions::screenshot, "/a.png"},
        {{"--screenshot-dir", "/shots"}, &HostOptions::screenshotDir, "/shots"},
        {{"--screenshot-dir=/shots"}, &HostOptions::screenshotDir, "/shots"},
        {{"--notification", "{\"a\":1}"}, &HostOptions::notification, "{\"a\":1}"},
        {{"--notification={\"a\":1}"}, &HostOptions::notification, "{\"a\":1}"},
        // Only the first "=" separates: a value may hold more of them.
        {{"--notification={\"a\":\"x=y\"}"}, &HostOptions::notification, "{\"a\":\"x=y\"}"},
        {{"--script", "/run.json"}, &HostOptions::script, "/run.json"},
        {{"--script=/run.json"}, &HostOptions::script, "/run.json"},
        {{"--install", install.path()}, &HostOptions::install, install.path()},
        {{"--install=" + install.path()}, &HostOptions::install, install.path()},
    };
    for (const Expect& c : cases) {
        QString error;
        QStringList args = c.args;
        // The other rows need a real install folder or parse would refuse them. The --install rows
        // bring their own, and a second one would hide which was read.
        if (c.field != &HostOptions::install)
            args << "--install" << install.path();
        const auto o = HostOptions::parse(args, "/nowhere", error);
        ASSERT_TRUE(o) << args.join(' ').toStdString() << ": " << error.toStdString();
        EXPECT_EQ((*o).*c.field, c.value) << args.join(' ').toStdString();
    }
}

TEST(HostOptions, TakesFlagsAndNumbers)
{
    QTemporaryDir install;
    QString error;
    const auto o = HostOptions::parse({"--headless", "--answer=no", "--run-for=2.5", "--install", install.path()},
        "/nowhere", error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_TRUE(o->headless);
    // Nobody sees a window in a headless run, so it reports in lines; the scripted run below does
    // so too although it is not headless.
    EXPECT_TRUE(o->reportsLines());
    EXPECT_FALSE(o->answerYes);
    EXPECT_DOUBLE_EQ(o->runForSeconds, 2.5);
    const auto spaced = HostOptions::parse({"--answer", "yes", "--run-for", "3", "--install", install.path()},
        "/nowhere", error);
    ASSERT_TRUE(spaced) << error.toStdString();
    EXPECT_TRUE(spaced->answerYes);
    EXPECT_DOUBLE_EQ(spaced->runForSeconds, 3);
    // Width comes first: "800x1280" must give 800 wide and 1280 high, in either spelling.
    for (const QStringList& size : {QStringList{"--window-size", "800x1280"}, QStringList{"--window-size=800x1280"}}) {
        const auto tablet = HostOptions::parse(size + QStringList{"--install", install.path()}, "/nowhere", error);
        ASSERT_TRUE(tablet) << error.toStdString();
        EXPECT_EQ(tablet->windowSize, QSize(800, 1280));
    }
    const auto scripted = HostOptions::parse({"--script", "/run.json", "--install", install.path()}, "/nowhere", error);
    ASSERT_TRUE(scripted) << error.toStdString();
    EXPECT_FALSE(scripted->headless);
    EXPECT_TRUE(scripted->reportsLines()) << "a scripted window prints what a headless run does";
    // Log categories by their short or full names, by commas or in several options.
    const auto logged = HostOptions::parse({"--log=package,tarvel.data", "--log", "js", "--install", install.path()},
        "/nowhere", error);
    ASSERT_TRUE(logged) << error.toStdString();
    // The comma list is split, the "tarvel." prefix dropped and the second --log appended, so
    // three names come out in the order they were given.
    EXPECT_EQ(logged->log, (QStringList{"package", "data", "js"}));
}

TEST(HostOptions, HelpAndVersionAnswerWithoutAnInstallFolder)
{
    const struct {
        QStringList args;
        QString piece;
    } cases[] = {
        {{"--help"}, "--screenshot-dir <DIR>"},
        {{"-h"}, "Usage: tarvel-app [options]"},
        {{"--version"}, HostOptions::versionText()},
        {{"-v"}, "tarvel-app "},
        // Asked for with other options, help still answers before anything is checked.
        {{"--run-for", "soon", "--help"}, "--run-for <SECONDS>"},
    };
    // "/nowhere" holds no bundle and no --install is given, so an ordinary start could fail here;
    // a value with a reply shows that the request was answered first.
    for (const auto& c : cases) {
        QString error;
        const auto o = HostOptions::parse(c.args, "/nowhere", error);
        ASSERT_TRUE(o) << c.args.join(' ').toStdString() << ": " << error.toStdString();
        EXPECT_TRUE(o->reply.contains(c.piece)) << o->reply.toStdString();
    }
    EXPECT_TRUE(HostOptions::versionText().contains("(build ")) << HostOptions::versionText().toStdString();
}

TEST(HostOptions, VersionNamesTheGamesBuildOfTheInstallFolder)
{
    QTemporaryDir install;
    QFile descriptor(install.path() + "/app.json");
    ASSERT_TRUE(descriptor.open(QIODevice::WriteOnly));
    descriptor.write(R"({"id":"com.example.game","name":"Game","version":"1.2.3"})");
    // Closing flushes the text to disk; parse opens the file by its path and could otherwise find
    // it empty.
    descriptor.close();
    // The second line comes from app.json, with --app-version replacing its version: 1.2.3 becomes
    // 2.0 while name and id stay. A missing install folder is no error here, it only drops that
    // line.
    const struct {
        QStringList args;
        QString game; // "": no second line
    } cases[] = {
        {{"--version", "--install", install.path()}, "Game 1.2.3 (com.example.game)\n"},
        {{"--version", "--install", install.path(), "--app-version=2.0"}, "Game 2.0 (com.example.game)\n"},
        {{"--version", "--install", install.path() + "/missing"}, ""},
    };
    for (const auto& c : cases) {
        QString error;
        const auto o = HostOptions::parse(c.args, "/nowhere", error);
        ASSERT_TRUE(o) << error.toStdString();
        // Compared whole, not by a piece, so with an empty game the reply must be the version text
        // and one newline, nothing more.
        EXPECT_EQ(o->reply, HostOptions::versionText() + "\n" + c.game) << c.args.join(' ').toStdString();
    }
}

TEST(HostOptions, RefusesWhatItCannotUse)
{
    QTemporaryDir install;
    // Each row breaks one rule. An option's name is not taken as the value of the one before it
    // ("--storage" then "--headless"), a flag takes no value, and an empty answer is refused like
    // a wrong one. Window sizes need exactly two positive numbers: "0x640", "360x-1" and
    // "360x640x2" all fail.
    const Bad cases[] = {
        {{"--verbose"}, "Unknown option 'verbose'"},
        {{"-x"}, "Unknown option 'x'"},
        {{"stray"}, "unexpected argument stray"},
        {{"--storage"}, "Missing value after '--storage'"},
        {{"--storage", "--headless"}, "--storage needs a value"},
        {{"--headless=1"}, "Unexpected value after '--headless'"},
        {{"--answer", "maybe"}, "--answer takes yes or no"},
        {{"--answer="}, "--answer takes yes or no"},
        {{"--run-for", "soon"}, "--run-for takes a number"},
        {{"--run-for=-1"}, "--run-for takes a number"},
        {{"--install", install.path() + "/missing"}, "does not exist"},
        {{"--window-size", "800"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "0x640"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "360x-1"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "360x640x2"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "wide x tall"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--headless", "--script", "run.json"}, "--script runs the window and cannot be combined with --headless"},
        {{"--script"}, "Missing value after '--script'"},
        {{"--log", "packages"}, "--log: unknown category packages (known: startup, package,"},
        {{"--log", "tarvel.js"}, "--log: unknown category tarvel.js"},
        // Qt's own options belong to no host run: they are refused, not passed on.
        {{"-platform", "xcb"}, "Unknown option"},
    };
    for (const Bad& c : cases) {
        QString error;
        // The install folder first, so that an option left without its value stays last.
        QStringList args = c.args;
        // Only the row about a missing install folder has its own --install. Any other row, such
        // as "--storage", becomes "--install <folder> --storage", so the folder is in order and
        // the fault under test is the one reported.
        if (!args.contains("--install"))
            args = QStringList{"--install", install.path()} + args;
        EXPECT_FALSE(HostOptions::parse(args, "/nowhere", error)) << args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        // The message must stay on one line, even the one that lists the known log categories.
        EXPECT_FALSE(error.contains('\n')) << error.toStdString();
    }
}
