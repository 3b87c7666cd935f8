#pragma once

#include "FakeAppDescriptor.h"
#include "FakePushService.h"
#include "FakeSystemServices.h"
#include "FakeWebViewFactory.h"
#include "ManualScheduler.h"
#include "MemoryNetwork.h"
#include "RecordingDialogs.h"

#include "platform/AppContext.h"
#include "core/BuildSettings.h"
#include "platform/Folders.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// One AppContext with port doubles for a fuzz run. Requests through the app's HttpClient are
// answered from memory (404 unless a target gives a body), so a target drives the app's own
// request paths; the download queues' own clients meet a closed loopback port and fail at once.
// Storage is a temporary folder that every target checks nothing escaped from.
class FuzzPlatform {
public:
    static FuzzPlatform& get(); // made on first use, lives for the process
    // A fresh context for one input, so no state carries from one input to the next; it starts
    // with an empty storage folder.
    std::unique_ptr<AppContext> freshContext();
    QString storage() const { return root_.path() + "/storage"; }
    QString install() const { return root_.path() + "/install"; }
    // The network, port doubles and virtual clock of the latest fresh context.
    MemoryNetwork& network() const { return *network_; }
    ManualScheduler& scheduler() const { return *scheduler_; }
    RecordingDialogs& dialogs() const { return *dialogs_; }
    FakePushService& push() const { return *push_; }
    FakeWebViewFactory& webViews() const { return *webViews_; }
    // Runs the event loop until no answer is on its way, nothing is queued and busy (if given)
    // is false; a bounded number of passes, so a loop that never ends shows as a timeout.
    void settle(const std::function<bool()>& busy = {});
    // Traps unless every file under the root of the temporary folder lies in storage or install.
    void checkNothingEscaped() const;
    // Traps unless the file is missing or parses as a JSON object.
    static void checkJsonObject(const QString& file);

private:
    FuzzPlatform();
    QTemporaryDir root_;
    MemoryNetwork* network_ = nullptr;
    ManualScheduler* scheduler_ = nullptr;
    RecordingDialogs* dialogs_ = nullptr;
    FakePushService* push_ = nullptr;
    FakeWebViewFactory* webViews_ = nullptr;
};
