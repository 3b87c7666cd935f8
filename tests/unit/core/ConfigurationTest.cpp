#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/BaseManager.h"
#include "core/Configuration.h"
#include "core/EnvironmentData.h"
#include "core/TarvelConstants.h"
#include "templates/HTMLManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(Configuration, ReadsHashColoursAsHexNumbersOnlyAtTheStartOfAString)
{
    struct Case { QByteArray in, out; } cases[] = {
        {R"({"a":"#41ad49"})", R"({"a":"0x41ad49"})"},
        {R"({"a":"x#41ad49"})", R"({"a":"x#41ad49"})"},
        {R"({"a":"# 1","b":"#"})", R"({"a":"0x 1","b":"0x"})"},
        {R"({"#key":1})", R"({"0xkey":1})"},
        {R"({"a":"#1", "b":["#2","y#"]})", R"({"a":"0x1", "b":["0x2","y#"]})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Configuration::hexColours(c.in), c.out) << c.in.toStdString();
}

class LoadStyle : public ::testing::Test {
protected:
    TestPlatform platform;
    QObject submenu;
    LoadStyle() { Configuration::instance().setTemplatesFolder(HTMLManager::instance().templates()); }
    QString colors() const { return HTMLManager::instance().templates() + "/dark/colors.json"; }
};

TEST_F(LoadStyle, RetriesEveryHalfSecondUntilTheTemplateFolderAppears)
{
    EnvironmentData::instance().setSubmenuView(&submenu);
    Configuration& config = Configuration::instance();
    QSignalSpy styled(&config, &Configuration::styleChanged);
    config.setTemplateName("dark");
    EXPECT_EQ(styled.count(), 0);
    platform.scheduler.advance(499);
    EXPECT_EQ(platform.scheduler.nextDelay(), 1);
    platform.scheduler.advance(1000);
    EXPECT_EQ(styled.count(), 0);

    TestFiles::write(colors(), R"({"submenubackgroundcolor":"#102030","menuHighlight":"#ffffff"})");
    platform.scheduler.advance(500);
    EXPECT_EQ(styled.count(), 1);
    EXPECT_EQ(config.style()["menuHighlight"], "0xffffff");
    EXPECT_EQ(submenu.property("backgroundColor").toString(), "#102030");
    EXPECT_EQ(platform.scheduler.pending(), 0) << "no retry after success";
}

TEST_F(LoadStyle, KeepsRetryingOnTextThatIsNotJsonAndWithoutASideMenu)
{
    TestFiles::write(colors(), "{broken");
    Configuration& config = Configuration::instance();
    config.setTemplateName("dark");
    platform.scheduler.advance(2000);
    EXPECT_EQ(platform.scheduler.pending(), 1);

    TestFiles::write(colors(), R"({"submenubackgroundcolor":"#102030"})");
    platform.scheduler.advance(500);
    EXPECT_EQ(platform.scheduler.pending(), 1) << "no side-menu view yet";

    EnvironmentData::instance().setSubmenuView(&submenu);
    platform.scheduler.advance(500);
    EXPECT_EQ(platform.scheduler.pending(), 0);
    EXPECT_EQ(submenu.property("backgroundColor").toString(), "#102030");
}

TEST_F(LoadStyle, OnlyAChangedTemplateLoadsAndRetriesDoNotPileUp)
{
    Configuration& config = Configuration::instance();
    QSignalSpy changed(&config, &Configuration::templateChanged);
    config.setTemplateName("dark");
    config.setTemplateName("dark");
    config.loadStyle();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(platform.scheduler.pending(), 1);
}

TEST(BaseManager, AuthHeaderIsBasicIdColonIdentifier)
{
    TestPlatform platform(false);
    Configuration::instance().setId(42);
    Configuration::instance().setIdentifier("com.tarvel.mobile.development");
    const auto [name, value] = BaseManager::getAuthHeader();
    EXPECT_EQ(name, "Authorization");
    EXPECT_EQ(value, "Basic " + QByteArray("42:com.tarvel.mobile.development").toBase64());
    EXPECT_EQ(value, "Basic NDI6Y29tLnRhcnZlbC5tb2JpbGUuZGV2ZWxvcG1lbnQ=");
}

TEST(EnvironmentData, OnlyTheFirstStartIndexCounts)
{
    TestPlatform platform(false);
    EnvironmentData& env = EnvironmentData::instance();
    EXPECT_EQ(env.startIndex(), -1);
    env.setStartIndex(2);
    env.setStartIndex(0);
    EXPECT_EQ(env.startIndex(), 2);
}

TEST(EnvironmentData, HidingTheAdvertisementCompletesStartUpOnce)
{
    TestPlatform platform(false);
    EnvironmentData& env = EnvironmentData::instance();
    QObject mainView;
    env.setMainView(&mainView);
    env.setStartIndex(3);
    QSignalSpy selected(&env, &EnvironmentData::selectTabRequested);
    QSignalSpy adChanged(&env, &EnvironmentData::adVisibleChanged);
    QSignalSpy complete(&env, &EnvironmentData::startupCompleteChanged);
    env.setAdVisible(true);
    EXPECT_EQ(mainView.property("state").toString(), "ad");
    EXPECT_FALSE(env.startupComplete());
    env.setAdVisible(false);
    env.setAdVisible(false);
    EXPECT_EQ(mainView.property("state").toString(), "normal");
    EXPECT_TRUE(env.startupComplete());
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(adChanged.count(), 3) << "announced also when unchanged";
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 3);
}

TEST(EnvironmentData, IsIOSOnlyForAnIPhoneSystem)
{
    struct Case { const char* os; bool ios; } cases[] = {
        {"iPhone OS 17", true}, {"IPHONE", true}, {"Android 14", false}, {"iPad OS", false}};
    for (const Case& c : cases) {
        TestPlatform platform(false);
        platform.system.os = c.os;
        EXPECT_EQ(EnvironmentData::instance().isIOS(), c.ios) << c.os;
    }
}

TEST(TarvelConstants, TheMajorVersionIsTheTextBeforeTheFirstDot)
{
    struct Case { const char* version; const char* imagebase; } cases[] = {
        {"2.3.1", "http://127.0.0.1:9/data/live/2/"},
        {"17", "http://127.0.0.1:9/data/live/17/"},
        {"3.", "http://127.0.0.1:9/data/live/3/"},
    };
    for (const Case& c : cases) {
        TestPlatform platform(false);
        platform.descriptor.appVersion = c.version;
        const TarvelConstants& k = TarvelConstants::instance();
        EXPECT_EQ(k.IMAGEBASE, c.imagebase) << c.version;
        EXPECT_EQ(k.ERRORBASE, QString(c.imagebase) + "api/applogs.json");
        EXPECT_EQ(k.APPLICATION, QString(c.imagebase) + "api/applications/");
        EXPECT_EQ(k.ISSUE_DETAILS, "http://127.0.0.1:9/data/leafdeck/api/issues/");
    }
}

TEST_F(LoadStyle, ATemplateNameThatWouldLeaveTheTemplatesFolderIsNeverRead)
{
    EnvironmentData::instance().setSubmenuView(&submenu);
    TestFiles::write(platform.folders.storage() + "/colors.json", R"({"submenubackgroundcolor":"#ff0000"})");
    for (const char* name : {"..", "../templates", "a/b", ""}) {
        Configuration::instance().setTemplateName(name);
        platform.scheduler.advance(1000);
        EXPECT_EQ(platform.scheduler.pending(), 0) << name;
        EXPECT_FALSE(submenu.property("backgroundColor").isValid()) << name;
    }
}
