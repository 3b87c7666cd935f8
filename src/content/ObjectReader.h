#pragma once

#include "content/SerialValue.h"

#include <QByteArrayView>

class ObjectSerializer;
enum class SerialTag : quint8;

// Reads what ObjectWriter wrote from bytes that may be truncated, corrupted or random. Every
// read is bounds-checked and returns false instead of guessing. A list, map or record that
// cannot be read is stepped over whole when its length is intact; once the bytes no longer show
// where the next value starts, the reader is lost and every further read fails.
class ObjectReader {
public:
    static constexpr int MaxDepth = 32;

    ObjectReader(QByteArrayView bytes, const ObjectSerializer& types, int depth = 0);

    bool text(QString& value);
    bool int32(qint32& value);
    bool boolean(bool& value);
    bool value(SerialValue& value);

    bool atEnd() const { return pos_ >= bytes_.size(); }
    bool lost() const { return lost_; }

private:
    bool take(qsizetype n, const char*& at);
    bool u8(quint8& v);
    bool u16(quint16& v);
    bool u32(quint32& v);
    bool u64(quint64& v);
    bool fail(); // loses the reader
    bool framed(SerialTag tag, SerialValue& value);
    bool list(ObjectReader& in, SerialValue& value) const;
    bool map(ObjectReader& in, SerialValue& value) const;
    bool record(ObjectReader& in, SerialValue& value) const;

    QByteArrayView bytes_;
    const ObjectSerializer& types_;
    int depth_;
    qsizetype pos_ = 0;
    bool lost_ = false;
};
