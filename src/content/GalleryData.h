#pragma once

#include "content/ImageData.h"
#include "content/SerialRecord.h"
#include "core/Json.h"

#include <memory>
#include <vector>

class PresentFiles;

// An image gallery; its images are downloaded with the gallery's authentication.
class GalleryData : public SerialRecord {
public:
    using Images = std::vector<std::shared_ptr<const ImageData>>;

    QString title() const { return title_; }
    void setTitle(const QString& v) { title_ = v; }
    QString id() const { return id_; } // "g" + server id
    void setId(const QString& v) { id_ = v; }
    bool complete() const { return complete_; }
    void setComplete(bool v) { complete_ = v; }
    // Setting an empty value leaves each of the three unchanged.
    QString authUsername() const { return authUsername_; }
    void setAuthUsername(const QString& v);
    QString authPassword() const { return authPassword_; }
    void setAuthPassword(const QString& v);
    QString authDomain() const { return authDomain_; }
    void setAuthDomain(const QString& v);
    const Images& images() const { return images_; }

    // A new image list from server image objects, queueing their jobs; a file name already in
    // the list is not taken twice.
    void setImages(const Json& serverImages);
    // True when this gallery with serverImages as its images is stored, complete, and every image
    // file is present (as listed, when a list is given): stored can then stay as it is, without a
    // job queued for each image it already has.
    bool standsFor(const GalleryData& stored, const Json& serverImages, const PresentFiles* listed = nullptr) const;
    Json toObject() const;

    QString typeName() const override { return "GalleryData"; }
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

private:
    QString title_;
    QString id_;
    bool complete_ = false;
    QString authUsername_;
    QString authPassword_;
    QString authDomain_;
    Images images_;
};
