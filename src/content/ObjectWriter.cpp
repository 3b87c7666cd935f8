/*
 * Appends values to one growing byte buffer. value() picks the tag from the type held and writes
 * the payload after it; lists, maps and records go between beginFrame() and endFrame(). Frames
 * nest because value() calls itself for elements and hands this same writer to a record's write().
 * text(), int32() and boolean() put no tag before their bytes, so the reading side must know which
 * field comes next.
 */
#include "content/ObjectWriter.h"

#include "content/SerialRecord.h"
#include "content/SerialTag.h"

#include <QtEndian>

#include <bit>

void ObjectWriter::u8(quint8 v) { out_.append(char(v)); }

void ObjectWriter::u16(quint16 v)
{
    const quint16 be = qToBigEndian(v);
    out_.append(reinterpret_cast<const char*>(&be), sizeof be);
}

void ObjectWriter::u32(quint32 v)
{
    const quint32 be = qToBigEndian(v);
    out_.append(reinterpret_cast<const char*>(&be), sizeof be);
}

void ObjectWriter::u64(quint64 v)
{
    const quint64 be = qToBigEndian(v);
    out_.append(reinterpret_cast<const char*>(&be), sizeof be);
}

void ObjectWriter::text(const QString& value)
{
    // UTF-8 takes at most three bytes a code unit: a text that surely fits the short form is
    // encoded straight into the output and its length filled in after (a store of 20,000 articles
    // writes a quarter of a million texts, and a copy of each cost a tenth of the store's write).
    if (value.size() * 3 < SERIAL_LONG_TEXT) {
        const qsizetype at = out_.size();
        // Grown to the worst case before begin is taken, because resizing may move the buffer. One
        // "é" is one code unit and two bytes: the buffer grows by 5 and is then cut back by 1.
        out_.resize(at + 2 + value.size() * 3);
        char* const begin = out_.data() + at + 2;
        const char* const end = encoder_.appendToBuffer(begin, value);
        out_.resize(end - out_.constData());
        const quint16 be = qToBigEndian(quint16(end - begin));
        memcpy(out_.data() + at, &be, sizeof be);
        return;
    }
    const QByteArray utf8 = encoder_.encode(value);
    // Being too long for the shortcut does not mean needing the escape: 30000 ASCII letters are
    // 30000 bytes and still get a 16-bit length.
    if (utf8.size() < SERIAL_LONG_TEXT) {
        u16(quint16(utf8.size()));
    } else {
        // A text of exactly 65535 bytes goes this way too, as its plain length would read as the
        // escape.
        u16(SERIAL_LONG_TEXT);
        u32(quint32(utf8.size()));
    }
    out_.append(utf8);
}

void ObjectWriter::int32(qint32 value) { u32(quint32(value)); }

void ObjectWriter::boolean(bool value) { u8(value ? 1 : 0); }

qsizetype ObjectWriter::beginFrame(quint8 tag)
{
    u8(tag);
    // An offset and not a pointer, since the buffer may move while the contents are appended.
    const qsizetype at = out_.size();
    u32(0);
    return at;
}

void ObjectWriter::endFrame(qsizetype lengthAt)
{
    // The length leaves out its own four bytes. For a list holding just true, written at offset 0,
    // lengthAt is 1 and the size 10, so 5 is stored: four bytes of count and one tag.
    const quint32 be = qToBigEndian(quint32(out_.size() - lengthAt - 4));
    memcpy(out_.data() + lengthAt, &be, sizeof be);
}

void ObjectWriter::key(const QString& text) { this->text(text); }

void ObjectWriter::value(const SerialValue& value)
{
    // as() matches only the exact type held, so the order of these tests does not matter and an
    // int is never written as a double.
    if (const bool* b = value.as<bool>()) {
        u8(quint8(*b ? SerialTag::True : SerialTag::False));
    } else if (const qint32* i = value.as<qint32>()) {
        u8(quint8(SerialTag::Int));
        int32(*i);
    } else if (const double* d = value.as<double>()) {
        u8(quint8(SerialTag::Number));
        u64(std::bit_cast<quint64>(*d));
    } else if (const QString* t = value.as<QString>()) {
        u8(quint8(SerialTag::Text));
        text(*t);
    } else if (const QDateTime* date = value.as<QDateTime>()) {
        u8(quint8(SerialTag::Date));
        u64(quint64(date->toMSecsSinceEpoch()));
    } else if (const SerialValue::List* list = value.as<SerialValue::List>()) {
        const qsizetype frame = beginFrame(quint8(SerialTag::List));
        u32(quint32(list->size()));
        for (const SerialValue& element : *list)
            this->value(element);
        endFrame(frame);
    } else if (const SerialValue::Map* map = value.as<SerialValue::Map>()) {
        const qsizetype frame = beginFrame(quint8(SerialTag::Map));
        u32(quint32(map->size()));
        for (const auto& [name, element] : *map) {
            key(name);
            this->value(element);
        }
        endFrame(frame);
    } else if (const SerialValue::Record* record = value.as<SerialValue::Record>()) {
        const qsizetype frame = beginFrame(quint8(SerialTag::Record));
        // The name goes first because the reader must create the record before it can hand it the
        // fields.
        text((*record)->typeName());
        (*record)->write(*this);
        endFrame(frame);
    } else {
        // Only a value holding nothing is left here.
        u8(quint8(SerialTag::Null));
    }
}
