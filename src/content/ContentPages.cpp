#include "content/ContentPages.h"

#include <algorithm>
#include <variant>
#include <vector>

namespace {
std::vector<const ArticleData*> completeNewestFirst(const ArticleManager::Articles& articles)
{
    std::vector<const ArticleData*> out;
    for (const auto& [id, article] : articles)
        if (article->complete())
            out.push_back(article.get());
    std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->date() > b->date(); });
    return out;
}
}

void ContentPages::articles(JsonStream& out, const ArticleManager::Articles& articles, const ArticleManager::Galleries& galleries,
    const ArticleManager::Videos& videos, const std::optional<QSet<QString>>& activeVideos,
    const ArticleManager::Sources& sources)
{
    out.beginObject().key("data").beginObject();
    out.key("news").beginArray();
    for (const ArticleData* article : completeNewestFirst(articles))
        article->writeObject(out);
    out.endArray();
    out.key("images").beginArray();
    for (const auto& [key, gallery] : galleries)
        if (gallery->complete())
            out.json(gallery->toObject());
    out.endArray();
    std::vector<const VideoData*> shown;
    for (const auto& [key, video] : videos)
        if (video->complete() && (!activeVideos || activeVideos->contains(key)))
            shown.push_back(video.get());
    std::stable_sort(
        shown.begin(), shown.end(), [](const auto* a, const auto* b) { return a->ordering() < b->ordering(); });
    out.key("videos").beginArray();
    for (const VideoData* video : shown)
        out.json(video->toObject());
    out.endArray();
    out.endObject();
    out.key("articleSources").beginArray();
    for (const auto& source : sources)
        out.json(source->toObject());
    out.endArray();
    out.endObject();
}

void ContentPages::social(JsonStream& out, const ArticleManager::Feeds& feeds, const ArticleManager::FeedItems& items,
    const ArticleManager::Articles& articles)
{
    out.beginObject().key("feeds").beginArray();
    for (const auto& [id, feed] : feeds)
        out.json(feed->toObject());
    out.endArray();
    // Feed items, then the articles, each in the store's order; then newest first, stably.
    using Entry = std::pair<qint64, std::variant<const FeedItemData*, const ArticleData*>>;
    std::vector<Entry> entries;
    for (const auto& [key, item] : items)
        if (item->complete())
            entries.emplace_back(item->posted().value_or(0), item.get());
    if (entries.size() > 2)
        for (const auto& [id, article] : articles)
            if (article->complete())
                entries.emplace_back(article->date(), article.get());
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first > b.first; });
    out.key("items").beginArray();
    for (const auto& [posted, entry] : entries) {
        if (const auto* item = std::get_if<const FeedItemData*>(&entry))
            out.json((*item)->toObject());
        else
            std::get<const ArticleData*>(entry)->writeFeedObject(out);
    }
    out.endArray();
    out.endObject();
}
