#pragma once

#include "content/SerialRecord.h"
#include "core/Json.h"

// One medium of a social post: an image, or a video whose preview image is downloaded.
class FeedMediaItemData : public SerialRecord {
public:
    static constexpr const char* TYPE_IMG = "IMG";
    static constexpr const char* TYPE_VID = "VID";

    quint32 id() const { return id_; }
    void setId(quint32 v) { id_ = v; }
    QString type() const { return type_; }
    void setType(const QString& v) { type_ = v; }
    quint32 feeditemID() const { return feeditemID_; }
    void setFeeditemID(quint32 v) { feeditemID_ = v; }
    QString url() const { return url_; }
    void setUrl(const QString& v) { url_ = v; }
    QString preview() const { return preview_; }
    void setPreview(const QString& v) { preview_ = v; }

    void fill(const Json& server);
    // Queues the image (IMG) or the video preview (VID) with that stamp; the address becomes
    // the page path. Other types make no job.
    void checkImages(qint64 stamp = 1);
    Json toObject() const;

    QString typeName() const override { return "FeedMediaItemData"; }
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

private:
    quint32 id_ = 0;
    QString type_;
    quint32 feeditemID_ = 0;
    QString url_;
    QString preview_;
};
