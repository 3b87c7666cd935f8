#include "FuzzPlatform.h"

#include "content/ArticleManager.h"
#include "core/Configuration.h"
#include "core/Json.h"
#include "downloads/DownloadJob.h"

#include <cstdint>

namespace {

// Two stored articles of source 1 whose images are gone, so loading the store asks for them again.
const char* const StoredList = R"({"activesources": [1], "articles": [
 {"id": 1, "articlesource_id": 1, "headline": "Season three begins", "date": 1765005000,
  "images": {"main": "http://127.0.0.1:9/data/live/2/images/season-three.png"},
  "main": "<p><img src=\"http://127.0.0.1:9/data/live/2/images/map-north.png\"></p>"},
 {"id": 2, "articlesource_id": 1, "headline": "Patch notes", "date": 1765004000,
  "images": {"main": "http://127.0.0.1:9/data/live/2/images/patch.png"}, "main": "<p>Fixes.</p>"}]})";

void storeTwoIncompleteArticles(ArticleManager& manager)
{
    manager.processArticles(StoredList);
    for (const char* id : {"1", "2"})
        manager.markComplete(DownloadJob::ARTICLE, id);
    manager.save();
}

}

// Any answer to the reload of articles whose files went missing: the reload adds and removes no
// article, each stays under its own id, and the store writes and reads back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    Configuration::instance().setId(2);
    ArticleManager& manager = ArticleManager::instance();
    storeTwoIncompleteArticles(manager);
    platform.network().answer("/articles/2.json", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    manager.load();
    platform.settle();
    if (manager.articles().size() != 2)
        __builtin_trap();
    for (const auto& [id, article] : manager.articles())
        if (article->id() != id)
            __builtin_trap();
    const QByteArray stored = manager.storeBytes();
    ArticleManager reread;
    reread.restore(stored);
    if (reread.storeBytes() != stored)
        __builtin_trap();
    platform.checkNothingEscaped();
    return 0;
}
