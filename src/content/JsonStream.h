#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Compact JSON written straight into bytes, the same bytes as JsonText::dump of the DOM it
// describes: the large page files are written without building that DOM first. Values after a
// key or inside an array; commas come by themselves.
class JsonStream {
public:
    JsonStream& beginObject();
    JsonStream& endObject();
    JsonStream& beginArray();
    JsonStream& endArray();
    JsonStream& key(const char* name);
    JsonStream& string(const QString& text);
    JsonStream& utf8(const char* text, qsizetype size);
    JsonStream& integer(qint64 n);
    JsonStream& boolean(bool b);
    // A value of its own DOM (a record's small parts), dumped in place.
    JsonStream& json(const Json& value);

    QByteArray take() { return std::move(out_); }

private:
    void separate();
    void open(char bracket);
    void close(char bracket);

    QByteArray out_;
    std::vector<bool> empty_; // per open object or array: nothing written in it yet
    bool afterKey_ = false;
};
