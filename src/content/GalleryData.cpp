/*
 * Builds a gallery's image list from the server and decides whether a stored gallery can be kept
 * instead. The authentication has to be set before setImages, which passes it on to each download
 * job. standsFor builds the same list without queueing anything, so both must drop duplicates
 * alike, or an unchanged gallery could fail to match.
 */
#include "content/GalleryData.h"

#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/PresentFiles.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// A file name already in the list is not taken twice.
bool takenIn(const GalleryData::Images& images, const ImageData& image)
{
    return std::any_of(images.begin(), images.end(), [&](const auto& other) { return other->checkImage(image); });
}
}

void GalleryData::setAuthUsername(const QString& v)
{
    if (!v.isEmpty())
        authUsername_ = v;
}

void GalleryData::setAuthPassword(const QString& v)
{
    if (!v.isEmpty())
        authPassword_ = v;
}

void GalleryData::setAuthDomain(const QString& v)
{
    if (!v.isEmpty())
        authDomain_ = v;
}

void GalleryData::setImages(const Json& serverImages)
{
    // Collected aside and moved in at the end; server data that are not an array leave the gallery
    // with an empty list.
    Images images;
    if (serverImages.is_array()) {
        for (const Json& object : serverImages) {
            auto image = std::make_shared<ImageData>();
            // The job of a refused duplicate is queued all the same; the queue refuses its path.
            image->fromObject(object, authUsername_, authPassword_, authDomain_);
            // Only the last part of the path counts: of two paths ending in "a.jpg" the first
            // stays, with its caption.
            if (!takenIn(images, *image))
                images.push_back(std::move(image));
        }
    }
    images_ = std::move(images);
}

bool GalleryData::standsFor(const GalleryData& stored, const Json& serverImages, const PresentFiles* listed) const
{
    // These comparisons come first, so a gallery that differs in its own fields costs no file
    // lookups.
    if (!stored.complete_ || id_ != stored.id_ || title_ != stored.title_ || authUsername_ != stored.authUsername_
        || authPassword_ != stored.authPassword_ || authDomain_ != stored.authDomain_ || !serverImages.is_array())
        return false;
    // The images setImages would make; every file is looked for, as every job would be queued.
    Images images;
    for (const Json& object : serverImages) {
        auto image = std::make_shared<ImageData>();
        const QString local = image->placeFrom(object);
        // An empty path counts as a missing file. With a list given, the disk is not asked.
        if (local.isEmpty() || !(listed ? listed->contains(local) : QFileInfo::exists(local)))
            return false;
        if (!takenIn(images, *image))
            images.push_back(std::move(image));
    }
    // With both ends given, lists of different lengths are unequal. Order counts as well, so the
    // same images rearranged, or one changed caption, give false.
    return std::equal(images.begin(), images.end(), stored.images_.begin(), stored.images_.end(),
        [](const auto& a, const auto& b) { return a->file() == b->file() && a->caption() == b->caption(); });
}

Json GalleryData::toObject() const
{
    Json images = Json::array();
    for (const auto& image : images_)
        images.push_back(image->toObject());
    // The page gets the number behind the prefix: "g12" becomes 12, and a remainder that is not a
    // number becomes 0. The authentication is left out here, though write stores it.
    return Json{{"id", id_.mid(1).toInt()}, {"title", JsonText::utf8(title_)}, {"images", std::move(images)}};
}

void GalleryData::write(ObjectWriter& out) const
{
    out.text(title_);
    out.text(id_);
    SerialValue::List images;
    for (const auto& image : images_)
        images.emplace_back(image);
    out.value(SerialValue(std::move(images)));
    out.boolean(complete_);
    out.text(authUsername_);
    out.text(authPassword_);
    out.text(authDomain_);
}

bool GalleryData::read(ObjectReader& in)
{
    SerialValue images;
    if (!in.text(title_) || !in.text(id_) || !in.value(images) || !in.boolean(complete_) || !in.text(authUsername_)
        || !in.text(authPassword_) || !in.text(authDomain_))
        return false;
    // Old images go only once every field was read; elements that are not image records are passed
    // over.
    images_.clear();
    if (const SerialValue::List* list = images.as<SerialValue::List>())
        for (const SerialValue& element : *list)
            if (auto image = element.record<ImageData>())
                images_.push_back(std::move(image));
    return true;
}
