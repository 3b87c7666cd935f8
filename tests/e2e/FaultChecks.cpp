/*
 * Compares what a run leaves on disk after a fault with the files of a fault-free run, and reads
 * from the server how often its faults were met.
 */
#include "FaultChecks.h"

#include <gtest/gtest.h>

const StoredFiles::Damage& FaultChecks::cleanRunFiles()
{
    // The first call pays for a whole run; its own server keeps the caller's faults out of the
    // reference.
    static const StoredFiles::Damage files = [] {
        DemoServerProcess server;
        AppStorage storage(server.origin());
        AppRun::toEnd(storage);
        return StoredFiles::under(storage.path());
    }();
    return files;
}

AppRun::Outcome FaultChecks::expectRepairedBy(const AppStorage& storage, const DemoServerProcess& server, double runFor)
{
    server.clearFaults();
    const AppRun::Outcome repair = AppRun::toEnd(storage, runFor);
    EXPECT_EQ(repair.exitCode, 0) << "the run after the fault";
    StoredFiles::expectHolds(StoredFiles::under(storage.path()), cleanRunFiles(), "after a run without faults");
    return repair;
}

int FaultChecks::faultHits(const DemoServerProcess& server)
{
    const auto [status, body] = server.call("GET", "/admin/faults");
    int hits = 0;
    // An unreadable or failed answer counts as 0 hits, so a polling caller simply asks again.
    if (const auto json = JsonText::parse(body); json && status == 200)
        for (const Json& fault : (*json)["faults"])
            hits += fault.value("hits", 0);
    return hits;
}
