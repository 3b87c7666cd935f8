#include "FuzzPlatform.h"

#include "core/Configuration.h"
#include "core/Json.h"
#include "magazines/NewsstandDataManager.h"

#include <QFile>

#include <cstdint>

namespace {

// The stored newsstand, if any, is the list the pages read: an object with an issue list.
void checkStoredNewsstand()
{
    QFile file(NewsstandDataManager::file());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        __builtin_trap();
    const auto json = JsonText::parse(file.readAll());
    if (!json || !json->is_object() || !json->contains("newsstand") || !(*json)["newsstand"].is_object()
        || !(*json)["newsstand"].contains("issues") || !(*json)["newsstand"]["issues"].is_array())
        __builtin_trap();
}

}

// Any newsstand answer: the refresh stays planned, only a list with issues is stored, and the
// covers it queues stay inside the storage folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    Configuration::instance().setId(7);
    platform.network().answer("/newsstands/7.json", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    NewsstandDataManager::instance().update();
    platform.settle();
    if (platform.scheduler().pending() != 1)
        __builtin_trap();
    checkStoredNewsstand();
    platform.checkNothingEscaped();
    return 0;
}
