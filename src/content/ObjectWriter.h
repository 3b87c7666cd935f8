#pragma once

#include "content/SerialValue.h"

#include <QByteArray>
#include <QStringEncoder>

// Writes fields and values in the object serialiser's form: big-endian numbers, texts as UTF-8
// after a 16-bit length (with an escape to a 32-bit length for long texts, so none is ever cut).
class ObjectWriter {
public:
    void text(const QString& value);
    void int32(qint32 value);
    void boolean(bool value);
    void value(const SerialValue& value);

    const QByteArray& bytes() const { return out_; }

private:
    void u8(quint8 v);
    void u16(quint16 v);
    void u32(quint32 v);
    void u64(quint64 v);
    // Writes the tag and a length placeholder; endFrame fills the length in.
    qsizetype beginFrame(quint8 tag);
    void endFrame(qsizetype lengthAt);
    void key(const QString& text);

    QByteArray out_;
    // Each text whole: an unpaired surrogate becomes U+FFFD, none waits for the next text.
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};
