/*
 * Converts a source between the server's list, JSON and the store's bytes.
 */
#include "content/ArticleSourceData.h"

#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/ServerFields.h"

void ArticleSourceData::fill(const ListValue& server)
{
    ServerFields::integer(server, "id", id_);
    ServerFields::text(server, "name", name_);
}

Json ArticleSourceData::toObject() const { return Json{{"id", id_}, {"name", JsonText::utf8(name_)}}; }

void ArticleSourceData::write(ObjectWriter& out) const
{
    out.int32(id_);
    out.text(name_);
}

// Takes the values in write's order; a failed id skips the name, while a failed name leaves the
// new id set.
bool ArticleSourceData::read(ObjectReader& in) { return in.int32(id_) && in.text(name_); }
