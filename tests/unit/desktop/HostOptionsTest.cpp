#include "platform/desktop/HostOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Bad {
    QStringList args;
    const char* error; // a piece of the message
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
    EXPECT_LT(o->runForSeconds, 0);
    EXPECT_EQ(o->windowSize, QSize(360, 640));
}

TEST(HostOptions, TakesEveryValue)
{
    QTemporaryDir install;
    QString error;
    const auto o = HostOptions::parse({"--headless", "--install", install.path(), "--storage", "/s", "--documents", "/d",
                                          "--settings", "/x.json", "--app-id", "com.example.game", "--app-version", "2.1",
                                          "--answer", "no", "--run-for", "2.5", "--screenshot", "/a.png",
                                          "--screenshot-dir", "/shots", "--notification", "{}", "--window-size", "800x1280"},
        "/nowhere", error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->install, install.path());
    EXPECT_EQ(o->storage, "/s");
    EXPECT_EQ(o->documents, "/d");
    EXPECT_EQ(o->settings, "/x.json");
    EXPECT_EQ(o->appId, "com.example.game");
    EXPECT_EQ(o->appVersion, "2.1");
    EXPECT_FALSE(o->answerYes);
    EXPECT_DOUBLE_EQ(o->runForSeconds, 2.5);
    EXPECT_EQ(o->screenshot, "/a.png");
    EXPECT_EQ(o->screenshotDir, "/shots");
    EXPECT_EQ(o->notification, "{}");
    EXPECT_EQ(o->windowSize, QSize(800, 1280));
    EXPECT_TRUE(o->reportsLines());

    const auto scripted = HostOptions::parse({"--install", install.path(), "--script", "/run.json"}, "/nowhere", error);
    ASSERT_TRUE(scripted) << error.toStdString();
    EXPECT_EQ(scripted->script, "/run.json");
    EXPECT_FALSE(scripted->headless);
    EXPECT_TRUE(scripted->reportsLines());
}

TEST(HostOptions, RefusesWhatItCannotUse)
{
    QTemporaryDir install;
    const Bad cases[] = {
        {{"--verbose"}, "unknown option --verbose"},
        {{"--storage"}, "--storage needs a value"},
        {{"--storage", "--headless"}, "--storage needs a value"},
        {{"--answer", "maybe"}, "--answer takes yes or no"},
        {{"--run-for", "soon"}, "--run-for takes a number"},
        {{"--run-for", "-1"}, "--run-for takes a number"},
        {{"--install", install.path() + "/missing"}, "does not exist"},
        {{"--window-size", "800"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "0x640"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "360x-1"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "360x640x2"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "wide x tall"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--headless", "--script", "run.json"}, "--script runs the window and cannot be combined with --headless"},
        {{"--script"}, "--script needs a value"},
    };
    for (const Bad& c : cases) {
        QString error;
        QStringList args = c.args;
        if (!args.contains("--install"))
            args << "--install" << install.path();
        EXPECT_FALSE(HostOptions::parse(args, "/nowhere", error)) << args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}
