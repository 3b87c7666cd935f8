/*
 * Handles one medium of a post: takes it from the server, queues the download of its picture and
 * converts it to page JSON and stored bytes. checkImages swaps the remote address for the local
 * path, so JSON made afterwards points to the local copy.
 */
#include "content/FeedMediaItemData.h"

#include "content/ContentJobs.h"
#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/ServerFields.h"
#include "downloads/DownloadJob.h"

void FeedMediaItemData::fill(const Json& server)
{
    ServerFields::integer(server, "id", id_);
    ServerFields::text(server, "type", type_);
    ServerFields::integer(server, "feeditem_id", feeditemID_);
    ServerFields::text(server, "uri", url_);
    ServerFields::text(server, "previewuri", preview_);
}

void FeedMediaItemData::checkImages(qint64 stamp)
{
    // For a video only the preview is swapped; url_ keeps the video's own address.
    QString* address = type_ == TYPE_IMG ? &url_ : type_ == TYPE_VID ? &preview_ : nullptr;
    if (!address)
        return;
    // The target takes the remote address before *address is overwritten, and its local path is
    // read before the target is moved into the queue.
    DownloadTarget target(*address, DownloadJob::FEEDITEM, "f" + QString::number(feeditemID_));
    target.setTimestamp(stamp);
    *address = target.localpath();
    ContentJobs::instance().add(std::move(target));
}

Json FeedMediaItemData::toObject() const
{
    return Json{{"type", JsonText::utf8(type_)}, {"url", JsonText::utf8(url_)}, {"feedItemID", feeditemID_},
        {"preview", JsonText::utf8(preview_)}};
}

void FeedMediaItemData::write(ObjectWriter& out) const
{
    out.int32(qint32(id_));
    out.text(type_);
    out.int32(qint32(feeditemID_));
    out.text(url_);
    out.text(preview_);
}

bool FeedMediaItemData::read(ObjectReader& in)
{
    // Signed locals, as write stores the quint32 members as int32; the casts below restore values
    // above 2147483647.
    qint32 id, feeditemID;
    if (!in.int32(id) || !in.text(type_) || !in.int32(feeditemID) || !in.text(url_) || !in.text(preview_))
        return false;
    id_ = quint32(id);
    feeditemID_ = quint32(feeditemID);
    return true;
}
