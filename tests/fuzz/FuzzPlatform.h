#pragma once

#include "FakeAppDescriptor.h"
#include "FakeSystemServices.h"
#include "ManualScheduler.h"
#include "RecordingDialogs.h"

#include "core/AppContext.h"
#include "core/BuildSettings.h"
#include "platform/Folders.h"

#include <QTemporaryDir>

#include <memory>

// One AppContext with port doubles for a fuzz run. Servers point at a closed loopback port so
// that reports a target triggers fail at once; storage is a temporary folder that every
// target checks nothing escaped from.
class FuzzPlatform {
public:
    static FuzzPlatform& get(); // made on first use, lives for the process
    // A fresh context for one input, so no state carries from one input to the next.
    std::unique_ptr<AppContext> freshContext();
    QString storage() const { return root_.path() + "/storage"; }
    QString install() const { return root_.path() + "/install"; }
    // Drains pending network answers and queued signals.
    static void settle();

private:
    FuzzPlatform();
    QTemporaryDir root_;
};
