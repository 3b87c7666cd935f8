/*
 * Works out the local place of a gallery image from its server object, with or without queueing
 * the download. Both ways start from readServer and so from the same address and gallery key,
 * which the comparison with a stored gallery relies on.
 */
#include "content/ImageData.h"

#include "content/ContentJobs.h"
#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/ServerFields.h"
#include "downloads/DownloadJob.h"

std::pair<QString, QString> ImageData::readServer(const Json& server)
{
    ServerFields::text(server, "caption", caption_);
    QString address, galleryId;
    ServerFields::text(server, "file", address);
    ServerFields::text(server, "gallery_id", galleryId);
    return {address, "g" + galleryId};
}

void ImageData::fromObject(const Json& server, const QString& user, const QString& password, const QString& domain)
{
    const auto [address, gallery] = readServer(server);
    DownloadTarget target(address, DownloadJob::GALERYIMAGE, gallery);
    target.setTimestamp(1); // after every other content job
    target.setAuthData(user, password, domain);
    // Has to come before the move below, which gives the target away.
    file_ = target.localpath();
    ContentJobs::instance().add(std::move(target));
}

QString ImageData::placeFrom(const Json& server)
{
    const auto [address, gallery] = readServer(server);
    // Two paths come back: localpath is kept for the page, local is the file to look for. file_ is
    // set even when the returned path is empty.
    DownloadTarget::Place where = DownloadTarget::place(address, DownloadJob::GALERYIMAGE, gallery);
    file_ = std::move(where.localpath);
    return where.local;
}

bool ImageData::checkImage(const ImageData& other) const
{
    // "x/a.jpg" and "y/a.jpg" match; a path without a slash is compared whole, and two empty ones
    // match too.
    return file_.section('/', -1) == other.file_.section('/', -1);
}

Json ImageData::toObject() const { return Json{{"file", JsonText::utf8(file_)}, {"caption", JsonText::utf8(caption_)}}; }

void ImageData::write(ObjectWriter& out) const
{
    out.text(file_);
    out.text(caption_);
}

// caption_ is read only after file_ succeeded, in the order of write.
bool ImageData::read(ObjectReader& in) { return in.text(file_) && in.text(caption_); }
