#pragma once

#include "content/ArticleData.h"
#include "core/Json.h"

#include <variant>
#include <vector>

class ArticleManager;
class JsonStream;

// What the two page files show, taken from the content store at one moment on the UI thread, so
// that they can be written on another thread while the store's records change. The articles, the
// large part, are copied as records and written straight from them; the small records are taken
// as their JSON.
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
    // A social entry: a feed item's JSON, or the index of an article in news_.
    using Entry = std::variant<Json, size_t>;

    std::vector<ArticleData> news_;
    std::vector<Json> galleries_;
    std::vector<Json> videos_;
    std::vector<Json> sources_;
    std::vector<Json> feeds_;
    std::vector<Entry> items_;
    bool hasSocial_ = false;
};
