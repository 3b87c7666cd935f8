/*
 * Holds one video's data between server JSON, the app's own JSON and the binary store. fill and
 * fillCounters overwrite just the fields the server gives usefully, so they can run repeatedly on
 * one record. loadImages needs the id and videoid in place, since it builds the download from
 * them. write and read share one fixed field order.
 */
#include "content/VideoData.h"

#include "content/ContentJobs.h"
#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/ServerFields.h"
#include "core/BuildSettings.h"
#include "downloads/DownloadJob.h"

#include <QDateTime>

VideoData::VideoData(qint64 made) : date_(made) {}

void VideoData::fill(const Json& server)
{
    QString id;
    // A server id of 17 becomes "v17"; without a usable id the old one stays, rather than turning
    // into a bare "v".
    if (ServerFields::text(server, "id", id))
        id_ = "v" + id;
    ServerFields::text(server, "videoid", videoid_);
    ServerFields::text(server, "title", title_);
    ServerFields::text(server, "caption", caption_);
    ServerFields::text(server, "platform", type_);
    ServerFields::integer(server, "ordering", ordering_);
    ServerFields::integer(server, "date", date_);
}

void VideoData::fillCounters(const Json& server)
{
    ServerFields::integer(server, "viewcount", views_);
    ServerFields::integer(server, "likecount", likes_);
    ServerFields::integer(server, "dislikecount", dislikes_);
}

void VideoData::loadImages(bool usePreview)
{
    if (complete_)
        return;
    // The address is taken before preview_ is overwritten below. fill does not set preview_, so
    // usePreview relies on setPreview or a stored record. The host is joined directly to "vi/" and
    // so has to end in "/".
    const QString address
        = usePreview ? preview_ : BuildSettings::instance().thumbnailHost + "vi/" + videoid_ + "/maxresdefault.jpg";
    DownloadTarget target(address, DownloadJob::VIDEO, id_, videoid_);
    // From here on preview_ names the local file; it is read before the target is moved into the
    // queue.
    preview_ = target.localpath();
    ContentJobs::instance().add(std::move(target));
}

Json VideoData::toObject() const
{
    // mid(1) drops the "v", so "v17" is given out as the number 17; an id with no number after its
    // first character gives 0.
    return Json{{"id", id_.mid(1).toInt()}, {"videoid", JsonText::utf8(videoid_)}, {"type", JsonText::utf8(type_)},
        {"caption", JsonText::utf8(caption_)}, {"title", JsonText::utf8(title_)},
        {"preview", JsonText::utf8(preview_)}, {"ordering", ordering_}, {"date", date_}, {"view", views_},
        {"likes", likes_}, {"dislikes", dislikes_}};
}

void VideoData::write(ObjectWriter& out) const
{
    out.text(id_);
    out.text(videoid_);
    out.text(type_);
    out.text(caption_);
    out.text(title_);
    out.boolean(complete_);
    out.text(preview_);
    out.int32(ordering_);
    out.value(QDateTime::fromMSecsSinceEpoch(date_, Qt::UTC));
    out.int32(views_);
    out.int32(likes_);
    out.int32(dislikes_);
}

// Must take the fields in exactly the order and types that write puts them. On false, the fields
// before the failing one have already been replaced, while date_ is untouched.
bool VideoData::read(ObjectReader& in)
{
    SerialValue date;
    if (!in.text(id_) || !in.text(videoid_) || !in.text(type_) || !in.text(caption_) || !in.text(title_)
        || !in.boolean(complete_) || !in.text(preview_) || !in.int32(ordering_) || !in.value(date)
        || !in.int32(views_) || !in.int32(likes_) || !in.int32(dislikes_))
        return false;
    // A stored value that is no valid date leaves date_ as the constructor set it.
    if (date.toDate().isValid())
        date_ = date.toDate().toMSecsSinceEpoch();
    return true;
}
