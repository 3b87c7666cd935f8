/*
 * Checks the keychain-backed store in two environments; each test skips itself unless
 * TARVEL_KEYRING names its own. With a keyring, a value must reach a second store object and
 * appear in no file under the temporary home. Without one, values must end with the store object
 * that took them, and the fallback must be mentioned once on stderr. The helpers turn the store's
 * callbacks into blocking calls by spinning the event loop.
 */
#include "TestPlatform.h"

#include "platform/desktop/KeychainSecureStore.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

// Run through with-keyring.sh / without-keyring.sh (see CMakeLists.txt), which set TARVEL_KEYRING.
namespace {
const QString service = "com.tarvel.mobile.keyringtest";

bool runningUnder(const char* mode) { return qgetenv("TARVEL_KEYRING") == mode; }

std::optional<QString> readBack(KeychainSecureStore& store, const QString& key)
{
    // The outer optional says whether the callback has run, the inner one whether a value was
    // found. A single one could not tell a missing key from a read still pending.
    std::optional<std::optional<QString>> answer;
    store.read(key, [&](std::optional<QString> v) { answer = v; });
    EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }, 20000));
    return answer.value_or(std::nullopt);
}

void writeAndWait(KeychainSecureStore& store, const QString& key, const QString& value)
{
    bool done = false;
    // The flag passed to the callback is ignored; the tests judge a write by reading it back.
    store.write(key, value, [&](bool) { done = true; });
    EXPECT_TRUE(spinUntil([&] { return done; }, 20000));
}

// Whether any file under the temporary HOME holds the text as it stands.
bool inSomeFile(const QByteArray& text)
{
    // Without Hidden, files in dot folders such as ".local" would be left out of the search.
    QDirIterator files(qEnvironmentVariable("TARVEL_KEYRING_HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}
}

TEST(WithKeyring, ASecretOutlivesTheStoreThatWroteItAndNeverLandsInAFileInClear)
{
    if (!runningUnder("present"))
        GTEST_SKIP() << "needs with-keyring.sh";
    {
        KeychainSecureStore store(service);
        writeAndWait(store, "password", "s3cret-from-test");
        EXPECT_FALSE(store.inMemoryOnly());
    }
    KeychainSecureStore nextRun(service);
    EXPECT_EQ(readBack(nextRun, "password"), std::optional<QString>("s3cret-from-test"));
    EXPECT_EQ(readBack(nextRun, "twitterTokenSecret"), std::nullopt);
    EXPECT_FALSE(inSomeFile("s3cret-from-test"));

    // Writing an empty string removes the entry: the read that follows must find no value, not an
    // empty one.
    writeAndWait(nextRun, "password", "");
    EXPECT_EQ(readBack(nextRun, "password"), std::nullopt);
    EXPECT_FALSE(nextRun.inMemoryOnly());
}

TEST(WithoutKeyring, SecretsStayInMemoryForThisRunOnlyAndTheFallbackIsSaidOnce)
{
    if (!runningUnder("absent"))
        GTEST_SKIP() << "needs without-keyring.sh";
    // Capturing starts before the store is built, so that a notice from any point of its life is
    // counted.
    testing::internal::CaptureStderr();
    {
        KeychainSecureStore store(service);
        writeAndWait(store, "password", "s3cret-from-test");
        writeAndWait(store, "twitterTokenSecret", "other-secret");
        EXPECT_TRUE(store.inMemoryOnly());
        EXPECT_EQ(readBack(store, "password"), std::optional<QString>("s3cret-from-test"));
        writeAndWait(store, "twitterTokenSecret", "");
        EXPECT_EQ(readBack(store, "twitterTokenSecret"), std::nullopt);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    size_t mentions = 0;
    for (size_t at = said.find("in memory"); at != std::string::npos; at = said.find("in memory", at + 1))
        ++mentions;
    EXPECT_EQ(mentions, 1u) << said;

    // A new store in the same process must not see the old values, so they may not be kept in
    // anything the stores share.
    KeychainSecureStore nextRun(service);
    EXPECT_EQ(readBack(nextRun, "password"), std::nullopt);
    EXPECT_FALSE(inSomeFile("s3cret-from-test"));
}
