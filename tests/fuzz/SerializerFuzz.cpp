#include "FuzzPlatform.h"

#include "content/ObjectSerializer.h"

#include <cstdint>

// Any bytes as a store file: reading ends, never crashes, and what it read writes again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlatform::get();
    ObjectSerializer serializer;
    const auto values = serializer.read(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), 64);
    SerialValue::List readable;
    for (const auto& v : values)
        if (v)
            readable.push_back(*v);
    const QByteArray again = ObjectSerializer::write(readable);
    // A value that was read must survive a round trip (compared as bytes: NaN is not == NaN).
    SerialValue::List reread;
    for (const auto& v : serializer.read(again, int(readable.size())))
        if (v)
            reread.push_back(*v);
    if (reread.size() != readable.size() || ObjectSerializer::write(reread) != again)
        __builtin_trap();
    return 0;
}
