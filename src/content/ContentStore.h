#pragma once

#include "content/ArticleManager.h"

#include <optional>

// The layout of the content store file: seven values one after the other.
class ContentStore {
public:
    // The records are shared, not copied: they are never changed once stored.
    struct Values {
        ArticleManager::Articles articles;
        ArticleManager::Galleries galleries;
        ArticleManager::Videos videos;
        std::optional<qint64> lastUpdate;
        ArticleManager::Feeds feeds;
        ArticleManager::FeedItems feedItems;
        ArticleManager::Sources sources;
    };
    // Each value that could be read; the last-update time holds nothing inside when none was stored.
    struct Read {
        std::optional<ArticleManager::Articles> articles;
        std::optional<ArticleManager::Galleries> galleries;
        std::optional<ArticleManager::Videos> videos;
        std::optional<std::optional<qint64>> lastUpdate;
        std::optional<ArticleManager::Feeds> feeds;
        std::optional<ArticleManager::FeedItems> feedItems;
        std::optional<ArticleManager::Sources> sources;
    };

    static QByteArray write(const Values& values);
    static Read read(const ObjectSerializer& serializer, QByteArrayView bytes);
};
