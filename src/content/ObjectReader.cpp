/*
 * Turns tagged big-endian bytes back into SerialValue trees. value() reads a tag byte and
 * dispatches on it: scalars go through the fixed-width reads, which end in take(), while lists,
 * maps and records go to framed(), which opens a nested reader over just their bytes. text(),
 * int32() and boolean() read untagged fields, which a record has to ask for in the order it wrote
 * them. pos_ only moves forward and lost_ is never cleared, so a reader serves for a single pass.
 */
#include "content/ObjectReader.h"

#include "content/ObjectSerializer.h"
#include "content/SerialRecord.h"
#include "content/SerialTag.h"

#include <QTimeZone>
#include <QtEndian>

#include <bit>

ObjectReader::ObjectReader(QByteArrayView bytes, const ObjectSerializer& types, int depth)
    : bytes_(bytes), types_(types), depth_(depth)
{
}

bool ObjectReader::fail()
{
    lost_ = true;
    return false;
}

bool ObjectReader::take(qsizetype n, const char*& at)
{
    // Comparing n with what is left, instead of adding it to pos_, cannot overflow however large n
    // is. With 10 bytes and pos_ at 8, n = 2 passes and n = 3 loses the reader without moving it.
    if (lost_ || n < 0 || n > bytes_.size() - pos_)
        return fail();
    at = bytes_.data() + pos_;
    pos_ += n;
    return true;
}

bool ObjectReader::u8(quint8& v)
{
    const char* at;
    if (!take(1, at))
        return false;
    v = quint8(*at);
    return true;
}

bool ObjectReader::u16(quint16& v)
{
    const char* at;
    if (!take(2, at))
        return false;
    v = qFromBigEndian<quint16>(at);
    return true;
}

bool ObjectReader::u32(quint32& v)
{
    const char* at;
    if (!take(4, at))
        return false;
    v = qFromBigEndian<quint32>(at);
    return true;
}

bool ObjectReader::u64(quint64& v)
{
    const char* at;
    if (!take(8, at))
        return false;
    v = qFromBigEndian<quint64>(at);
    return true;
}

bool ObjectReader::text(QString& value)
{
    quint16 shortLength;
    if (!u16(shortLength))
        return false;
    quint32 length = shortLength;
    // After the escape the real length follows: FF FF 00 01 00 00 announces 65536 bytes.
    if (shortLength == SERIAL_LONG_TEXT && !u32(length))
        return false;
    const char* at;
    if (!take(qsizetype(length), at))
        return false;
    // The text is copied, so it outlives bytes_. Malformed UTF-8 does not fail the read, since the
    // length alone decides where the next field starts.
    value = QString::fromUtf8(at, qsizetype(length));
    return true;
}

bool ObjectReader::int32(qint32& value)
{
    quint32 raw;
    if (!u32(raw))
        return false;
    value = qint32(raw);
    return true;
}

bool ObjectReader::boolean(bool& value)
{
    quint8 raw;
    if (!u8(raw))
        return false;
    value = raw != 0;
    return true;
}

bool ObjectReader::value(SerialValue& value)
{
    quint8 tag;
    if (!u8(tag))
        return false;
    // The enum has a fixed underlying type, so any byte may be cast to it; those above 9 match no
    // case and end at fail().
    switch (SerialTag(tag)) {
    case SerialTag::Null:
        value = SerialValue();
        return true;
    // The tag is the whole value here; no payload byte follows, unlike the untagged boolean().
    case SerialTag::False:
    case SerialTag::True:
        value = SerialValue(SerialTag(tag) == SerialTag::True);
        return true;
    case SerialTag::Int: {
        qint32 i;
        if (!int32(i))
            return false;
        value = SerialValue(i);
        return true;
    }
    case SerialTag::Number: {
        quint64 raw;
        if (!u64(raw))
            return false;
        value = SerialValue(std::bit_cast<double>(raw));
        return true;
    }
    case SerialTag::Text: {
        QString t;
        if (!text(t))
            return false;
        value = SerialValue(t);
        return true;
    }
    case SerialTag::Date: {
        quint64 ms;
        if (!u64(ms))
            return false;
        // The cast to signed restores times before 1970, which are written as wrapped unsigned
        // numbers. The time zone is not stored, so every date comes back in UTC.
        value = SerialValue(QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC));
        return true;
    }
    case SerialTag::List:
    case SerialTag::Map:
    case SerialTag::Record:
        return framed(SerialTag(tag), value);
    }
    return fail(); // an unknown tag: nothing tells where the next value starts
}

// Reads the contents of a list, map or record inside its own bounds; whatever happens inside,
// this reader goes on after them.
bool ObjectReader::framed(SerialTag tag, SerialValue& value)
{
    quint32 length;
    const char* at;
    if (!u32(length) || !take(qsizetype(length), at))
        return false;
    // Tested after the contents were taken, so a frame nested too deep is skipped and this reader
    // is not lost. A reader at depth 30 still opens one at 31, which opens no more; that bounds
    // the recursion.
    if (depth_ + 1 >= MaxDepth)
        return false;
    ObjectReader in(QByteArrayView(at, qsizetype(length)), types_, depth_ + 1);
    switch (tag) {
    case SerialTag::List:
        return list(in, value);
    case SerialTag::Map:
        return map(in, value);
    default:
        return record(in, value);
    }
}

bool ObjectReader::list(ObjectReader& in, SerialValue& value) const
{
    quint32 count;
    // Every element takes at least one byte: a larger count is corrupt, not a reason to allocate.
    if (!in.u32(count) || count > quint64(in.bytes_.size() - in.pos_))
        return false;
    SerialValue::List elements;
    // An element in memory is larger than the single byte it may take in the input, so the
    // reservation is capped; longer lists grow as elements really arrive.
    elements.reserve(qMin<quint32>(count, 1024));
    for (quint32 i = 0; i < count; ++i) {
        SerialValue element;
        // One unreadable element drops the whole list, and value keeps what it held before.
        if (!in.value(element))
            return false;
        elements.push_back(std::move(element));
    }
    value = SerialValue(std::move(elements));
    return true;
}

bool ObjectReader::map(ObjectReader& in, SerialValue& value) const
{
    quint32 count;
    // Every entry takes at least three bytes: a key length and a tag.
    if (!in.u32(count) || count > quint64(in.bytes_.size() - in.pos_) / 3)
        return false;
    SerialValue::Map entries;
    entries.reserve(qMin<quint32>(count, 1024));
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        SerialValue element;
        if (!in.text(key) || !in.value(element))
            return false;
        // Entries are appended without a lookup, so order and repeated keys stay as they were
        // written.
        entries.emplace_back(std::move(key), std::move(element));
    }
    value = SerialValue(std::move(entries));
    return true;
}

bool ObjectReader::record(ObjectReader& in, SerialValue& value) const
{
    QString typeName;
    if (!in.text(typeName))
        return false;
    std::shared_ptr<SerialRecord> made = types_.create(typeName);
    // Bytes that read() leaves over in its frame are ignored: the outer reader already stands
    // behind them.
    if (!made || !made->read(in))
        return false;
    value = SerialValue(std::move(made));
    return true;
}
