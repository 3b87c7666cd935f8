#include "FuzzPlatform.h"

#include "bridge/AppCallDecoder.h"

#include <cstdint>

// Any text after the app-call prefix: the decoder answers a command object or nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    const QString address = "http://appcall/" + QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto command = AppCallDecoder::decode(address); command && command->is_discarded())
        __builtin_trap();
    platform.settle();
    return 0;
}
