#pragma once

#include "content/FeedMediaItemData.h"
#include "content/SerialRecord.h"
#include "core/Json.h"

#include <memory>
#include <optional>
#include <vector>

// A social post with its media.
class FeedItemData : public SerialRecord {
public:
    using Media = std::vector<std::shared_ptr<const FeedMediaItemData>>;

    QString id() const { return id_; } // "f" + server id
    void setId(const QString& v) { id_ = v; }
    QString itemid() const { return itemid_; }
    void setItemid(const QString& v) { itemid_ = v; }
    QString text() const { return text_; }
    void setText(const QString& v); // an empty value leaves it
    std::optional<qint64> posted() const { return posted_; } // milliseconds since the epoch
    void setPosted(std::optional<qint64> ms) { posted_ = ms; }
    quint32 feedID() const { return feedID_; }
    void setFeedID(quint32 v) { feedID_ = v; }
    bool complete() const { return complete_; }
    // Once complete, an item never turns back: doing so throws std::logic_error("STOP MAL!").
    void setComplete(bool v);
    QString url() const { return url_; }
    void setUrl(const QString& v); // an empty value leaves it
    const Media& feedMediaItems() const { return media_; }
    void addMedia(std::shared_ptr<const FeedMediaItemData> media) { media_.push_back(std::move(media)); }

    // Fields from a server item; its media are added by the caller.
    void fill(const Json& server);
    // Complete when the item has no media.
    void checkComplete();
    // Queues the media's pictures again; each media is replaced by a checked copy, as the
    // store's records are read on another thread.
    void checkImages();
    // The server id: the number after the first character of the key.
    qint64 checkID() const;
    Json toObject() const;

    QString typeName() const override { return "FeedItemData"; }
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

private:
    QString id_;
    QString itemid_;
    QString text_;
    std::optional<qint64> posted_;
    quint32 feedID_ = 0;
    bool complete_ = false;
    QString url_;
    Media media_;
};
