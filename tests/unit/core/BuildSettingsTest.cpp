/*
 * BuildSettings::parse turns a JSON text into settings, or returns false with a message that says
 * what to correct. The tests feed it one valid text and many faulty ones, and look for the telling
 * part of each message. KnownMembers::nearest, tested last, picks the known name closest to a
 * mistyped one, the kind of hint that the messages for unknown members carry.
 */
#include "core/BuildSettings.h"
#include "core/Json.h"
#include "core/KnownMembers.h"

#include <gtest/gtest.h>

namespace {
// It leaves out credentialPrefix and packageKey, which are optional and must come out empty.
const char* valid = R"({"server":"http://h/data/","package":"http://h/package/","forum":"http://h/forum/",
  "thumbnailHost":"http://h/t/","cloudMessaging":{"senderId":"s","projectNumber":"1","projectId":"p","apiKey":"k"}})";
}

TEST(BuildSettings, ReadsEveryKeyWithOptionalOnesEmpty)
{
    BuildSettings s;
    QString error;
    ASSERT_TRUE(BuildSettings::parse(valid, s, error)) << error.toStdString();
    EXPECT_EQ(s.server, "http://h/data/");
    EXPECT_EQ(s.cloudMessaging.projectId, "p");
    EXPECT_TRUE(s.credentialPrefix.isEmpty());
    EXPECT_TRUE(s.packageKey.isEmpty());
}

TEST(BuildSettings, SaysWhatIsWrong)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[1, 2]", "not a JSON object"},
        // Where the text stops being JSON, by line and column.
        {"not json", "not JSON at line 1, column 2"},
        {"{\n  \"server\": \"http://h/d/\",\n  \"package\" \"http://h/p/\"\n}", "not JSON at line 3, column 25"},
        // A typo is refused with the name it most likely meant, at any depth.
        {R"({"packagekey":""})", "unknown member \"packagekey\": did you mean \"packageKey\"?"},
        {R"({"sever":"http://h/d/"})", "unknown member \"sever\": did you mean \"server\"?"},
        {R"({"thumbnailhost":"x"})", "did you mean \"thumbnailHost\"?"},
        {R"({"colour":"red"})", "unknown member \"colour\" (known: server, package, forum,"},
        {R"({"server":"http://h/d/","package":"http://h/p/","forum":"http://h/f/","thumbnailHost":"x",
            "cloudMessaging":{"senderid":"s","projectNumber":"1","projectId":"p","apiKey":"k"}})",
            "unknown member \"senderid\" in \"cloudMessaging\": did you mean \"senderId\"?"},
        {R"({"package":"http://h/p/"})", "missing member \"server\""},
        {R"({"server":"http://h/data","package":"http://h/p/"})", "must be an http address ending in \"/\""},
        {R"({"server":"http://h/d/","package":"http://h/p/","forum":"http://h/f/","thumbnailHost":"x"})",
            "member \"cloudMessaging\" must be an object"},
        {R"({"server":"http://h/d/","package":"http://h/p/","forum":"http://h/f/","thumbnailHost":3})",
            "member \"thumbnailHost\" must be a string"},
    };
    for (const Case& c : cases) {
        BuildSettings s;
        QString error;
        EXPECT_FALSE(BuildSettings::parse(c.text, s, error)) << c.text;
        EXPECT_TRUE(error.contains(c.message)) << c.text << " -> " << error.toStdString();
    }
}

TEST(BuildSettings, APackageKeyMustBeAnEd25519PublicKey)
{
    // The length counts after decoding: 32 bytes pass, while 31 and 64 are refused although their
    // base64 is well formed. An empty key is allowed and means the same as none given.
    struct Case { QString key; bool ok; } cases[] = {
        {"", true},
        {QByteArray(32, 'k').toBase64(), true},
        {QByteArray(31, 'k').toBase64(), false},
        {QByteArray(64, 'k').toBase64(), false},
        {"not base64!", false},
    };
    for (const Case& c : cases) {
        // Only packageKey is changed in otherwise valid settings, so a refusal can come from
        // nothing else.
        Json settings = *JsonText::parse(valid);
        settings["packageKey"] = JsonText::utf8(c.key);
        BuildSettings s;
        QString error;
        EXPECT_EQ(BuildSettings::parse(JsonText::dump(settings), s, error), c.ok) << c.key.toStdString();
        if (!c.ok)
            EXPECT_TRUE(error.contains("packageKey")) << error.toStdString();
    }
}

TEST(KnownMembers, NamesTheNearestOnlyWhenItIsClose)
{
    const QStringList known = {"server", "package", "packageKey", "credentialPrefix"};
    // An empty nearest means no suggestion. "pakage" is one letter short of "package", but "key"
    // lacks seven letters of "packageKey" and gets no hint, though it is part of that name.
    const struct {
        const char* name;
        const char* nearest;
    } cases[] = {
        {"PACKAGEKEY", "packageKey"}, // letter case alone
        {"packagekey", "packageKey"},
        {"pakage", "package"},
        {"packageKeys", "packageKey"},
        {"credentialprefx", "credentialPrefix"},
        {"key", ""},
        {"colour", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KnownMembers::nearest(c.name, known), c.nearest) << c.name;
}
