#include "FuzzPlatform.h"

#include "content/ObjectSerializer.h"
#include "core/AtomicFile.h"
#include "core/SafePath.h"
#include "templates/HTMLManager.h"
#include "templates/PackageFile.h"
#include "templates/PackageManager.h"

#include <QDir>

#include <cstdint>

namespace {

// The install folder ships one older template, so a server list can supersede it.
void shipOneTemplate(const FuzzPlatform& platform)
{
    static bool shipped = false;
    if (shipped)
        return;
    shipped = true;
    AtomicFile::write(platform.install() + "/html/package.json",
        R"({"files": [{"name": "home.html", "version": 1, "type": "html", "path": "/"}]})");
    AtomicFile::write(platform.install() + "/html/home.html", "<p>shipped</p>");
}

// "packages.tvk" reads back as one map of records, each under its own name, each one named.
void checkStoreRereads(const PackageManager& manager)
{
    const auto bytes = AtomicFile::read(manager.storeFile());
    if (!bytes)
        __builtin_trap();
    ObjectSerializer types;
    types.registerType<PackageFile>();
    const auto values = types.read(*bytes, 1);
    const auto* map = values[0] ? values[0]->as<SerialValue::Map>() : nullptr;
    if (!map)
        __builtin_trap();
    for (const auto& [name, value] : *map) {
        const auto record = value.record<PackageFile>();
        if (!record || record->name != name || !SafePath::isSafeElement(name) || !manager.fileAvailable(name))
            __builtin_trap();
    }
}

}

// Any package list from the server, its files answered with a small template: the sync ends,
// its store reads back, and writing the new templates stays inside the working copy.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlatform& platform = FuzzPlatform::get();
    shipOneTemplate(platform);
    auto context = platform.freshContext();
    platform.network().answer("/package/package.json", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    platform.network().answer("/package/files/", "<p>from the server</p>");
    PackageManager& manager = PackageManager::instance();
    manager.init();
    platform.settle();
    if (!manager.isComplete())
        __builtin_trap();
    checkStoreRereads(manager);
    QDir().mkpath(HTMLManager::instance().working());
    manager.createNew();
    platform.checkNothingEscaped();
    return 0;
}
