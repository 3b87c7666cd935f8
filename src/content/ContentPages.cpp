#include "content/ContentPages.h"

#include "content/ArticleManager.h"
#include "content/JsonStream.h"

#include <algorithm>

namespace {
std::vector<ArticleData> completeNewestFirst(const ArticleManager::Articles& articles)
{
    std::vector<const ArticleData*> complete;
    for (const auto& [id, article] : articles)
        if (article->complete())
            complete.push_back(article.get());
    std::stable_sort(complete.begin(), complete.end(), [](const auto* a, const auto* b) { return a->date() > b->date(); });
    std::vector<ArticleData> out;
    out.reserve(complete.size());
    for (const ArticleData* article : complete)
        out.push_back(*article);
    return out;
}

void writeAll(JsonStream& out, const char* key, const std::vector<Json>& objects)
{
    out.key(key).beginArray();
    for (const Json& object : objects)
        out.json(object);
    out.endArray();
}
}

ContentPages::ContentPages(const ArticleManager& store)
    : news_(completeNewestFirst(store.articles())),
      hasSocial_(store.socialFeedItems().size() + store.articles().size() > 0)
{
    for (const auto& [key, gallery] : store.images())
        if (gallery->complete())
            galleries_.push_back(gallery->toObject());
    std::vector<const VideoData*> shown;
    const auto& active = store.activeVideos();
    for (const auto& [key, video] : store.videos())
        if (video->complete() && (!active || active->contains(key)))
            shown.push_back(video.get());
    std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) { return a->ordering() < b->ordering(); });
    for (const VideoData* video : shown)
        videos_.push_back(video->toObject());
    for (const auto& source : store.articleSources())
        sources_.push_back(source->toObject());
    for (const auto& [id, feed] : store.socialFeed())
        feeds_.push_back(feed->toObject());
    // Feed items, then the articles, each in the store's order; then newest first, stably. The
    // articles are taken newest first, which keeps equal dates in the store's order.
    std::vector<std::pair<qint64, Entry>> entries;
    for (const auto& [key, item] : store.socialFeedItems())
        if (item->complete())
            entries.emplace_back(item->posted().value_or(0), item->toObject());
    if (entries.size() > 2)
        for (size_t i = 0; i < news_.size(); ++i)
            entries.emplace_back(news_[i].date(), i);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    items_.reserve(entries.size());
    for (auto& [posted, entry] : entries)
        items_.push_back(std::move(entry));
}

void ContentPages::articles(JsonStream& out) const
{
    out.beginObject().key("data").beginObject();
    out.key("news").beginArray();
    for (const ArticleData& article : news_)
        article.writeObject(out);
    out.endArray();
    writeAll(out, "images", galleries_);
    writeAll(out, "videos", videos_);
    out.endObject();
    writeAll(out, "articleSources", sources_);
    out.endObject();
}

void ContentPages::social(JsonStream& out) const
{
    out.beginObject();
    writeAll(out, "feeds", feeds_);
    out.key("items").beginArray();
    for (const Entry& entry : items_) {
        if (const auto* item = std::get_if<Json>(&entry))
            out.json(*item);
        else
            news_[std::get<size_t>(entry)].writeFeedObject(out);
    }
    out.endArray();
    out.endObject();
}
