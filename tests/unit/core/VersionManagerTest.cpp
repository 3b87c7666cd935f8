#include "TestPlatform.h"

#include "core/VersionManager.h"

#include <gtest/gtest.h>

TEST(VersionManager, ComparesPartByPartAsNumbers)
{
    struct Case { const char* app; const char* given; VersionManager::Result expected; } cases[] = {
        {"2.3.1", "2.3.1", VersionManager::SAME},
        {"2.3.1", "2", VersionManager::SAME},
        {"2.3.1", "3", VersionManager::NEWER},
        {"2.3.1", "2.4", VersionManager::NEWER},
        {"2.3.1", "2.3.0", VersionManager::OLDER},
        {"2.3.1", "1.9.9", VersionManager::OLDER},
        {"2.3.1", "2.3.2", VersionManager::NEWER},
        {"9.9.9", "10.0.0", VersionManager::NEWER},  // numbers, not text
        {"10.0.0", "9.9.9", VersionManager::OLDER},
        {"2.3.1", "2.3.x", VersionManager::SAME},    // a part without digits decides nothing
        {"2.3.1", "x.4", VersionManager::NEWER},     // ... and the next part still counts
        {"2.3.1", "2.3.1b", VersionManager::SAME},   // leading digits only
        {"2.3.1", "2.3.1.7", VersionManager::SAME},  // a fourth part is not compared
        {"2.3.1", "", VersionManager::SAME},
        {"2", "2.0.0", VersionManager::SAME},        // the app's missing parts count as 0
        {"2", "2.0.1", VersionManager::NEWER},
        {"2.beta", "2.0.0", VersionManager::SAME},
        {"2.3.1", "99999999999.0", VersionManager::NEWER}, // too big for an int, still greater
    };
    for (const Case& c : cases) {
        TestPlatform platform(false);
        platform.descriptor.appVersion = c.app;
        EXPECT_EQ(VersionManager::instance().checkVersion(c.given), c.expected) << c.app << " vs " << c.given;
    }
}

TEST(VersionManager, TakesTheAppsVersionOnce)
{
    TestPlatform platform(false);
    EXPECT_EQ(VersionManager::instance().checkVersion("2.3.1"), VersionManager::SAME);
    platform.descriptor.appVersion = "3.0.0";
    EXPECT_EQ(VersionManager::instance().checkVersion("2.3.1"), VersionManager::SAME);
}
