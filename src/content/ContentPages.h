#pragma once

#include "content/ArticleData.h"
#include "content/ArticleSourceData.h"
#include "content/FeedData.h"
#include "content/FeedItemData.h"
#include "content/GalleryData.h"
#include "content/VideoData.h"

#include <memory>
#include <variant>
#include <vector>

class ArticleManager;
class JsonStream;

// What the two page files show, taken from the content store at one moment on the UI thread, so
// that they can be written on another thread while the store changes: the records themselves,
// which the store never changes once stored, chosen and ordered.
class ContentPages {
public:
    explicit ContentPages(const ArticleManager& store);

    // "articles.json": complete articles newest first, complete galleries, complete videos of the
    // active list (all of them when there is none) by "ordering", and the article sources.
    void articles(JsonStream& out) const;
    // "social.json" is made once the store holds feed items or articles.
    bool hasSocial() const { return hasSocial_; }
    // Every feed and the complete items, with the complete articles mixed in when more than two
    // items are complete, newest first.
    void social(JsonStream& out) const;

private:
    // A social entry: a feed item, or the index of an article in news_.
    using Entry = std::variant<std::shared_ptr<const FeedItemData>, size_t>;

    std::vector<std::shared_ptr<const ArticleData>> news_;
    std::vector<std::shared_ptr<const GalleryData>> galleries_;
    std::vector<std::shared_ptr<const VideoData>> videos_;
    std::vector<std::shared_ptr<const ArticleSourceData>> sources_;
    std::vector<std::shared_ptr<const FeedData>> feeds_;
    std::vector<Entry> items_;
    bool hasSocial_ = false;
};
