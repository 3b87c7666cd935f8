/*
 * Holds a source's id and name, filled from a server list or read back from the store.
 */
#pragma once

#include "content/SerialRecord.h"
#include "content/ServerList.h"
#include "core/Json.h"

// A source the server takes articles from.
class ArticleSourceData : public SerialRecord {
public:
    qint32 id() const { return id_; }
    void setId(qint32 v) { id_ = v; }
    QString name() const { return name_; }
    void setName(const QString& v) { name_ = v; }

    void fill(const ListValue& server);
    Json toObject() const;

    QString typeName() const override { return "ArticleSourceData"; }
    // Writes bare values without field names, so any change here needs the same change in read.
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

private:
    qint32 id_ = 0;
    QString name_;
};
