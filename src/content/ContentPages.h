#pragma once

#include "content/ArticleManager.h"
#include "core/Json.h"

#include <QSet>

#include <optional>

// The two page files the pages read, built from the content store.
class ContentPages {
public:
    // "articles.json": complete articles newest first, complete galleries, complete videos of the
    // active list (all of them when there is none) by "ordering", and the article sources.
    static Json articles(const ArticleManager::Articles& articles, const ArticleManager::Galleries& galleries,
        const ArticleManager::Videos& videos, const std::optional<QSet<QString>>& activeVideos,
        const ArticleManager::Sources& sources);
    // "social.json": every feed and the complete items, with the complete articles mixed in when
    // more than two items are complete, newest first.
    static Json social(const ArticleManager::Feeds& feeds, const ArticleManager::FeedItems& items,
        const ArticleManager::Articles& articles);
};
