#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/LanguageManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(LanguageManager, GivesTheShippedTextsByKey)
{
    TestPlatform platform;
    struct Case { const char* key; QString text; } cases[] = {
        {"updateToast", "New App-Version available!"},
        {"diskFullTitle", "Warning!"},
        {"commonConnectionError", "Could not contact the\nTarvel Server. \n\nPlease check your\nconnection and retry."},
        {"tutText0", "Get alerts on your favorite games when news, video, and special offers are added. "},
        {"subscriberUnknown", QString::fromUtf8("Account doesn\u00b4t exist")},
        {"askMagazineDownload", "Do you want to download \n\nXXX"},
        {"noSuchKey", QString()},
        {"", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageManager::instance().getKey(c.key), c.text) << c.key;
}

TEST(LanguageManager, AMissingOrBrokenFileGivesNoTexts)
{
    for (const QByteArray& content : {QByteArray(), QByteArray("{not json"), QByteArray("{\"language\": []}")}) {
        TestPlatform platform(false);
        if (!content.isEmpty())
            TestFiles::write(platform.folders.install() + "/html/language.json", content);
        EXPECT_EQ(LanguageManager::instance().getKey("yes"), QString()) << content.toStdString();
    }
}

TEST(LanguageManager, ReadsTheFileOnlyOnce)
{
    TestPlatform platform;
    EXPECT_EQ(LanguageManager::key("yes"), "Yes");
    TestFiles::write(platform.folders.install() + "/html/language.json", R"({"language":{"en":{"yes":"Ja"}}})");
    EXPECT_EQ(LanguageManager::key("yes"), "Yes");
}

TEST(LanguageManager, AnnouncesOnlyADifferentData)
{
    TestPlatform platform;
    LanguageManager& language = LanguageManager::instance();
    QSignalSpy changed(&language, &LanguageManager::dataChanged);
    language.setData(Json(language.data()));
    EXPECT_EQ(changed.count(), 0);
    language.setData(Json::parse(R"({"en":{"yes":"Oui"}})"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(language.getKey("yes"), "Oui");
}
