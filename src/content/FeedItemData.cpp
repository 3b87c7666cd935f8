/*
 * Carries a social post from server JSON to page JSON and the store's binary form, and tracks
 * whether it is complete. fill sets the post's own fields, the caller then adds the media, and
 * checkComplete comes after that: run too early it marks the post complete, and a second run with
 * media present would throw. Media records are shared and const, so changing one means replacing
 * its pointer.
 */
#include "content/FeedItemData.h"

#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/ServerFields.h"

#include <QDateTime>

#include <stdexcept>

void FeedItemData::setText(const QString& v)
{
    if (!v.isEmpty())
        text_ = v;
}

void FeedItemData::setUrl(const QString& v)
{
    if (!v.isEmpty())
        url_ = v;
}

void FeedItemData::setComplete(bool v)
{
    // Only the step from true to false throws; setting the same value again passes.
    if (complete_ && !v)
        throw std::logic_error("STOP MAL!");
    complete_ = v;
}

void FeedItemData::fill(const Json& server)
{
    QString id;
    // The prefix is added only when an id was taken, so otherwise the old key stays instead of
    // becoming a bare "f".
    if (ServerFields::text(server, "id", id))
        id_ = "f" + id;
    ServerFields::text(server, "itemid", itemid_);
    ServerFields::text(server, "text", text_);
    qint64 posted;
    if (ServerFields::seconds(server, "posted", posted))
        posted_ = posted;
    ServerFields::integer(server, "feed_id", feedID_);
    ServerFields::text(server, "itemuri", url_);
}

void FeedItemData::checkComplete() { setComplete(media_.empty()); }

void FeedItemData::checkImages()
{
    // Only this item's list changes: whoever still holds the old medium keeps it unaltered. A post
    // without a time passes stamp 0.
    for (auto& media : media_) {
        auto checked = std::make_shared<FeedMediaItemData>(*media);
        checked->checkImages(posted_.value_or(0));
        media = std::move(checked);
    }
}

// "f123" gives 123; a remainder that is not a number gives 0.
qint64 FeedItemData::checkID() const { return id_.mid(1).toLongLong(); }

Json FeedItemData::toObject() const
{
    Json media = Json::array();
    for (const auto& m : media_)
        media.push_back(m->toObject());
    return Json{{"id", JsonText::utf8(id_)}, {"itemid", JsonText::utf8(itemid_)}, {"text", JsonText::utf8(text_)},
        {"posted", posted_ ? Json(*posted_) : Json(nullptr)}, {"feedID", feedID_}, {"url", JsonText::utf8(url_)},
        {"media", std::move(media)}};
}

void FeedItemData::write(ObjectWriter& out) const
{
    out.text(id_);
    out.text(itemid_);
    out.text(text_);
    // An unset time goes out as an empty value; read turns whatever yields no valid date back into
    // nullopt.
    out.value(posted_ ? SerialValue(QDateTime::fromMSecsSinceEpoch(*posted_, Qt::UTC)) : SerialValue());
    out.int32(qint32(feedID_));
    SerialValue::List media;
    for (const auto& m : media_)
        media.emplace_back(m);
    out.value(SerialValue(std::move(media)));
    out.boolean(complete_);
    out.text(url_);
}

bool FeedItemData::read(ObjectReader& in)
{
    SerialValue posted, media;
    qint32 feedID;
    // complete_ is filled past setComplete, so reading into an already complete item does not
    // throw.
    if (!in.text(id_) || !in.text(itemid_) || !in.text(text_) || !in.value(posted) || !in.int32(feedID)
        || !in.value(media) || !in.boolean(complete_) || !in.text(url_))
        return false;
    posted_ = posted.toDate().isValid() ? std::optional<qint64>(posted.toDate().toMSecsSinceEpoch()) : std::nullopt;
    feedID_ = quint32(feedID);
    // Cleared first so that old media do not mix with those read; elements that are not media
    // records are passed over.
    media_.clear();
    if (const SerialValue::List* list = media.as<SerialValue::List>())
        for (const SerialValue& element : *list)
            if (auto m = element.record<FeedMediaItemData>())
                media_.push_back(std::move(m));
    return true;
}
