#pragma once

#include "AppRun.h"
#include "DemoServerProcess.h"
#include "StoredFiles.h"

// The checks every fault ends with: whole files now, and a run without faults repairs.
class FaultChecks {
public:
    // What a run without faults stores on a fresh storage folder, made once per test binary.
    static const StoredFiles::Damage& cleanRunFiles();
    // Clears the faults, runs again and expects the stored files whole and complete.
    static AppRun::Outcome expectRepairedBy(const AppStorage& storage, const DemoServerProcess& server,
        double runFor = AppRun::RUN_SECONDS);
    // Requests the faults in force have met; a stalled request counts on arrival.
    static int faultHits(const DemoServerProcess& server);
};
