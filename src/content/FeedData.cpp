/*
 * Moves a feed between server JSON, page JSON and the store's binary form. The binary calls pass
 * no field names, so write and read must go through the fields in the same order.
 */
#include "content/FeedData.h"

#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/ServerFields.h"

void FeedData::setUrl(const QString& v)
{
    if (!v.isEmpty())
        url_ = v;
}

void FeedData::setType(quint32 v)
{
    if (v != 0)
        type_ = v;
}

void FeedData::fill(const Json& server)
{
    ServerFields::integer(server, "id", id_);
    ServerFields::text(server, "name", name_);
    ServerFields::text(server, "uri", url_);
    ServerFields::text(server, "slug", slug_);
    ServerFields::text(server, "feedid", feedid_);
    ServerFields::text(server, "img", img_);
    ServerFields::text(server, "imgbigger", imgbig_);
    ServerFields::integer(server, "type", type_);
    // Only 1 makes the feed private; a 2 gives false. The flag is assigned on each fill, whatever
    // it was before.
    qint32 isPrivate = 0;
    ServerFields::integer(server, "isprivate", isPrivate);
    isPrivate_ = isPrivate == 1;
}

Json FeedData::toObject() const
{
    return Json{{"id", id_}, {"name", JsonText::utf8(name_)}, {"slug", JsonText::utf8(slug_)},
        {"feedID", JsonText::utf8(feedid_)}, {"img", JsonText::utf8(img_)}, {"imgBig", JsonText::utf8(imgbig_)},
        {"type", type_}, {"url", JsonText::utf8(url_)}, {"isPrivate", isPrivate_}};
}

void FeedData::write(ObjectWriter& out) const
{
    // Unsigned numbers travel as the same 32 bits: 3000000000 is written as -1294967296, and the
    // cast in read brings it back.
    out.int32(qint32(id_));
    out.int32(qint32(type_));
    out.text(name_);
    out.text(url_);
    out.text(slug_);
    out.text(feedid_);
    out.text(img_);
    out.text(imgbig_);
    out.boolean(isPrivate_);
}

bool FeedData::read(ObjectReader& in)
{
    // Texts and the private flag go straight into the members, so a false return can leave the
    // feed partly replaced; id_ and type_ change only after every read succeeded.
    qint32 id, type;
    if (!in.int32(id) || !in.int32(type) || !in.text(name_) || !in.text(url_) || !in.text(slug_) || !in.text(feedid_)
        || !in.text(img_) || !in.text(imgbig_) || !in.boolean(isPrivate_))
        return false;
    id_ = quint32(id);
    type_ = quint32(type);
    return true;
}
