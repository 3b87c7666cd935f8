#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/LanguageManager.h"

#include <QLocale>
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

TEST(LanguageManager, PicksTheFirstWantedLanguageTheFileHas)
{
    const Json languages = Json::parse(R"({"en":{},"de":{},"pt-BR":{},"fr":"not texts"})");
    struct Case { QStringList wanted; QString language; } cases[] = {
        {{"de-DE", "en-US"}, "de"},
        {{"de_AT"}, "de"},
        {{"pt-br"}, "pt-BR"},
        {{"pt-PT", "de"}, "de"},
        {{"fr-FR"}, "en"},
        {{"ja"}, "en"},
        {{}, "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageManager::pickLanguage(languages, c.wanted), c.language) << c.wanted.join(',').toStdString();
}

TEST(LanguageManager, AKeyMissingInTheChosenLanguageComesFromEnglish)
{
    TestPlatform platform;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LanguageManager& language = LanguageManager::instance();
    language.setData(Json::parse(R"({"en":{"yes":"Yes","no":"No"},"de":{"yes":"Ja"}})"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(language.language(), "de");
    EXPECT_EQ(language.getKey("yes"), "Ja");
    EXPECT_EQ(language.getKey("no"), "No");
    EXPECT_EQ(language.getKey("maybe"), QString());
}
