#include "FuzzPlatform.h"

#include "core/Json.h"
#include "templates/DataManager.h"

#include <cstdint>

// Any application data document: processing ends with a verdict and queues only what it can
// place (the jobs' own paths are fuzzed by the download address target).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    auto document = JsonText::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!document)
        return 0;
    DataManager::instance().processData(*document, "http://127.0.0.1:9/data/live/2/");
    platform.settle();
    return 0;
}
