#pragma once

#include "content/SerialRecord.h"
#include "core/Json.h"

#include <utility>

// One image of a gallery: the page path of its local copy and its caption.
class ImageData : public SerialRecord {
public:
    QString file() const { return file_; }
    void setFile(const QString& v) { file_ = v; }
    QString caption() const { return caption_; }
    void setCaption(const QString& v) { caption_ = v; }

    // Takes the caption and queues the image's job with the gallery's authentication.
    void fromObject(const Json& server, const QString& user, const QString& password, const QString& domain);
    // As fromObject without a job: the local file the job would write, empty when it has no safe
    // place.
    QString placeFrom(const Json& server);
    // Both files end in the same name.
    bool checkImage(const ImageData& other) const;
    Json toObject() const;

    QString typeName() const override { return "ImageData"; }
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

private:
    // Takes the caption; returns the file's address and the key of its gallery.
    std::pair<QString, QString> readServer(const Json& server);

    QString file_;
    QString caption_;
};
