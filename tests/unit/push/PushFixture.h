/*
 * Puts a fake platform and a local HTTP server under the notification service, so topic lists come
 * from canned answers while registrations, taps and topic requests go through the fake push
 * service. The constructor sets the server and sender id first. Init is left to each test or
 * derived fixture.
 */
#pragma once

#include "CannedHttpServer.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "accounts/UserManager.h"
#include "bridge/HTMLView.h"
#include "bridge/WebViewManager.h"
#include "core/Configuration.h"
#include "core/EnvironmentData.h"
#include "push/PushNotificationService.h"
#include "templates/HTMLManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The notification service on the fake push service, with canned topic-list answers.
class PushFixture : public ::testing::Test {
protected:
    TestPlatform platform;
    CannedHttpServer server;

    PushFixture()
    {
        platform.useServer(server.origin());
        platform.settings.cloudMessaging.senderId = "123456789012";
        Configuration::instance().setCustomPush("Stay up to date with the news of the game.");
    }

    PushNotificationService& service() { return PushNotificationService::instance(); }

    static Json topics() { return Json::parse(R"([{"topic":"news","defaulttopic":true},{"topic":"events","defaulttopic":false}])"); }

    // A page view on screen, as the shell would put it there.
    HTMLView* pageOnScreen(const Json& viewData = Json{{"data", "home"}})
    {
        views.push_back(std::make_unique<HTMLView>(viewData));
        views.back()->addedToStage();
        return views.back().get();
    }
    // The first address the newest web view was given, empty if there is none.
    QString lastLoad() const { return platform.webViews.last() ? platform.webViews.last()->loads.value(0) : QString(); }

    // Declared last, so the views are destroyed before the server and the platform.
    std::vector<std::unique_ptr<HTMLView>> views;
};
