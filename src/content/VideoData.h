#pragma once

#include "content/SerialRecord.h"
#include "core/Json.h"

// A video of the video platform; its preview image is downloaded, the video is not.
class VideoData : public SerialRecord {
public:
    // made: the record's date until the server names one (the Scheduler's clock, from the maker);
    // records read from the store take theirs from the bytes.
    explicit VideoData(qint64 made = 0);

    QString id() const { return id_; } // "v" + server id
    void setId(const QString& v) { id_ = v; }
    QString videoid() const { return videoid_; }
    void setVideoid(const QString& v) { videoid_ = v; }
    QString type() const { return type_; }
    void setType(const QString& v) { type_ = v; }
    QString caption() const { return caption_; }
    void setCaption(const QString& v) { caption_ = v; }
    QString title() const { return title_; }
    void setTitle(const QString& v) { title_ = v; }
    bool complete() const { return complete_; }
    void setComplete(bool v) { complete_ = v; }
    QString preview() const { return preview_; }
    void setPreview(const QString& v) { preview_ = v; }
    qint32 ordering() const { return ordering_; }
    void setOrdering(qint32 v) { ordering_ = v; }
    qint64 date() const { return date_; } // milliseconds since the epoch
    void setDate(qint64 ms) { date_ = ms; }
    qint32 views() const { return views_; }
    void setViews(qint32 v) { views_ = v; }
    qint32 likes() const { return likes_; }
    void setLikes(qint32 v) { likes_ = v; }
    qint32 dislikes() const { return dislikes_; }
    void setDislikes(qint32 v) { dislikes_ = v; }

    // id, videoid, title, caption, type (from "platform"), ordering and date (milliseconds).
    void fill(const Json& server);
    // The three counters; values of the wrong kind are passed over.
    void fillCounters(const Json& server);
    // Queues the preview job: from `preview` when usePreview, else the platform's thumbnail.
    // A complete video makes no job and keeps its preview.
    void loadImages(bool usePreview = false);
    Json toObject() const;

    QString typeName() const override { return "VideoData"; }
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

private:
    QString id_;
    QString videoid_;
    QString type_;
    QString caption_;
    QString title_;
    bool complete_ = false;
    QString preview_;
    qint32 ordering_ = 0;
    qint64 date_;
    qint32 views_ = 0;
    qint32 likes_ = 0;
    qint32 dislikes_ = 0;
};
