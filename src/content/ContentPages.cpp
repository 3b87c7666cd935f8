/*
 * Turns one snapshot of the content store into the JSON of the articles page and of the social
 * page. The constructor does the filtering and sorting and keeps shared pointers to the chosen
 * records; the two writers then walk those lists and stream them out without going back to the
 * store. Social entries refer to articles by their position in the sorted news list, so that list
 * must not change once the entries are built.
 */
#include "content/ContentPages.h"

#include "content/ArticleManager.h"
#include "content/JsonStream.h"

#include <algorithm>

namespace {
template <class Records> void writeAll(JsonStream& out, const char* key, const Records& records)
{
    out.key(key).beginArray();
    for (const auto& record : records)
        out.json(record->toObject());
    out.endArray();
}
}

// hasSocial_ counts records before any filtering, so a single incomplete article is enough to make
// it true.
ContentPages::ContentPages(const ArticleManager& store)
    : sources_(store.articleSources()),
      hasSocial_(store.socialFeedItems().size() + store.articles().size() > 0)
{
    for (const auto& [id, article] : store.articles())
        if (article->complete())
            news_.push_back(article);
    std::stable_sort(news_.begin(), news_.end(), [](const auto& a, const auto& b) { return a->date() > b->date(); });
    for (const auto& [key, gallery] : store.images())
        if (gallery->complete())
            galleries_.push_back(gallery);
    // A list that is present but empty lets no video through, unlike a missing one.
    const auto& active = store.activeVideos();
    for (const auto& [key, video] : store.videos())
        if (video->complete() && (!active || active->contains(key)))
            videos_.push_back(video);
    std::stable_sort(
        videos_.begin(), videos_.end(), [](const auto& a, const auto& b) { return a->ordering() < b->ordering(); });
    for (const auto& [id, feed] : store.socialFeed())
        feeds_.push_back(feed);
    // Feed items, then the articles, each in the store's order; then newest first, stably. The
    // articles are taken newest first, which keeps equal dates in the store's order.
    std::vector<std::pair<qint64, Entry>> entries;
    // An item without a posting time counts as 0 and so sorts behind everything dated after the
    // epoch.
    for (const auto& [key, item] : store.socialFeedItems())
        if (item->complete())
            entries.emplace_back(item->posted().value_or(0), item);
    // Only feed items are in entries at this point: with 2 complete items no article is added,
    // with 3 items and 5 articles the page gets 8 entries.
    if (entries.size() > 2)
        for (size_t i = 0; i < news_.size(); ++i)
            entries.emplace_back(news_[i]->date(), i);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    items_.reserve(entries.size());
    for (auto& [posted, entry] : entries)
        items_.push_back(std::move(entry));
}

void ContentPages::articles(JsonStream& out) const
{
    out.beginObject().key("data").beginObject();
    out.key("news").beginArray();
    for (const auto& article : news_)
        article->writeObject(out);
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
        if (const auto* item = std::get_if<std::shared_ptr<const FeedItemData>>(&entry))
            out.json((*item)->toObject());
        else
            news_[std::get<size_t>(entry)]->writeFeedObject(out);
    }
    out.endArray();
    out.endObject();
}
