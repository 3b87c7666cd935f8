#include "FuzzPlatform.h"

#include "content/ArticleManager.h"
#include "core/Json.h"

#include <cstdint>

// Any server list, as any of the four content lists, merged twice into one store: merging ends,
// and the store it leaves writes and reads back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QString (ArticleManager::*const processors[])(const Json&) = {
        &ArticleManager::processVideo, &ArticleManager::processGalleries, &ArticleManager::processSocial};
    if (size < 1)
        return 0;
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    ArticleManager& manager = ArticleManager::instance();
    // The article list is read from its text by a reader of its own.
    if (data[0] % 4 == 0) {
        manager.processArticles(text);
        manager.processArticles(text);
    } else if (const auto list = JsonText::parse(text)) {
        const auto process = processors[data[0] % 4 - 1];
        (manager.*process)(*list);
        (manager.*process)(*list);
    }
    const QByteArray stored = manager.storeBytes();
    ArticleManager reread;
    reread.restore(stored);
    if (reread.storeBytes() != stored)
        __builtin_trap();
    platform.settle();
    return 0;
}
