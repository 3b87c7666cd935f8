/*
 * Covers how an app descriptor is read from JSON and judged. fromFile reports trouble with the
 * file through its error text, with the path in front, while fault judges the id and version
 * afterwards, once override has had its say. Reading and judging are tested apart, so the second
 * table builds its descriptors directly and needs no file.
 */
#include "platform/desktop/FileAppDescriptor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeDescriptor(const QTemporaryDir& dir, const QByteArray& text)
{
    // The name is the same on each call and the file is truncated, so a shorter text leaves no
    // tail of the one before. The QFile closes on return, which flushes the text before the caller
    // reads it.
    const QString path = dir.path() + "/app.json";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return path;
}

}

TEST(FileAppDescriptor, ReadsItsThreeTexts)
{
    QTemporaryDir dir;
    QString error;
    const auto d = FileAppDescriptor::fromFile(
        writeDescriptor(dir, R"({"id":"com.example.game","name":"Game","version":"1.2.3"})"), error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(d.id(), "com.example.game");
    EXPECT_EQ(d.name(), "Game");
    EXPECT_EQ(d.version(), "1.2.3");
}

TEST(FileAppDescriptor, RefusesWhatWouldBePassedOverInSilence)
{
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {R"({"id":"a.b", "Version":"1"})", "unknown member \"Version\": did you mean \"version\"?"},
        {R"({"id":"a.b", "nmae":"Game"})", "unknown member \"nmae\": did you mean \"name\"?"},
        {R"({"id":"a.b", "store":"x"})", "unknown member \"store\" (known: id, name, version)"},
        {R"({"id":"a.b", "version":2})", "member \"version\" must be a string"},
        {"{\n\"id\": \"a.b\",\n}", "not JSON at line 3, column 1"},
        {R"("a.b")", "not a JSON object"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        QString error;
        const QString path = writeDescriptor(dir, c.text);
        FileAppDescriptor::fromFile(path, error);
        EXPECT_TRUE(error.startsWith(path + ": ")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.message)) << c.text.toStdString() << " -> " << error.toStdString();
    }
}

// The id and the version make the servers' addresses ("applications/<id>.json", "live/<major>/"):
// a form the servers cannot know stops the build at start, named, rather than as a 404 later.
TEST(FileAppDescriptor, NamesAnIdOrVersionThatCouldNotAddressTheServers)
{
    const struct {
        QString id, version, overrideId, overrideVersion;
        const char* fault; // empty: the build runs
    } cases[] = {
        {"com.example.mobile.game", "1.0.0", {}, {}, ""},
        {"com.example.mobile.my-game_2", "10.2", {}, {}, ""},
        {"game", "3", {}, {}, ""},
        {"", "1.0.0", {}, {}, "needs \"id\" and \"version\""},
        {"com.example.game", "", {}, {}, "needs \"id\" and \"version\""},
        {"", "", "com.example.game", "2.1", ""},
        {"com.example game", "1.0.0", {}, {}, "\"id\" must be a dotted name"},
        {"com.example.", "1.0.0", {}, {}, "\"id\" must be a dotted name"},
        {"com/example/game", "1.0.0", {}, {}, "\"id\" must be a dotted name"},
        {"com.example.game", "v1.0.0", {}, {}, "\"version\" must be dotted decimal, major.minor.build, not \"v1.0.0\""},
        {"com.example.game", "1.0.0-beta", {}, {}, "\"version\" must be dotted decimal"},
        {"com.example.game", "1..0", {}, {}, "\"version\" must be dotted decimal"},
        {"com.example.game", "1.0.0", {}, "2.0 beta", "\"version\" must be dotted decimal"},
    };
    for (const auto& c : cases) {
        FileAppDescriptor d(c.id, "Game", c.version);
        // An empty override leaves the descriptor's own value in place. A given one replaces it
        // and is judged in its stead: "1.0.0" overridden by "2.0 beta" is a fault, and two empty
        // fields are cured by two overrides.
        d.override(c.overrideId, c.overrideVersion);
        const QString fault = d.fault();
        const QString label = c.id + " " + c.version + " " + c.overrideId + " " + c.overrideVersion;
        // The empty case needs its own check, because startsWith("") is true for every text and
        // would let any fault pass.
        if (*c.fault == 0)
            EXPECT_TRUE(fault.isEmpty()) << label.toStdString() << ": " << fault.toStdString();
        else
            EXPECT_TRUE(fault.startsWith(c.fault)) << label.toStdString() << ": " << fault.toStdString();
    }
}
