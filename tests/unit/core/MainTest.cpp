#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/Configuration.h"
#include "core/DialogCodes.h"
#include "core/EnvironmentData.h"
#include "core/KeyManager.h"
#include "core/LocalContentManager.h"
#include "core/Main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
constexpr qint64 MB = 1024 * 1024;
}

class StartUp : public ::testing::Test {
protected:
    TestPlatform platform;
    Main& main = Main::instance();
    QSignalSpy steps{&main, &Main::step};
    QSignalSpy datarun{&main, &Main::datarunRequested};

    QStringList reached() const
    {
        QStringList names;
        for (const auto& args : steps)
            names << args.at(0).toString();
        return names;
    }
    int diskAlerts() const
    {
        int n = 0;
        for (const auto& e : platform.dialogs.ofKind("alert"))
            n += e.id == DialogCodes::DISK_FULL;
        return n;
    }
    void completeStartUp()
    {
        main.applicationCompleteHandler();
        EnvironmentData::instance().setAdVisible(false);
    }
};

TEST_F(StartUp, BringsUpTheServicesInOrderThenRunsTheChainThenThePushService)
{
    QSignalSpy push(&KeyManager::instance(), &KeyManager::pushServiceStarting);
    EXPECT_TRUE(main.preinitializeHandler());
    EXPECT_EQ(platform.application.started, KeyManager::SERVICES);
    EXPECT_EQ(KeyManager::SERVICES.first(), "cloudMessaging");
    EXPECT_EQ(KeyManager::SERVICES.last(), "webView");
    EXPECT_EQ(reached(), QStringList({"services", "diskCheck", "preinit", "contentSeed", "packageSync"}));
    EXPECT_EQ(Configuration::instance().identifier(), "com.tarvel.mobile.demo");
    EXPECT_TRUE(main.preinitDone());
    EXPECT_EQ(push.count(), 1);
    EXPECT_EQ(platform.application.exitCode, -1);
}

TEST_F(StartUp, AFailingServiceEndsTheAppWith666)
{
    struct Case { const char* failing; const char* throwing; } cases[] = {{"dialogs", ""}, {"", "cloudMessaging"}, {"webView", ""}};
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.application.failing = c.failing;
        fresh.application.throwing = c.throwing;
        QSignalSpy push(&KeyManager::instance(), &KeyManager::pushServiceStarting);
        EXPECT_FALSE(Main::instance().preinitializeHandler());
        EXPECT_EQ(fresh.application.exitCode, 666) << c.failing << c.throwing;
        EXPECT_EQ(fresh.application.started.last(), QString(c.failing) + c.throwing) << "no service after the failed one";
        EXPECT_FALSE(Main::instance().preinitDone());
        EXPECT_EQ(push.count(), 0);
    }
}

TEST_F(StartUp, AnErrorInTheContentSeedingEndsTheAppWith666)
{
    TestFiles::write(platform.folders.install() + "/content/images/a.png", "png");
    // A plain file stands where the copy is made, so the seeding cannot make its folder.
    TestFiles::write(platform.folders.storage() + "/content.seeding", "not a folder");
    EXPECT_FALSE(main.preinitializeHandler());
    EXPECT_EQ(platform.application.exitCode, 666);
    EXPECT_FALSE(reached().contains("packageSync"));
}

TEST_F(StartUp, TheDiskCheckRoundsToWholeMegabytesAndNeedsMoreThanFifty)
{
    struct Case { qint64 bytes; bool passes; } cases[] = {
        {50 * MB, false}, {50 * MB + MB / 2 - 1, false}, {50 * MB + MB / 2, true}, {51 * MB, true},
        {49 * MB + MB / 2, false}, {0, false}, {-1, true}};
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.system.free = c.bytes;
        Main::instance().preinitializeHandler();
        EXPECT_EQ(Main::instance().preinitDone(), c.passes) << c.bytes;
        const auto* alert = fresh.dialogs.lastAlert(DialogCodes::DISK_FULL);
        EXPECT_EQ(alert == nullptr, c.passes) << c.bytes;
        if (alert) {
            EXPECT_EQ(alert->title, "Warning!");
            EXPECT_TRUE(alert->message.startsWith("Tarvel needs a minimum free disk-space of 50 MB"));
        }
        EXPECT_EQ(fresh.application.exitCode, -1);
    }
}

