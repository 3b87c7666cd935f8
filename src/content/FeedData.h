/*
 * Holds the fields of one feed behind plain accessors, filled from the server or from stored bytes
 * and given out as page JSON. The setters of the address and the type pass over empty and 0, so
 * neither can be cleared through them once set.
 */
#pragma once

#include "content/SerialRecord.h"
#include "core/Json.h"

// A social feed; its images stay remote.
class FeedData : public SerialRecord {
public:
    quint32 id() const { return id_; }
    void setId(quint32 v) { id_ = v; }
    QString name() const { return name_; }
    void setName(const QString& v) { name_ = v; }
    QString url() const { return url_; }
    void setUrl(const QString& v); // an empty value leaves it
    QString slug() const { return slug_; }
    void setSlug(const QString& v) { slug_ = v; }
    QString feedid() const { return feedid_; }
    void setFeedid(const QString& v) { feedid_ = v; }
    QString img() const { return img_; }
    void setImg(const QString& v) { img_ = v; }
    QString imgbig() const { return imgbig_; }
    void setImgbig(const QString& v) { imgbig_ = v; }
    quint32 type() const { return type_; }
    void setType(quint32 v); // 0 leaves it
    bool isPrivate() const { return isPrivate_; }
    void setIsPrivate(bool v) { isPrivate_ = v; }

    void fill(const Json& server);
    Json toObject() const;

    QString typeName() const override { return "FeedData"; }
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

private:
    quint32 id_ = 0;
    QString name_;
    // fill and read hand this member out directly, past the empty check in setUrl.
    QString url_;
    QString slug_;
    QString feedid_;
    QString img_;
    QString imgbig_;
    // Starts at the one value that setType passes over.
    quint32 type_ = 0;
    bool isPrivate_ = false;
};
