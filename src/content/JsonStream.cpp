/*
 * Appends JSON tokens to one buffer and places the commas. Each key, value or opening bracket
 * first passes through separate, which also hands a full buffer to the sink; a stack with one flag
 * per open level tells it whether a comma is due. Begin and end calls must pair up, and with a
 * sink the caller has to finish with flush, or the last bytes stay in the buffer.
 */
#include "content/JsonStream.h"

#include <cstring>

void JsonStream::flush()
{
    // Without a sink the bytes must stay, since take hands them over. With one, the view holds
    // only during the call, as the buffer is reused afterwards.
    if (!sink_)
        return;
    if (!out_.isEmpty())
        sink_(out_);
    out_.resize(0); // the capacity stays for the next part
}

void JsonStream::spill()
{
    // Tested between tokens, so a part can exceed PartBytes by the length of the last value and
    // may end in the middle of an object.
    if (sink_ && out_.size() >= PartBytes)
        flush();
}

void JsonStream::separate()
{
    spill();
    // In {"a":1,"b":2} the key "b" finds its level no longer empty and brings the comma; the 2
    // comes right after a key and brings none.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!empty_.empty()) {
        if (!empty_.back())
            out_ += ',';
        empty_.back() = false;
    }
}

void JsonStream::open(char bracket)
{
    separate();
    out_ += bracket;
    // Pushed after separate, so that the comma test and the mark fall on the enclosing level and
    // not on the new one.
    empty_.push_back(true);
}

void JsonStream::close(char bracket)
{
    out_ += bracket;
    empty_.pop_back();
}

JsonStream& JsonStream::beginObject()
{
    open('{');
    return *this;
}

JsonStream& JsonStream::endObject()
{
    close('}');
    return *this;
}

JsonStream& JsonStream::beginArray()
{
    open('[');
    return *this;
}

JsonStream& JsonStream::endArray()
{
    close(']');
    return *this;
}

JsonStream& JsonStream::key(const char* name)
{
    // The name itself passes through separate, so afterKey_ is set only afterwards; set earlier,
    // it would swallow the comma before the key.
    utf8(name, qsizetype(std::strlen(name)));
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonStream& JsonStream::string(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return utf8(bytes.constData(), bytes.size());
}

// The escapes of the ordered JSON's dump: the short forms, other control characters as \u00xx,
// everything else (non-ASCII included) as it is.
JsonStream& JsonStream::utf8(const char* text, qsizetype size)
{
    static const char hex[] = "0123456789abcdef";
    separate();
    out_.reserve(out_.size() + size + 2);
    out_ += '"';
    qsizetype plain = 0; // start of the run not yet copied
    for (qsizetype i = 0; i < size; ++i) {
        // Unsigned, because a byte of 0x80 or more can be negative as char and would then pass for
        // a control character.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Unescaped runs are copied whole: for a"b the quote at index 1 copies the a and sets
        // plain to 2, and the b follows after the loop.
        out_.append(text + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            out_ += "\\u00";
            out_ += hex[c >> 4];
            out_ += hex[c & 0xf];
        }
    }
    out_.append(text + plain, size - plain);
    out_ += '"';
    return *this;
}

JsonStream& JsonStream::integer(qint64 n)
{
    separate();
    out_ += QByteArray::number(n);
    return *this;
}

JsonStream& JsonStream::boolean(bool b)
{
    separate();
    out_ += b ? "true" : "false";
    return *this;
}

JsonStream& JsonStream::json(const Json& value)
{
    separate();
    out_ += JsonText::dump(value);
    return *this;
}
