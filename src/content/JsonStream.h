#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// Compact JSON written straight into bytes, the same bytes as JsonText::dump of the DOM it
// describes: the large page files are written without building that DOM first. Values after a
// key or inside an array; commas come by themselves.
class JsonStream {
public:
    // Where the bytes go as they are made, in parts of about PartBytes: a large page file is
    // then never whole in memory. Without one, take() hands them over at the end.
    using Sink = std::function<void(QByteArrayView)>;
    static constexpr qsizetype PartBytes = 64 * 1024;

    JsonStream() = default;
    explicit JsonStream(Sink sink) : sink_(std::move(sink)) {}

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
    // Hands what is left to the sink.
    void flush();

private:
    void spill();
    void separate();
    void open(char bracket);
    void close(char bracket);

    Sink sink_;
    QByteArray out_;
    std::vector<bool> empty_; // per open object or array: nothing written in it yet
    bool afterKey_ = false;
};
