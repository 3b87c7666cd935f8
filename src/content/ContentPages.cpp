#include "content/ContentPages.h"

#include <algorithm>

namespace {
qint64 numberIn(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<qint64>() : 0;
}

void sortBy(Json& list, const char* key, bool newestFirst)
{
    std::stable_sort(list.begin(), list.end(), [&](const Json& a, const Json& b) {
        return newestFirst ? numberIn(a, key) > numberIn(b, key) : numberIn(a, key) < numberIn(b, key);
    });
}
}

Json ContentPages::articles(const ArticleManager::Articles& articles, const ArticleManager::Galleries& galleries,
    const ArticleManager::Videos& videos, const std::optional<QSet<QString>>& activeVideos,
    const ArticleManager::Sources& sources)
{
    Json news = Json::array();
    for (const auto& [id, article] : articles)
        if (article->complete())
            news.push_back(article->toObject());
    sortBy(news, "date", true);
    Json images = Json::array();
    for (const auto& [key, gallery] : galleries)
        if (gallery->complete())
            images.push_back(gallery->toObject());
    Json shown = Json::array();
    for (const auto& [key, video] : videos)
        if (video->complete() && (!activeVideos || activeVideos->contains(key)))
            shown.push_back(video->toObject());
    sortBy(shown, "ordering", false);
    Json articleSources = Json::array();
    for (const auto& source : sources)
        articleSources.push_back(source->toObject());
    return Json{{"data", Json{{"news", std::move(news)}, {"images", std::move(images)}, {"videos", std::move(shown)}}},
        {"articleSources", std::move(articleSources)}};
}

Json ContentPages::social(
    const ArticleManager::Feeds& feeds, const ArticleManager::FeedItems& items, const ArticleManager::Articles& articles)
{
    Json feedList = Json::array();
    for (const auto& [id, feed] : feeds)
        feedList.push_back(feed->toObject());
    Json itemList = Json::array();
    for (const auto& [key, item] : items)
        if (item->complete())
            itemList.push_back(item->toObject());
    if (itemList.size() > 2)
        for (const auto& [id, article] : articles)
            if (article->complete())
                itemList.push_back(article->toFeedObject());
    sortBy(itemList, "posted", true);
    return Json{{"feeds", std::move(feedList)}, {"items", std::move(itemList)}};
}
