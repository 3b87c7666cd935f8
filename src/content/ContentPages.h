#pragma once

#include "content/ArticleManager.h"
#include "content/JsonStream.h"

#include <QSet>

#include <optional>

// The two page files the pages read, written from the content store into a stream: the
// articles, the large part, straight from their records; the small records through their JSON.
class ContentPages {
public:
    // "articles.json": complete articles newest first, complete galleries, complete videos of the
    // active list (all of them when there is none) by "ordering", and the article sources.
    static void articles(JsonStream& out, const ArticleManager::Articles& articles, const ArticleManager::Galleries& galleries,
        const ArticleManager::Videos& videos, const std::optional<QSet<QString>>& activeVideos,
        const ArticleManager::Sources& sources);
    // "social.json": every feed and the complete items, with the complete articles mixed in when
    // more than two items are complete, newest first.
    static void social(JsonStream& out, const ArticleManager::Feeds& feeds, const ArticleManager::FeedItems& items,
        const ArticleManager::Articles& articles);
};
