#include "FuzzPlatform.h"

#include "core/SafePath.h"
#include "downloads/DownloadJob.h"

#include <cstdint>

// Any address, owner id and file name: a job's local file is nothing or inside the storage folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* types[] = {DownloadJob::ARTICLE, DownloadJob::GALERYIMAGE, DownloadJob::VIDEO,
        DownloadJob::FEEDITEM, DownloadJob::COVER, DownloadJob::DOWNLOADS, DownloadJob::ADVERTISEMENT,
        DownloadJob::ICONS, DownloadJob::SYSTEM, DownloadJob::DEFAULT, DownloadJob::TEMPLATE};
    if (size < 1)
        return 0;
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    // Input: type selector byte, then address, owner id and file name split at newlines.
    const QStringList parts = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\n');
    const QString type = types[data[0] % (sizeof types / sizeof *types)];
    DownloadJob job(parts.value(0), type, parts.value(1), parts.value(2));
    if (!job.local().isEmpty() && !SafePath::isInside(platform.storage(), job.local()))
        __builtin_trap();
    return 0;
}