TEST_F(StartUp, ABlockedStartGoesOnFromPreinitOnceAnActivationFindsSpace)
{
    platform.system.free = 10 * MB;
    main.preinitializeHandler();
    main.applicationCompleteHandler();
    EXPECT_FALSE(main.preinitDone());
    EXPECT_FALSE(reached().contains("packageSync"));

    platform.application.activate();
    EXPECT_EQ(diskAlerts(), 1) << "the alert on screen is not stacked again";
    platform.dialogs.answer(DialogCodes::DISK_FULL, 0);
    platform.application.activate();
    EXPECT_EQ(diskAlerts(), 2) << "closed, it comes again at the next activation";
    platform.system.free = 100 * MB;
    platform.application.activate();
    platform.application.activate();
    EXPECT_TRUE(main.preinitDone());
    EXPECT_EQ(reached().count("preinit"), 1);
    EXPECT_EQ(reached().count("packageSync"), 1);
    EXPECT_EQ(diskAlerts(), 2);
}

TEST_F(StartUp, AnActivationBeforeCompletionAttachesNothing)
{
    main.preinitializeHandler();
    platform.application.activate();
    EXPECT_EQ(reached().count("diskCheck"), 1) << "the activation handler is attached once the views exist";
}

TEST_F(StartUp, ADataRunStartsOnActivationOnlyAfterStartUpWithAKnownApplication)
{
    main.preinitializeHandler();
    main.applicationCompleteHandler();
    platform.application.activate();
    EXPECT_EQ(datarun.count(), 0) << "start-up not complete";

    EnvironmentData::instance().setAdVisible(false);
    platform.application.activate();
    EXPECT_EQ(datarun.count(), 0) << "application id still 0";

    Configuration::instance().setId(7);
    platform.application.activate();
    EXPECT_EQ(datarun.count(), 1);

    platform.system.free = 50 * MB;
    platform.application.activate();
    EXPECT_EQ(datarun.count(), 2) << "even when that activation shows the disk-full alert";
    EXPECT_EQ(diskAlerts(), 1);
}

TEST_F(StartUp, GoingToTheBackgroundDismissesTheWaitDialog)
{
    platform.application.deactivate();
    const auto dismissed = platform.dialogs.ofKind("dismiss");
    ASSERT_EQ(dismissed.size(), 1);
    EXPECT_EQ(dismissed[0].id, DialogCodes::WAIT);
}

TEST_F(StartUp, TheSideMenuTakesSeventyPercentOfTheWindow)
{
    main.addedToStageHandler(1000);
    EXPECT_DOUBLE_EQ(EnvironmentData::instance().subnaviWidth(), 700);
}

class ContentSeed : public ::testing::Test {
protected:
    TestPlatform platform;
    QString seed() const { return platform.folders.install() + "/content"; }
    QString stored() const { return LocalContentManager::instance().folder(); }
};

TEST_F(ContentSeed, CopiesTheInstallFolderAtTheFirstLaunchOnly)
{
    TestFiles::write(seed() + "/images/icon/home.png", "icon");
    TestFiles::write(seed() + "/data.json", "{}");
    LocalContentManager::instance().check();
    EXPECT_EQ(TestFiles::read(stored() + "/images/icon/home.png"), "icon");
    EXPECT_EQ(TestFiles::read(stored() + "/data.json"), "{}");
    EXPECT_FALSE(TestFiles::exists(stored() + ".seeding"));
    EXPECT_TRUE(platform.system.excluded.contains(stored()));

    TestFiles::write(seed() + "/new.json", "1");
    TestFiles::write(seed() + "/data.json", "changed");
    LocalContentManager::instance().check();
    EXPECT_FALSE(TestFiles::exists(stored() + "/new.json"));
    EXPECT_EQ(TestFiles::read(stored() + "/data.json"), "{}");
}

TEST_F(ContentSeed, AnInterruptedSeedingIsRedoneWhole)
{
    TestFiles::write(seed() + "/a.json", "a");
    TestFiles::write(stored() + ".seeding/half.json", "");
    LocalContentManager::instance().check();
    EXPECT_EQ(TestFiles::read(stored() + "/a.json"), "a");
    EXPECT_FALSE(TestFiles::exists(stored() + "/half.json"));
}

TEST_F(ContentSeed, WithoutAnInstallFolderNothingIsMade)
{
    QDir(seed()).removeRecursively();
    LocalContentManager::instance().check();
    EXPECT_FALSE(TestFiles::exists(stored()));
}

TEST_F(ContentSeed, AFailedCopyThrows)
{
    TestFiles::write(seed() + "/a.json", "a");
    TestFiles::write(stored() + ".seeding", "not a folder");
    EXPECT_THROW(LocalContentManager::instance().check(), std::runtime_error);
    EXPECT_FALSE(TestFiles::exists(stored()));
}
