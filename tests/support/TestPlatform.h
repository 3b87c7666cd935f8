#pragma once

#include "FakeAppDescriptor.h"
#include "FakeNativeApplication.h"
#include "FakePushService.h"
#include "FakeSystemServices.h"
#include "FakeWebViewFactory.h"
#include "ManualScheduler.h"
#include "MemorySecureStore.h"
#include "RecordingDialogs.h"
#include "RecordingVideoPlayer.h"
#include "TestFolders.h"

#include "platform/AppContext.h"
#include "core/BuildSettings.h"

#include <functional>

// A fresh AppContext with a test double for every port. Declare it first in a test so it
// outlives the managers the test makes.
class TestPlatform {
public:
    explicit TestPlatform(bool copyBundle = true);

    AppContext context;
    ManualScheduler& scheduler;
    RecordingDialogs& dialogs;
    FakeSystemServices& system;
    FakeAppDescriptor& descriptor;
    TestFolders& folders;
    FakeNativeApplication& application;
    BuildSettings& settings;
    FakeWebViewFactory& webViews;
    RecordingVideoPlayer& video;
    MemorySecureStore& secrets;
    FakePushService& push;

    // Points the three servers at a demo server's origin ("http://127.0.0.1:PORT").
    void useServer(const QString& origin);
};

// Processes Qt events (network answers, queued signals) until done() or the real timeout.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Processes Qt events for a while of real time.
void spinFor(int ms);
